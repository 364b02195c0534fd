#pragma once

#include "targetdb/UTableCreator.h"

// Oracle tables: names upper-case and at most 30 characters, Oracle column
// types, DEFAULT sysdate/CURRENT_TIMESTAMP for date columns, index names
// made unique by the table name.
class TOracleTableCreator : public TTableCreator
{
public:
    QString GetDefaultClause(const TFieldInfo &field) const override;
    QString GetAutoIncClause(const TFieldInfo &) const override { return {}; }
    bool KeepIndexNames() const override { return false; }
    int GetMaxTableNameLength() const override { return 30; }
    int GetMaxFieldNameLength() const override { return 30; }
    QString NormalizeNameCase(const QString &name) const override { return name.toUpper(); }

protected:
    std::unique_ptr<TDBHelper> CreateHelper() const override;
    void FillDataTypes(QStringList &types, QString &defaultType) const override;
    void FillLobTypes(QStringList &types) const override;
};

// A literal default for a column type: numbers as they are, anything else
// quoted and escaped.
QString DefaultLiteral(const QString &value);
