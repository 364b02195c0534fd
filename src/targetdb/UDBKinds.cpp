/*
 * Maps the spellings of target kinds to the two supported kinds and to class and provider names.
 * One template creates the per-kind helper, dictionary, logon option and table creator. Only
 * Oracle and Postgres yield objects; other recognised names such as MsSql are normalised only so
 * the error can name the class that is missing.
 */
#include "targetdb/UDBKinds.h"

#include "targetdb/UDBLogonOption.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "targetdb/UOracleDBDictionary.h"
#include "targetdb/UOracleDBHelper.h"
#include "targetdb/UOracleDBLogonOption.h"
#include "targetdb/UPostgresDBDictionary.h"
#include "targetdb/UPostgresDBHelper.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "targetdb/UOracleTableCreator.h"
#include "targetdb/UPostgresTableCreator.h"

std::optional<TDBKind> ParseDBKind(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    // Oracle needs an exact spelling, but any text containing "postgres" counts, so both
    // "Postgres" and "PostgreSQL" give Postgres.
    if (lower == QLatin1String("oracle") || lower == QLatin1String("ora"))
        return TDBKind::Oracle;
    if (lower == QLatin1String("pg") || lower.contains(QLatin1String("postgres")))
        return TDBKind::Postgres;
    return std::nullopt;
}

QString DBKindName(TDBKind kind)
{
    switch (kind) {
    case TDBKind::Oracle:
        return QStringLiteral("Oracle");
    case TDBKind::Postgres:
        return QStringLiteral("Postgres");
    }
    // Reached only for a value outside the enum, and yields an empty name.
    return QString();
}

QString NormalizeDBKind(const QString &kind)
{
    // Known kinds are checked first, so "ora" gives "Oracle" before the containment checks run; a
    // provider such as "SQL Server" gives "MsSql".
    if (const auto known = ParseDBKind(kind))
        return DBKindName(*known);
    const QString lower = kind.toLower();
    if (lower.contains(QLatin1String("sql server")))
        return QStringLiteral("MsSql");
    if (lower.contains(QLatin1String("mysql")))
        return QStringLiteral("Mysql");
    if (lower.contains(QLatin1String("sqlite")))
        return QStringLiteral("Sqlite");
    if (lower.contains(QLatin1String("dbf")))
        return QStringLiteral("DBF");
    return kind;
}

QString DBKindToProviderName(const QString &kind)
{
    if (kind == QLatin1String("MsSql"))
        return QStringLiteral("SQL Server");
    if (kind == QLatin1String("Mysql"))
        return QStringLiteral("MySQL");
    if (kind == QLatin1String("Postgres"))
        return QStringLiteral("PostgreSQL");
    if (kind == QLatin1String("Sqlite"))
        return QStringLiteral("SQLite");
    return kind;
}

QString KindClassName(const QString &kind, const QString &suffix)
{
    const QString k = NormalizeDBKind(kind);
    // Example: kind "mysql" with suffix "DBHelper" gives "UMysqlDBHelper.TMysqlDBHelper".
    return u'U' + k + suffix + QStringLiteral(".T") + k + suffix;
}

namespace {

template <typename OracleT, typename PostgresT, typename Base>
std::unique_ptr<Base> CreateForKind(const QString &kind, const QString &suffix)
{
    if (const auto known = ParseDBKind(kind)) {
        switch (*known) {
        case TDBKind::Oracle:
            return std::make_unique<OracleT>();
        case TDBKind::Postgres:
            return std::make_unique<PostgresT>();
        }
    }
    // An unknown kind is logged before raising, so the failure shows in the log even when a caller
    // catches it.
    const QString message = QStringLiteral("Can not find class type: ") + KindClassName(kind, suffix);
    GetLogger().Error(message);
    throw Exception(message);
}

} // namespace

std::unique_ptr<TDBHelper> CreateDBHelper(const QString &kind)
{
    return CreateForKind<TOracleDBHelper, TPostgresDBHelper, TDBHelper>(kind, QStringLiteral("DBHelper"));
}

std::unique_ptr<TDBDictionary> CreateDBDictionary(const QString &kind)
{
    return CreateForKind<TOracleDBDictionary, TPostgresDBDictionary, TDBDictionary>(kind, QStringLiteral("DBDictionary"));
}

std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const QString &kind)
{
    return CreateForKind<TOracleDBLogonOption, TPostgresDBLogonOption, TDBLogonOption>(kind,
                                                                                       QStringLiteral("DBLogonOption"));
}

std::unique_ptr<TTableCreator> CreateTableCreator(const QString &kind)
{
    auto creator =
        CreateForKind<TOracleTableCreator, TPostgresTableCreator, TTableCreator>(kind, QStringLiteral("TableCreator"));
    // Initialize runs before the creator is returned, so callers get a creator ready for use.
    creator->Initialize();
    return creator;
}
