/*
 * Lists a connection's tables and views through the data-access metadata service, and gives a
 * connection title that is empty without a connection.
 */
#include "targetdb/UUniDBDictionary.h"

#include "targetdb/UDBLogonOption.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniMetaData.h"

QString TUniDBDictionary::GetConnectionTitle() const
{
    return Connection() ? ConnectionTitle(*Connection()) : QString();
}

QStringList TUniDBDictionary::ReadTables(const QString &schema, const QString &type)
{
    // The query is narrowed to the current database, the normalized schema and one table type
    // ("TABLE" or "VIEW"); names come back in the service's row order.
    TUniMetaData meta(Connection());
    meta.SetMetaDataKind(QStringLiteral("Tables"));
    meta.SetRestriction(QStringLiteral("TABLE_CATALOG"), DatabaseName());
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.SetRestriction(QStringLiteral("TABLE_TYPE"), type);
    const TUniMetaRows rows = meta.Open();
    QStringList names;
    for (int r = 0; r < rows.RowCount(); ++r)
        names << rows.Value(r, QStringLiteral("TABLE_NAME"));
    return names;
}

QStringList TUniDBDictionary::GetTableNames(const QString &schema) { return ReadTables(schema, QStringLiteral("TABLE")); }

QStringList TUniDBDictionary::GetViewNames(const QString &schema) { return ReadTables(schema, QStringLiteral("VIEW")); }
