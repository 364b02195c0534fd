/*
 * Builds a create-table helper, a table creator and a command from the factory, then runs the
 * command's new-table dialog and keeps the created table's name. The command receives raw pointers
 * to the helper and creator. Its member, declared last, is destroyed before theirs.
 */
#include "targetdb/UNewTableCreator.h"

#include "targetdb/UCreateTableCommand.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UUniSqlExecutor.h"

TNewTableCreator::TNewTableCreator(TDBObjectFactory *factory, const QString &schema)
    : FHelper(std::make_unique<TTableCreateHelper>()), FCreator(factory->CreateTableCreator())
{
    FHelper->SchemaName = schema;
    FCreator->SetSqlExecutor(&factory->GetSqlExecutor());
    FCommand = std::make_unique<TCreateTableCommand>(&factory->GetDictionary(), FHelper.get(), FCreator.get());
}

TNewTableCreator::~TNewTableCreator() = default;

bool TNewTableCreator::Execute()
{
    const bool created = FCommand->ShowForNewTable();
    // Cleared when nothing was created, so a name from an earlier Execute does not remain.
    FCreatedTableName = created ? FCommand->GetCreatedTableName() : QString();
    return created;
}
