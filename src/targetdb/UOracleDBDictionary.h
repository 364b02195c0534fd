#pragma once

#include "targetdb/UUniDBDictionary.h"

// Reads columns, indexes and primary keys from the Oracle catalogue views,
// which give the type texts (varchar2(50), number(10,2), timestamp(6)) that
// the type mapping and the table creator expect.
class TOracleDBDictionary : public TUniDBDictionary
{
public:
    QStringList GetSchemas() override;
    QString GetCurrentSchema() override;
    QStringList GetDBFieldTypes(const QString &schema, const QString &table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const QString &schema, const QString &table) override;
};
