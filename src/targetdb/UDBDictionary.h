#pragma once

#include "targetdb/UTableInfo.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDBHelper;
class TUniConnection;

// Answers what exists in the target database: schemas, tables, views,
// columns with their types, indexes and keys. One dictionary per target
// connection; it owns a dialect helper for that connection's kind. Names
// are plain (unquoted); an empty schema means the connection's default.
// Names always reach the catalogue as bind parameters.
class TDBDictionary
{
public:
    TDBDictionary();
    virtual ~TDBDictionary();

    // Binds the dictionary to a connection and makes its dialect helper.
    void SetConnection(TUniConnection *connection);
    TUniConnection *Connection() const { return FConnection; }
    const TDBHelper &Helper() const { return *FHelper; }

    virtual void ReadIndexes(const QString &schema, const QString &table, TTableInfo &info);
    virtual void ReadPrimaryKey(const QString &schema, const QString &table, TTableInfo &info) {}
    virtual QString NormalizeName(const QString &name) const { return name; }
    virtual QString GetConnectionTitle() const = 0;
    virtual QStringList GetSchemas() = 0;
    virtual QString GetCurrentSchema() = 0;
    virtual QStringList GetTableNames(const QString &schema) = 0;
    virtual QStringList GetViewNames(const QString &schema) = 0;
    virtual QStringList GetDBFieldTypes(const QString &schema, const QString &table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const QString &schema, const QString &table);
    virtual QStringList GetUniqueColumns(const QString &schema, const QString &table);
    virtual QString GetDropTableSql(const QString &schema, const QString &table) const;

    QString GetSelectAllSql(const QString &schema, const QString &table) const;
    QString GetCountSql(const QString &schema, const QString &table) const;
    // Column names of the table as a query returns them; none on error.
    QStringList GetFieldNames(const QString &schema, const QString &table);
    bool IsServerDatabase() const;
    QString DatabaseName() const;
    bool CanWrapQuery(const QString &sql) const;

protected:
    // Reads one metadata kind restricted to the schema and table.
    void ReadColumnsFromMetaData(const QString &schema, const QString &table, TTableInfo *info, QStringList *types);

private:
    TUniConnection *FConnection = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
};
