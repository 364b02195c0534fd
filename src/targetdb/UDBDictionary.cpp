/*
 * Reads catalogue facts through the connection's metadata interface and builds table-level SQL
 * through the dialect helper made in SetConnection. GetTableInfo fills one TTableInfo in a fixed
 * order: columns first, which also give every column the index type "No", then indexes, then the
 * primary-key hook that subclasses override. GetUniqueColumns and GetDBFieldTypes reuse the same
 * readers, with a scratch info or a plain list. SetConnection must run with a connection before
 * any SQL-building call, since those calls dereference the helper.
 */
#include "targetdb/UDBDictionary.h"

#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "platform/ULog.h"
#include "platform/UStringListUtil.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniMetaData.h"
#include "platform/uni/UUniQuery.h"

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TUniConnection *connection)
{
    // Clearing the connection also drops the helper, so the helper always matches the current
    // connection's kind.
    FConnection = connection;
    if (connection)
        FHelper = CreateDBHelper(connection->ProviderName());
    else
        FHelper.reset();
}

namespace {

// Accepts the spellings providers use for a true flag after trimming and lowering: "1", "-1",
// "true" and "y" are true, and "Yes" is not.
bool IsTrueText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1") || t == QLatin1String("y");
}

} // namespace

void TDBDictionary::ReadIndexes(const QString &schema, const QString &table, TTableInfo &info)
{
    TUniMetaData meta(FConnection);
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.SetRestriction(QStringLiteral("TABLE_NAME"), NormalizeName(table));
    meta.SetMetaDataKind(QStringLiteral("Indexes"));
    const TUniMetaRows indexes = meta.Open();
    // Each index name is set to UNIQUE or NON_UNIQUE with SetValue, keyed by the index name.
    for (int r = 0; r < indexes.RowCount(); ++r) {
        StringListUtil::SetValue(info.IndexTypes, indexes.Value(r, QStringLiteral("INDEX_NAME")),
                                 IsTrueText(indexes.Value(r, QStringLiteral("UNIQUE"))) ? QStringLiteral("UNIQUE")
                                                                                       : QStringLiteral("NON_UNIQUE"));
    }
    // The schema and table restrictions stay in place and only the metadata kind changes, so the
    // columns come from the same table.
    meta.SetMetaDataKind(QStringLiteral("IndexColumns"));
    const TUniMetaRows columns = meta.Open();
    for (int r = 0; r < columns.RowCount(); ++r)
        info.AddIndexColumn(columns.Value(r, QStringLiteral("INDEX_NAME")), columns.Value(r, QStringLiteral("COLUMN_NAME")));
}

void TDBDictionary::ReadColumnsFromMetaData(const QString &schema, const QString &table, TTableInfo *info,
                                            QStringList *types)
{
    TUniMetaData meta(FConnection);
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.SetRestriction(QStringLiteral("TABLE_NAME"), NormalizeName(table));
    meta.SetMetaDataKind(QStringLiteral("Columns"));
    const TUniMetaRows rows = meta.Open();
    for (int r = 0; r < rows.RowCount(); ++r) {
        const QString column = rows.Value(r, QStringLiteral("COLUMN_NAME"));
        const QString type = rows.Value(r, QStringLiteral("DATA_TYPE"));
        // Either output may be null: GetDBFieldTypes passes only the list and GetTableInfo passes
        // only the info.
        if (types)
            *types << column + u'=' + type;
        if (info) {
            info->FieldNames << column;
            info->FieldTypes << column + u'=' + type;
            // A nullable column is recorded as "=0" and any other column as "=-1"; for column ID
            // with NULLABLE "N" the entry is "ID=-1".
            info->NotNulls << column + (IsTrueText(rows.Value(r, QStringLiteral("NULLABLE"))) ? QStringLiteral("=0")
                                                                                               : QStringLiteral("=-1"));
            info->DefaultValues << column + u'=' + rows.Value(r, QStringLiteral("DEFAULT_VALUE"));
            info->IndexTypes << column + QStringLiteral("=No");
        }
    }
}

QStringList TDBDictionary::GetDBFieldTypes(const QString &schema, const QString &table)
{
    QStringList types;
    ReadColumnsFromMetaData(schema, table, nullptr, &types);
    return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const QString &schema, const QString &table)
{
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    ReadColumnsFromMetaData(schema, table, info.get(), nullptr);
    ReadIndexes(schema, table, *info);
    ReadPrimaryKey(schema, table, *info);
    return info;
}

QStringList TDBDictionary::GetUniqueColumns(const QString &schema, const QString &table)
{
    // A scratch info keeps these index reads apart from any caller's table info; only
    // single-column unique indexes are returned.
    TTableInfo scratch;
    ReadIndexes(schema, table, scratch);
    return scratch.UniqueSingleColumns();
}

QString TDBDictionary::GetDropTableSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("drop table ") + FHelper->GetQualifiedName(schema, table);
}

QString TDBDictionary::GetSelectAllSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("select * from ") + FHelper->GetQualifiedName(schema, table);
}

QString TDBDictionary::GetCountSql(const QString &schema, const QString &table) const
{
    return QStringLiteral("select count(1) from ") + FHelper->GetQualifiedName(schema, table);
}

QStringList TDBDictionary::GetFieldNames(const QString &schema, const QString &table)
{
    QStringList names;
    // The always-false filter lets the query report its columns without fetching rows.
    const QString sql = GetSelectAllSql(schema, table) + QStringLiteral(" where 1=0");
    GetLogger().Info(QStringLiteral("TDBDictionary.GetFieldNames: ") + sql);
    // Any failure to open, including a missing table, yields an empty list instead of an error;
    // the statement is logged first.
    try {
        TUniQuery query(FConnection);
        query.SetSQL(sql);
        query.Open();
        for (int i = 0; i < query.FieldCount(); ++i)
            names << query.Field(i).Name();
    } catch (const std::exception &) {
        // An unreadable table has no known columns.
    }
    return names;
}

bool TDBDictionary::IsServerDatabase() const
{
    // Without a connection the provider is empty, and an empty provider counts as a server
    // database.
    const QString provider = FConnection ? FConnection->ProviderName().toLower() : QString();
    // Only the exact provider names access, sqlite and dbf, in any case, count as file databases.
    return provider != QLatin1String("access") && provider != QLatin1String("sqlite") && provider != QLatin1String("dbf");
}

QString TDBDictionary::DatabaseName() const { return FConnection ? FConnection->Database() : QString(); }

bool TDBDictionary::CanWrapQuery(const QString &sql) const { return FHelper->CanWrapQuery(FConnection, sql); }
