/*
 * Prepares and shows the create-table dialog for a destination. The helper gets the schema, the
 * source item's name and the source's field types mapped to the factory's kind, and the command
 * shows the dialog and reports the created table's name.
 */
#include "targetdb/UDestTableCreator.h"

#include "targetdb/UCreateTableCommand.h"
#include "targetdb/UDBObjectFactory.h"
#include "platform/UExceptions.h"
#include "session/USourceOptions.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableStruct.h"
#include "targetdb/UUniSqlExecutor.h"

TDestTableCreator::TDestTableCreator(TDBObjectFactory *factory)
    : FFactory(factory), FHelper(std::make_unique<TTableCreateHelper>()), FCreator(factory->CreateTableCreator())
{
    FCreator->SetSqlExecutor(&factory->GetSqlExecutor());
    FCommand = std::make_unique<TCreateTableCommand>(&factory->GetDictionary(), FHelper.get(), FCreator.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute()
{
    if (!FSource)
        throw Exception(QStringLiteral("TDestTableCreator.Execute: no source options"));
    FHelper->SchemaName = FSchemaName;
    FHelper->TableName = FSource->GetSourceItemName();
    // A fresh sample with its inferred types.
    FSource->AfterLoad();
    FSource->RefreshTableStruct();
    // Names and mapped types are cleared first, so a source with no structure offers an empty
    // table rather than the previous call's fields.
    FHelper->FieldNames.clear();
    FHelper->Result.clear();
    if (const TTableStruct *types = FSource->TableStruct()) {
        FHelper->FieldNames = types->FieldNames.Names();
        FHelper->MapFieldTypes(types->GetFieldTypeNames(), FFactory->GetDBType());
    }
    return FCommand->ShowForNewTable();
}

QString TDestTableCreator::GetCreatedTableName() const { return FCommand->GetCreatedTableName(); }
