/*
 * Fills a table structure from the target database: column types come from the data dictionary,
 * then names and data-access types come from a query's result description. The factory it reads
 * through is borrowed and must be set before FillStruct, and binding it also sets the structure's
 * DBType.
 */
#include "targetdb/UDBTableStruct.h"

#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniQuery.h"

TDBTableStruct::TDBTableStruct(TDBObjectFactory *factory)
{
    SetObjectFactory(factory);
}

void TDBTableStruct::SetObjectFactory(TDBObjectFactory *factory)
{
    FFactory = factory;
    // A null factory is accepted here; the error comes only when a read needs the factory.
    if (FFactory)
        SetDBType(FFactory->GetDBType());
}

TDBObjectFactory &TDBTableStruct::Factory() const
{
    if (!FFactory)
        throw Exception(QStringLiteral("TDBTableStruct: DBObjectFactory is not set."));
    return *FFactory;
}

void TDBTableStruct::FillStruct()
{
    TDBDictionary &dictionary = Factory().GetDictionary();
    TLogger &log = GetLogger();
    log.Info(QStringLiteral("TDBTableStruct.FillStruct, DBType: ") + DBType());

    FieldDBTypes.Clear();
    // The dictionary answers "column=type"; a type text may hold "=", a
    // column name does not.
    for (const QString &entry : dictionary.GetDBFieldTypes(SchemaName, TableName)) {
        const qsizetype at = entry.indexOf(u'=');
        // The check at > 0 skips entries without "=" and entries that start with it. For
        // "price=numeric(10,2)", the column is "price" and the type "numeric(10,2)".
        if (at > 0)
            FieldDBTypes.SetValue(entry.left(at), entry.mid(at + 1));
    }
    log.Info(QStringLiteral("TDBTableStruct.FillStruct, GetFieldDBTypes: ") + SchemaName + u'.' + TableName);

    // The always-false condition yields an empty result that still describes every column.
    const QString sql = dictionary.GetSelectAllSql(SchemaName, TableName) + QStringLiteral(" where 1=0");
    FetchFieldNamesAndTypes(sql);
    log.Info(QStringLiteral("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: ") + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const QString &sql)
{
    // All three lists are cleared first, so they hold only this query's columns and stay empty if
    // Open raises.
    AllFieldNames.Clear();
    FieldNames.Clear();
    FieldTypes.Clear();
    // Only the description of the result is wanted; the query is
    // forward-only and the statement above returns no rows.
    TUniQuery query(&Factory().GetConnection());
    query.SetSQL(sql);
    query.Open();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TUniField &field = query.Field(i);
        AllFieldNames.Append(field.Name());
        FieldNames.Append(field.Name());
        FieldTypes.SetValue(field.Name(), field.DataType());
    }
}
