/*
 * Reads table metadata from the Oracle catalogue views through one query helper that binds the
 * table and owner names and hands each row to a callback. GetTableInfo runs three queries in order
 * against the same TTableInfo: columns first, then index columns, then primary-key columns. Schema
 * and table are dequoted before binding, while the info keeps the texts as given. An empty schema
 * drops the owner condition from the column and key queries, but the index query then falls back
 * to the current schema. GetCurrentSchema turns any std::exception into an empty string, and the
 * other methods let errors through.
 */
#include "targetdb/UOracleDBDictionary.h"

#include "platform/ULog.h"
#include "targetdb/UOracleClient.h"
#include "platform/UStringListUtil.h"
#include "platform/uni/UUniQuery.h"

namespace {

// Runs a catalogue query with the table (and, when given, the owner) bound
// by name and hands each row to `row`.
template <typename RowFn>
void RunCatalogQuery(TUniConnection *connection, const QString &sql, const QString &table, const QString &owner,
                     RowFn row)
{
    TUniQuery query(connection);
    query.SetSQL(sql);
    // TABLE_NAME is bound only when the SQL has it, so the schema queries without it still run.
    if (query.FindParam(QStringLiteral("TABLE_NAME")))
        query.ParamByName(QStringLiteral("TABLE_NAME")).SetString(table);
    // OWNER is bound without a FindParam check, so a non-empty owner requires the SQL to contain
    // :OWNER; every caller that passes an owner adds that parameter with it.
    if (!owner.isEmpty())
        query.ParamByName(QStringLiteral("OWNER")).SetString(owner);
    query.Open();
    while (!query.Eof()) {
        row(query);
        query.Next();
    }
}

QString OwnerClause(const QString &owner, const QString &column)
{
    // For owner "HR" and column "OWNER" this gives " and OWNER=:OWNER "; an empty owner adds
    // nothing, so the query matches the table name across every owner the view shows.
    return owner.isEmpty() ? QString() : QStringLiteral(" and %1=:OWNER ").arg(column);
}

} // namespace

QStringList TOracleDBDictionary::GetSchemas()
{
    QStringList schemas;
    // PUBLIC is added through union all and sorted in with the real users.
    RunCatalogQuery(Connection(),
                    QStringLiteral("select username from sys.all_users  union all  select 'PUBLIC' username from dual  "
                                   "order by 1"),
                    QString(), QString(), [&](TUniQuery &q) { schemas << q.Field(0).AsString(); });
    return schemas;
}

QString TOracleDBDictionary::GetCurrentSchema()
{
    try {
        QString schema;
        // No row leaves the result empty; a row's value is trimmed.
        RunCatalogQuery(Connection(),
                        QStringLiteral("select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual"),
                        QString(), QString(), [&](TUniQuery &q) { schema = q.Field(0).AsString().trimmed(); });
        return schema;
    } catch (const std::exception &) {
        return {};
    }
}

QStringList TOracleDBDictionary::GetDBFieldTypes(const QString &schema, const QString &table)
{
    // DequoteText trims and strips surrounding double quotes, so a quoted schema binds as its bare
    // name.
    const QString owner = DequoteText(schema);
    QStringList types;
    RunCatalogQuery(Connection(),
                    QStringLiteral("SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME=:TABLE_NAME ") +
                        OwnerClause(owner, QStringLiteral("OWNER")) + QStringLiteral(" order by COLUMN_ID"),
                    DequoteText(table), owner,
                    [&](TUniQuery &q) { types << q.Field(0).AsString() + u'=' + q.Field(1).AsString(); });
    return types;
}

std::unique_ptr<TTableInfo> TOracleDBDictionary::GetTableInfo(const QString &schema, const QString &table)
{
    const QString owner = DequoteText(schema);
    const QString name = DequoteText(table);
    GetLogger().Info(QStringLiteral("TOracleDBDictionary.GetTableInfo: ") + schema + u'.' + table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;

    RunCatalogQuery(
        Connection(),
        QStringLiteral("SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT "
                       "FROM ALL_TAB_COLUMNS WHERE TABLE_NAME=:TABLE_NAME ") +
            OwnerClause(owner, QStringLiteral("OWNER")) + QStringLiteral(" order by COLUMN_ID"),
        name, owner, [&](TUniQuery &q) {
            const QString column = q.Field(0).AsString();
            // The type is lower-cased so the comparisons below and the stored text are
            // case-independent.
            const QString type = q.Field(1).AsString().toLower();
            QString typeText;
            // A number column takes precision and scale, so precision 10 and scale 2 give
            // "number(10,2)". Any type containing "char" (char, varchar2, nchar, nvarchar2) takes
            // CHAR_LENGTH, so varchar2 with 50 gives "varchar2(50)". All others keep the catalogue
            // text as it is.
            if (type == QLatin1String("number"))
                typeText = QStringLiteral("number(%1,%2)").arg(q.Field(3).AsString(), q.Field(4).AsString());
            else if (type.contains(QLatin1String("char")))
                typeText = type + u'(' + q.Field(2).AsString() + u')';
            else
                typeText = type;
            info->FieldNames << column;
            info->FieldTypes << column + u'=' + typeText;
            // NULLABLE "N" means the column refuses nulls, stored as "=-1"; any other value gives
            // "=0".
            info->NotNulls << column + (q.Field(5).AsString() == QLatin1String("N") ? QStringLiteral("=-1")
                                                                                    : QStringLiteral("=0"));
            info->DefaultValues << column + u'=' + q.Field(6).AsString();
            // Every column starts with an "=No" entry; the index query below adds or replaces
            // entries keyed by index name.
            info->IndexTypes << column + QStringLiteral("=No");
        });

    // Rows are sorted by index name and column position, so AddIndexColumn receives each index's
    // columns in key order.
    RunCatalogQuery(Connection(),
                    // The "all_" views with the owner, so that tables of other
                    // schemas show their indexes too; columns in index order.
                    QStringLiteral("SELECT c.column_name, i.index_name, i.uniqueness FROM all_ind_columns c, "
                                   "all_indexes i where c.index_name=i.index_name and c.index_owner=i.owner and "
                                   "c.table_name=i.table_name and i.TABLE_NAME=:TABLE_NAME ") +
                        (owner.isEmpty() ? QStringLiteral(" and i.TABLE_OWNER=SYS_CONTEXT('USERENV','CURRENT_SCHEMA') ")
                                         : OwnerClause(owner, QStringLiteral("i.TABLE_OWNER"))) +
                        QStringLiteral(" order by i.index_name, c.column_position"),
                    name, owner, [&](TUniQuery &q) {
                        const QString index = q.Field(1).AsString();
                        info->AddIndexColumn(index, q.Field(0).AsString());
                        // The same uniqueness is set once for each column of an index, so the last
                        // write equals the first.
                        StringListUtil::SetValue(info->IndexTypes, index,
                                                 q.Field(2).AsString() == QLatin1String("UNIQUE")
                                                     ? QStringLiteral("UNIQUE")
                                                     : QStringLiteral("NON_UNIQUE"));
                    });

    // Constraint type 'P' selects the primary key. Each of its columns is set to "-1" in
    // PrimaryKeys, keyed by column name.
    RunCatalogQuery(Connection(),
                    QStringLiteral("SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE "
                                   "cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name AND "
                                   "cons.table_name = cols.table_name AND cons.owner = cols.owner AND "
                                   "cons.table_name=:TABLE_NAME ") +
                        (owner.isEmpty() ? QString() : QStringLiteral("AND cons.owner=:OWNER ")),
                    name, owner, [&](TUniQuery &q) {
                        StringListUtil::SetValue(info->PrimaryKeys, q.Field(0).AsString(), QStringLiteral("-1"));
                    });
    return info;
}
