#pragma once

#include "targetdb/UUniDBDictionary.h"

// Reads columns, indexes and primary keys from the PostgreSQL catalogue,
// with type texts as format_type gives them (character varying(50),
// numeric(10,2), timestamp without time zone).
class TPostgresDBDictionary : public TUniDBDictionary
{
public:
    QStringList GetSchemas() override;
    QString GetCurrentSchema() override;
    QStringList GetDBFieldTypes(const QString &schema, const QString &table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const QString &schema, const QString &table) override;
    QStringList GetUniqueColumns(const QString &schema, const QString &table) override;

private:
    void ReadCatalogIndexes(const QString &schema, const QString &table, TTableInfo &info);
};
