#pragma once

#include <QString>
#include <memory>

class TDBHelper;
class TDBDictionary;
class TDBLogonOption;
class TTableCreator;

// The objects of one target database kind ("Oracle", "Postgres"; provider
// names such as "PostgreSQL" are normalised first). An unknown kind raises
// "Can not find class type: " and the class name the kind would need.
std::unique_ptr<TDBHelper> CreateDBHelper(const QString &kind);
std::unique_ptr<TDBDictionary> CreateDBDictionary(const QString &kind);
std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const QString &kind);
// Initialised and ready for SetTableInfo and SetSqlExecutor.
std::unique_ptr<TTableCreator> CreateTableCreator(const QString &kind);
