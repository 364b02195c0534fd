/*
 * Turns field information into PostgreSQL DDL pieces: default clauses, the SQL helper, and the
 * lists of offered column types and of LOB types.
 */
#include "targetdb/UPostgresTableCreator.h"

#include "targetdb/UOracleTableCreator.h"
#include "targetdb/UPostgresDBHelper.h"

QString TPostgresTableCreator::GetDefaultClause(const TFieldInfo &field) const
{
    // Every date or timestamp column defaults to the current time, whatever DefaultValue holds;
    // "timestamp with time zone" also matches because contains is used.
    if (field.Type == QLatin1String("date") || field.Type.contains(QLatin1String("timestamp")))
        return QStringLiteral(" DEFAULT CURRENT_TIMESTAMP ");
    if (field.Type == QLatin1String("boolean")) {
        const QString lower = field.DefaultValue.toLower();
        // Only "true" or "1", in any letter case, give true; any other text, including empty,
        // gives false.
        return lower == QLatin1String("true") || lower == QLatin1String("1") ? QStringLiteral(" DEFAULT true ")
                                                                             : QStringLiteral(" DEFAULT false ");
    }
    return QStringLiteral(" DEFAULT ") + DefaultLiteral(field.DefaultValue) + u' ';
}

std::unique_ptr<TDBHelper> TPostgresTableCreator::CreateHelper() const
{
    return std::make_unique<TPostgresDBHelper>();
}

void TPostgresTableCreator::FillDataTypes(QStringList &types, QString &defaultType) const
{
    types = {"bigint", "boolean", "bytea", "date", "double precision", "integer", "numeric", "real",
             "text", "time", "timestamp", "timestamp with time zone", "varchar(255)"};
    defaultType = QStringLiteral("varchar(255)");
}

void TPostgresTableCreator::FillLobTypes(QStringList &types) const { types = {"bytea", "text"}; }
