#include "targetdb/UTableItemMapDestColumnOptions.h"

#include "targetdb/UCreateDestTableCommand.h"
#include "targetdb/UDBObjectFactory.h"
#include "session/UDestSetOptions.h"
#include "platform/UExceptions.h"
#include "session/UFieldsMapStringTranslator.h"
#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "session/UNItemDestSetOptions.h"
#include "targetdb/USchemaContainOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "platform/UStringListUtil.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UDBTableStruct.h"
#include "targetdb/UTableDestOptions.h"
#include "targetdb/UTableStruct.h"
#include "platform/ULog.h"
#include "targetdb/UTableCreator.h"

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;

TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::Save(const QString &fileName, const QString &section) const
{
    QStringList entries;
    for (const TItemMapItem &item : Items())
        entries << (item.Include ? QStringLiteral("-1") : QStringLiteral("0")) + u';' + item.SourceItem + u';' +
                       item.DestItem;
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("TableMaps"), entries.join(u'|'));
    ini.WriteString(section, QStringLiteral("FieldsMaps"), StringListUtil::DelimitedText(FFieldMaps));
}

void TTableItemMapDestColumnOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    QString maps = ini.ReadString(section, QStringLiteral("TableMaps"), QString());
    if (!maps.contains(u';'))
        maps.replace(u'#', u';');
    TItemMapItems &items = Items();
    items.clear();
    for (const QString &entry : maps.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u';');
        if (parts.size() < 3 || !TFieldsMapStringTranslator::TextToBool(parts[0]))
            continue;
        items.push_back(TItemMapItem{true, parts[1], parts[2]});
    }
    QString fields = ini.ReadString(section, QStringLiteral("FieldsMaps"), QString());
    if (!fields.contains(u';'))
        fields.replace(u'#', u';');
    fields.remove(u'"');
    FFieldMaps = fields.isEmpty() ? QStringList() : fields.split(u',');
}

bool TTableItemMapDestColumnOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TTableItemMapDestColumnOptions *>(&other);
    return o && FFieldMaps == o->FFieldMaps;
}

QString TTableItemMapDestColumnOptions::ResolveDestName(const QString &proposedName)
{
    FCreated = false;
    auto *destSet = dynamic_cast<TNItemDestSetOptions *>(DestSet());
    auto *container = destSet ? dynamic_cast<TSchemaContainOptions *>(&destSet->Container()) : nullptr;
    TDBObjectFactory *factory = DBObjectFactory();
    if (!container || !factory || !SourceSet())
        return proposedName;
    container->RefreshTableNames();
    if (!container->IsNewItem(proposedName))
        return proposedName;

    // A fresh sample with its inferred types; a new table takes every column.
    TSourceOptions &source = SourceSet()->SourceOptions();
    source.AfterLoad();
    source.SelectAllColumns();
    source.ApplySelectionToTableStruct();
    TTableStruct *sourceStruct = source.TableStruct();
    if (!sourceStruct || sourceStruct->FieldNames.IsEmpty())
        throw Exception(QStringLiteral("Can not create table ") + proposedName +
                        QStringLiteral(": its source gives no columns to create it from."));
    TTableCreateHelper helper;
    helper.MapFieldTypes(sourceStruct->GetFieldTypeNames(), factory->GetDBType());
    FCreateCommand = std::make_unique<TCreateDestTableCommand>(factory);
    const QString created =
        FCreateCommand->CreateFromFieldTypes(container->SchemaOptions.Schema, proposedName, helper.Result);
    FCreated = true;
    container->RefreshTableNames();
    return created;
}

void TTableItemMapDestColumnOptions::MapFieldsByName(const QString &sourceItemName, TSourceOptions &source,
                                                     TTableDestOptions &table)
{
    const QStringList columns = table.TableStruct().AllFieldNames.Names();
    if (source.OriginColumns.isEmpty() || columns.isEmpty())
        return;
    // A field matches the column of its own name, or of the name a created
    // table would give it ("Order Date" → order_date), without regard to case.
    std::unique_ptr<TTableCreator> namer = DBObjectFactory() ? DBObjectFactory()->CreateTableCreator() : nullptr;
    const auto columnFor = [&](const QString &field) {
        for (const QString &candidate : {field, namer ? namer->NormalizeFieldName(field) : field})
            for (const QString &column : columns)
                if (column.compare(candidate, Qt::CaseInsensitive) == 0)
                    return column;
        return QString();
    };
    const QString tableName = table.TableOptions.TableName;
    source.ClearSelection();
    table.ClearFields();
    QStringList taken;
    QStringList unmatched;
    for (int k = 0; k < source.OriginColumns.size(); ++k) {
        const QString &field = source.OriginColumns[k];
        const QString column = columnFor(field);
        if (column.isEmpty() || taken.contains(column)) {
            unmatched << field;
            continue;
        }
        taken << column;
        source.SelectColumn(k, field);
        TDestItemInfo info;
        info.FieldName = column;
        info.Format = QStringLiteral("auto detect");
        table.AddField(info);
    }
    if (taken.isEmpty())
        throw Exception(QStringLiteral("No field of %1 has a column of the same name in table %2; give the item a "
                                       "field map.")
                            .arg(sourceItemName, tableName));
    for (const QString &field : unmatched)
        LogRunWarning(QStringLiteral("Field \"%1\" of %2 has no column of the same name in table %3; its values are "
                                     "not copied.")
                          .arg(field, sourceItemName, tableName));
}

void TTableItemMapDestColumnOptions::ApplyItemFieldMap(const QString &sourceItemName)
{
    if (!SourceSet() || !DestSet())
        return;
    TSourceOptions &source = SourceSet()->SourceOptions();
    TDestOptions &dest = DestSet()->DestOptions();
    TFieldsMapStringTranslator translator(source, dest);
    auto *table = dynamic_cast<TTableDestOptions *>(&dest);
    if (FCreated) {
        source.SelectAllColumns();
        if (table)
            table->AddAllTableFields();
        StringListUtil::SetValue(FFieldMaps, sourceItemName, translator.FieldMapToText());
    } else {
        const QString text = StringListUtil::ValueOf(FFieldMaps, sourceItemName);
        if (!text.isEmpty())
            translator.ApplyFieldMapText(text);
        else if (table)
            MapFieldsByName(sourceItemName, source, *table);
    }
    // The destination was loaded before its fields were known: without this
    // the writer would bind dates with no format to convert them by.
    if (table)
        table->ApplyFieldsToStruct();
}

void TTableItemMapDestColumnOptions::FinishItem()
{
    if (FCreateCommand)
        FCreateCommand->CreateIndexes();
    FCreateCommand.reset();
}
