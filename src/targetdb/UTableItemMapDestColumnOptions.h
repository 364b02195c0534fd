#pragma once

#include "session/UItemMapDestColumnOptions.h"

#include <QStringList>
#include <memory>

class TCreateDestTableCommand;
class TSourceOptions;
class TTableDestOptions;

// The table column of a many-to-many item map: which collection goes into
// which table, each item's field map, and the creation of tables that do
// not exist yet.
class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions
{
public:
    TTableItemMapDestColumnOptions();
    ~TTableItemMapDestColumnOptions() override;

    QString ClassName() const override { return QStringLiteral("TTableItemMapDestColumnOptions"); }

    // "TableMaps": Include;source;dest entries joined by "|" (only included
    // items are kept on read); "FieldsMaps": item=field-map text, delimited.
    // Names holding the separators are quoted; an entry that cannot be read
    // raises EInvalidSession.
    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    // Creates the table when the schema does not hold it yet; the name it
    // was created under.
    QString ResolveDestName(const QString &proposedName) override;
    void ApplyItemFieldMap(const QString &sourceItemName) override;
    void FinishItem() override;

    bool TableJustCreated() const { return FCreated; }
    const QStringList &FieldMaps() const { return FFieldMaps; }
    // The field-map text of a source item; empty when it has none.
    QString FieldMapOf(const QString &sourceItemName) const;
    void SetFieldMap(const QString &sourceItemName, const QString &text);

private:
    // An existing table without a stored field map: each source field goes
    // to the table column of the same name, never by position.
    void MapFieldsByName(const QString &sourceItemName, TSourceOptions &source, TTableDestOptions &table);

    QStringList FFieldMaps;  // item = field-map text
    std::unique_ptr<TCreateDestTableCommand> FCreateCommand;
    bool FCreated = false;
};
