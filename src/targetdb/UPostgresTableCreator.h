/*
 * Answers the table creator's per-database questions for PostgreSQL with fixed values; only
 * defaults, the helper and the type lists need code in the source file.
 */
#pragma once

#include "targetdb/UTableCreator.h"

// PostgreSQL tables: names lower-case and at most 63 characters,
// PostgreSQL column types.
class TPostgresTableCreator : public TTableCreator
{
public:
    QString GetDefaultClause(const TFieldInfo &field) const override;
    // Auto-increment fields get no clause at all.
    QString GetAutoIncClause(const TFieldInfo &) const override { return {}; }
    bool KeepIndexNames() const override { return false; }
    int GetMaxTableNameLength() const override { return 63; }
    int GetMaxFieldNameLength() const override { return 63; }
    // Lower-case names match PostgreSQL's folding of unquoted names.
    QString NormalizeNameCase(const QString &name) const override { return name.toLower(); }

protected:
    std::unique_ptr<TDBHelper> CreateHelper() const override;
    void FillDataTypes(QStringList &types, QString &defaultType) const override;
    void FillLobTypes(QStringList &types) const override;
};
