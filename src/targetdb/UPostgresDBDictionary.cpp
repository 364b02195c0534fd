/*
 * Reads PostgreSQL table metadata from pg_class, pg_attribute and pg_index. Every query locates
 * the table through one oid subquery that binds the schema and table by name, and an empty schema
 * falls back to current_schema(). GetTableInfo loads the columns and then calls
 * ReadCatalogIndexes, which fills index columns, uniqueness and primary keys from the same rows.
 * GetUniqueColumns reuses ReadCatalogIndexes on a scratch TTableInfo. GetCurrentSchema turns any
 * std::exception into an empty string.
 */
#include "targetdb/UPostgresDBDictionary.h"

#include "platform/ULog.h"
#include "targetdb/UOracleClient.h"
#include "platform/UStringListUtil.h"
#include "platform/uni/UUniQuery.h"

namespace {

// The table's oid from schema and name (the current schema when none);
// both travel as bind parameters.
const char *const kTableOid =
    "(select c.oid from pg_class c join pg_namespace n on n.oid = c.relnamespace "
    "where c.relname = :TABLE_NAME and n.nspname = coalesce(nullif(:SCHEMA_NAME, ''), current_schema()))";

// Both parameters are bound only when present. Note the argument order, schema then table, which
// is the reverse of RunCatalogQuery's table then owner.
template <typename RowFn>
void Run(TUniConnection *connection, const QString &sql, const QString &schema, const QString &table, RowFn row)
{
    TUniQuery query(connection);
    query.SetSQL(sql);
    if (TUniParam *p = query.FindParam(QStringLiteral("TABLE_NAME")))
        p->SetString(table);
    if (TUniParam *p = query.FindParam(QStringLiteral("SCHEMA_NAME")))
        p->SetString(schema);
    query.Open();
    while (!query.Eof()) {
        row(query);
        query.Next();
    }
}

} // namespace

QStringList TPostgresDBDictionary::GetSchemas()
{
    QStringList schemas;
    Run(Connection(),
        QStringLiteral("select nspname from pg_namespace where nspname not like 'pg\\_%' and nspname <> "
                       "'information_schema' order by 1"),
        {}, {}, [&](TUniQuery &q) { schemas << q.Field(0).AsString(); });
    return schemas;
}

QString TPostgresDBDictionary::GetCurrentSchema()
{
    try {
        QString schema;
        // No row leaves the result empty; a row's value is trimmed.
        Run(Connection(), QStringLiteral("select current_schema()"), {}, {},
            [&](TUniQuery &q) { schema = q.Field(0).AsString().trimmed(); });
        return schema;
    } catch (const std::exception &) {
        return {};
    }
}

QStringList TPostgresDBDictionary::GetDBFieldTypes(const QString &schema, const QString &table)
{
    QStringList types;
    // format_type yields full type texts such as "character varying(50)". attnum > 0 skips system
    // columns, and attisdropped skips dropped ones.
    Run(Connection(),
        QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a where a.attrelid = ") +
            QLatin1String(kTableOid) + QStringLiteral(" and a.attnum > 0 and not a.attisdropped order by a.attnum"),
        DequoteText(schema), DequoteText(table),
        [&](TUniQuery &q) { types << q.Field(0).AsString() + u'=' + q.Field(1).AsString(); });
    return types;
}

std::unique_ptr<TTableInfo> TPostgresDBDictionary::GetTableInfo(const QString &schema, const QString &table)
{
    GetLogger().Info(QStringLiteral("TPostgresDBDictionary.GetTableInfo: ") + schema + u'.' + table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    // The dequoted names are bound, while the info keeps the schema and table as given.
    const QString owner = DequoteText(schema);
    const QString name = DequoteText(table);
    Run(Connection(),
        QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "pg_get_expr(d.adbin, d.adrelid) from pg_attribute a "
                       "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                       "where a.attrelid = ") +
            QLatin1String(kTableOid) + QStringLiteral(" and a.attnum > 0 and not a.attisdropped order by a.attnum"),
        owner, name, [&](TUniQuery &q) {
            const QString column = q.Field(0).AsString();
            info->FieldNames << column;
            info->FieldTypes << column + u'=' + q.Field(1).AsString();
            // The boolean may come back as "t", "true" or "1"; each of them means NOT NULL, stored
            // as "=-1".
            const QString notNull = q.Field(2).AsString().toLower();
            info->NotNulls << column + (notNull == QLatin1String("t") || notNull == QLatin1String("true") ||
                                                notNull == QLatin1String("1")
                                            ? QStringLiteral("=-1")
                                            : QStringLiteral("=0"));
            // The left join keeps columns with no pg_attrdef row, whose default expression is then
            // null.
            info->DefaultValues << column + u'=' + q.Field(3).AsString();
            info->IndexTypes << column + QStringLiteral("=No");
        });
    ReadCatalogIndexes(owner, name, *info);
    return info;
}

void TPostgresDBDictionary::ReadCatalogIndexes(const QString &schema, const QString &table, TTableInfo &info)
{
    // unnest with ordinality keeps each index's key order, used in the sort. Expression keys have
    // attnum 0, which has no pg_attribute row, so they drop out of the join.
    Run(Connection(),
        QStringLiteral("select i.relname, a.attname, x.indisunique, x.indisprimary from pg_index x "
                       "join pg_class i on i.oid = x.indexrelid "
                       "cross join lateral unnest(x.indkey) with ordinality as k(attnum, ord) "
                       "join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.attnum "
                       "where x.indrelid = ") +
            QLatin1String(kTableOid) + QStringLiteral(" order by i.relname, k.ord"),
        schema, table, [&](TUniQuery &q) {
            const QString index = q.Field(0).AsString();
            const QString column = q.Field(1).AsString();
            auto isTrue = [](const QString &t) { return t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1"); };
            info.AddIndexColumn(index, column);
            StringListUtil::SetValue(info.IndexTypes, index,
                                     isTrue(q.Field(2).AsString().toLower()) ? QStringLiteral("UNIQUE")
                                                                             : QStringLiteral("NON_UNIQUE"));
            // Columns of the primary-key index are also marked "-1" in PrimaryKeys.
            if (isTrue(q.Field(3).AsString().toLower()))
                StringListUtil::SetValue(info.PrimaryKeys, column, QStringLiteral("-1"));
        });
}

QStringList TPostgresDBDictionary::GetUniqueColumns(const QString &schema, const QString &table)
{
    // The scratch info receives only index data from ReadCatalogIndexes, and only its
    // UniqueSingleColumns result is returned.
    TTableInfo scratch;
    ReadCatalogIndexes(DequoteText(schema), DequoteText(table), scratch);
    return scratch.UniqueSingleColumns();
}
