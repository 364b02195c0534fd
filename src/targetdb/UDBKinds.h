#pragma once

#include <QString>
#include <memory>
#include <optional>

class TDBHelper;
class TDBDictionary;
class TDBLogonOption;
class TTableCreator;

// The target database kinds Quillmere writes to.
enum class TDBKind { Oracle, Postgres };

// Reads a kind from the spellings session files, the command line and
// provider names use, without regard to case: "Oracle", "Ora"; "Postgres",
// "PG" and any text containing "postgres" ("PostgreSQL"). Empty otherwise.
std::optional<TDBKind> ParseDBKind(const QString &text);
// "Oracle" or "Postgres": how session files and class names write a kind.
QString DBKindName(TDBKind kind);

// The kind's name for a known kind; for other kinds the name their classes
// would carry, for error messages: "sql server" -> "MsSql", "mysql" ->
// "Mysql", "sqlite" -> "Sqlite", "dbf" -> "DBF" (containment without regard
// to case); anything else unchanged.
QString NormalizeDBKind(const QString &kind);
// The data-access provider of a normalised kind: "Postgres" -> "PostgreSQL",
// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Sqlite" -> "SQLite";
// anything else unchanged.
QString DBKindToProviderName(const QString &kind);
// "U" + K + suffix + ".T" + K + suffix, K the normalised kind.
QString KindClassName(const QString &kind, const QString &suffix);

// The objects of one target database kind ("Oracle", "Postgres"; provider
// names such as "PostgreSQL" are normalised first). An unknown kind raises
// "Can not find class type: " and the class name the kind would need.
std::unique_ptr<TDBHelper> CreateDBHelper(const QString &kind);
std::unique_ptr<TDBDictionary> CreateDBDictionary(const QString &kind);
std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const QString &kind);
// Initialised and ready for SetTableInfo and SetSqlExecutor.
std::unique_ptr<TTableCreator> CreateTableCreator(const QString &kind);
