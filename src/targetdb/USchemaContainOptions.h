#pragma once

#include "session/UDestSetContainOptions.h"
#include "targetdb/UDestTableOptions.h"

#include <QStringList>

// The destination of a many-to-many conversion: a schema, one load type for
// every table ("Replace", "Append" or "Struct Only"), and the tables the
// schema already holds.
class TSchemaContainOptions : public TDestSetContainOptions
{
public:
    TSchemaContainOptions();

    QString ClassName() const override { return QStringLiteral("TSchemaContainOptions"); }

    TDestSchemaOptions SchemaOptions;
    QString LoadType;  // of every item
    bool StripNulChars = false; // of every item ("StripNulChars")

    void Save(const QString &fileName, const QString &section) const override;
    // "LoadType" as text; the older numbers "0" and "1" read "Replace" and
    // "Append".
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    void PointDestAt(TDestOptions &destOptions, const QString &itemName) override;
    bool IsNewItem(const QString &itemName) const override;
    QString GetContainerDescription() const override;

    void RefreshTableNames();
    const QStringList &TableNames() const { return FTableNames; }

private:
    QStringList FTableNames;
};
