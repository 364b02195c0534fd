/*
 * Turns "name=type" entries into a table description with every field nullable, unindexed, without
 * key or auto-increment, and has the factory's table creator create the table; the description is
 * kept so CreateIndexes can follow.
 */
#include "targetdb/UCreateDestTableCommand.h"

#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UUniSqlExecutor.h"

TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory *factory)
    : FFactory(factory), FCreator(factory->CreateTableCreator())
{
    // The creator runs statements through the factory's SQL executor, so the factory has to
    // outlive this command.
    FCreator->SetSqlExecutor(&factory->GetSqlExecutor());
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

QString TCreateDestTableCommand::CreateFromFieldTypes(const QString &schema, const QString &tableName,
                                                      const QStringList &fieldTypes)
{
    FInfo = std::make_unique<TTableInfo>();
    FInfo->SchemaName = schema;
    FInfo->TableName = FCreator->NormalizeTableName(tableName);
    for (const QString &entry : fieldTypes) {
        // Without '=', the whole entry is the field name and the type is empty: "Id" gives "Id=",
        // and "Age=INT" gives "Age=INT" after the creator normalizes the name.
        const int eq = entry.indexOf(u'=');
        const QString field = FCreator->NormalizeFieldName(eq < 0 ? entry : entry.left(eq));
        FInfo->FieldNames << field;
        FInfo->FieldTypes << field + u'=' + (eq < 0 ? QString() : entry.mid(eq + 1));
        FInfo->NotNulls << field + QStringLiteral("=false");
        FInfo->IndexTypes << field + QStringLiteral("=no");
        FInfo->PrimaryKeys << field + QStringLiteral("=false");
        FInfo->AutoIncs << field + QStringLiteral("=false");
    }
    FCreator->SetTableInfo(FInfo.get());
    FCreator->CreateTable();
    return FInfo->TableName;
}

void TCreateDestTableCommand::CreateIndexes() { FCreator->CreateIndexes(); }
