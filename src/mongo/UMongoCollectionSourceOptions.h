#pragma once

#include "mongo/UMongoSourceOptions.h"

// The source of a one-collection session (and the current item of a
// many-collection session): a collection read whole.
class TMongoCollectionSourceOptions : public TMongoSourceOptions
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoCollectionSourceOptions"); }

    QString Collection;
    bool IncludeMongoID = false;  // keep "_id" as a column

    void SetCollection(const QString &name) { Collection = name; }

    // The base keys, then "SourceCollection" and "IncludeMongoID".
    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    void ConfigDataReader() override;
    QString GetSourceText() const override { return Collection.trimmed(); }
    QString GetSourceItemName() const override { return Collection.trimmed(); }
    void SetSourceItemName(const QString &name) override;
};
