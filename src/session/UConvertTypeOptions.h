#pragma once

#include "session/UDataConvertModel.h"

#include <optional>

// True for a source or destination type name that names a set ("...Set").
bool IsSetType(const QString &typeName);

// The kind of conversion: "MongoCollectionToTable" and its source and
// destination halves. The first option group of every session.
class TConvertTypeOptions : public TDataConvertModel
{
public:
    QString ConvertType;
    QString SourceType;
    QString DestType;
    QString SourceStoreType;

    static TConvertTypeOptions CreateFromConvertType(const QString &convertType);
    // The plural noun a run's summary uses for the items of a source type.
    static QString ItemNoun(const QString &sourceType);
    // The options stored in a session file's detected section; nothing when
    // the file has no recognised section or lacks SourceType or DestType.
    static std::optional<TConvertTypeOptions> LoadFromSessionFile(const QString &fileName);

    TConvertTypeOptions Clone() const;

    bool IsOneToOne() const;
    bool IsManyToOne() const;
    bool IsManyToMany() const;

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    QString GetDescription() const override;
    QString ClassName() const override { return QStringLiteral("TConvertTypeOptions"); }
};
