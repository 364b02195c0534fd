/*
 * Holds, for a many-to-many item map with a table destination, the included source-to-table items
 * and each source item's field-map text, and drives each item's setup during a run.
 * ResolveDestName comes first for an item. When the schema lacks the table, it samples the source,
 * maps the inferred types to the target database and creates the table, recording that in FCreated
 * and keeping the create command. ApplyItemFieldMap then selects source columns and destination
 * fields in one of three ways: a fresh full map for a created table, the stored map text, or
 * matching by name. FinishItem afterwards creates the indexes of a created table and drops the
 * command.
 */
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

namespace {

// What separates the entries of "TableMaps" and the fields of each.
constexpr QStringView kSeparators = u";|";

// A "FieldsMaps" entry is name=field-map text; a name holding "=" or a
// quote is quoted.
QString FieldMapEntry(const QString &name, const QString &text)
{
    // The name is quoted when it holds "=", so the first unquoted "=" always separates name from
    // text.
    return StringListUtil::QuoteField(name, u"=") + u'=' + text;
}

// The name of an entry and where its text starts; -1 for no "=".
qsizetype SplitFieldMapEntry(const QString &entry, QString &name)
{
    // Splits on unquoted "="; fewer than two parts means no separator. The returned offset is the
    // raw, possibly quoted, name length plus one. So "Orders=a=b" yields name "Orders" and offset
    // 7, and the text "a=b" keeps its own "=".
    const QStringList parts = StringListUtil::SplitFields(entry, u'=', u"=");
    if (parts.size() < 2)
        return -1;
    name = StringListUtil::UnquoteField(parts.front());
    return parts.front().size() + 1;
}

} // namespace

QString TTableItemMapDestColumnOptions::FieldMapOf(const QString &sourceItemName) const
{
    for (const QString &entry : FFieldMaps) {
        QString name;
        const qsizetype at = SplitFieldMapEntry(entry, name);
        // Names match without regard to case, and the first match wins. Entries with no "=" are
        // skipped.
        if (at >= 0 && name.compare(sourceItemName, Qt::CaseInsensitive) == 0)
            return entry.mid(at);
    }
    return QString();
}

void TTableItemMapDestColumnOptions::SetFieldMap(const QString &sourceItemName, const QString &text)
{
    for (QString &entry : FFieldMaps) {
        QString name;
        if (SplitFieldMapEntry(entry, name) >= 0 && name.compare(sourceItemName, Qt::CaseInsensitive) == 0) {
            // Replaces the entry in place, rewritten with the caller's spelling of the name;
            // otherwise the entry is appended.
            entry = FieldMapEntry(sourceItemName, text);
            return;
        }
    }
    FFieldMaps << FieldMapEntry(sourceItemName, text);
}

void TTableItemMapDestColumnOptions::Save(const QString &fileName, const QString &section) const
{
    QStringList entries;
    // An included item "Orders" to table "orders" is written as "-1;Orders;orders".
    for (const TItemMapItem &item : Items())
        entries << (item.Include ? QStringLiteral("-1") : QStringLiteral("0")) + u';' +
                       StringListUtil::QuoteField(item.SourceItem, kSeparators) + u';' +
                       StringListUtil::QuoteField(item.DestItem, kSeparators);
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("TableMaps"), entries.join(u'|'));
    ini.WriteString(section, QStringLiteral("FieldsMaps"), StringListUtil::DelimitedText(FFieldMaps));
}

void TTableItemMapDestColumnOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    QString maps = ini.ReadString(section, QStringLiteral("TableMaps"), QString());
    // Text with no ";" is read as the older "#"-separated form by turning every "#" into ";".
    if (!maps.contains(u';'))
        maps.replace(u'#', u';');
    TItemMapItems &items = Items();
    // Items are rebuilt from scratch, and excluded entries are skipped. A save after a load
    // therefore writes only the included items.
    items.clear();
    for (const QString &entry : StringListUtil::SplitFields(maps, u'|', kSeparators)) {
        if (entry.isEmpty())
            continue;
        const QStringList parts = StringListUtil::SplitAndUnquoteFields(entry, u';', kSeparators);
        // Entries of the older include;collection form name no table.
        if (parts.size() < 3)
            continue;
        // An entry with more than three parts throws rather than guessing which part is the table.
        if (parts.size() > 3)
            throw EInvalidSession(QStringLiteral("The session's \"TableMaps\" entry \"%1\" is not "
                                                 "include;collection;table.")
                                      .arg(entry));
        if (!TFieldsMapStringTranslator::TextToBool(parts[0]))
            continue;
        items.push_back(TItemMapItem{true, parts[1], parts[2]});
    }
    QString fields = ini.ReadString(section, QStringLiteral("FieldsMaps"), QString());
    if (!fields.contains(u';'))
        fields.replace(u'#', u';');
    // Every entry must contain an unquoted "=", otherwise the load throws.
    FFieldMaps = StringListUtil::SplitDelimited(fields);
    for (const QString &entry : FFieldMaps) {
        QString name;
        if (SplitFieldMapEntry(entry, name) < 0)
            throw EInvalidSession(QStringLiteral("The session's \"FieldsMaps\" entry \"%1\" is not "
                                                 "collection=field map.")
                                      .arg(entry));
    }
}

bool TTableItemMapDestColumnOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TTableItemMapDestColumnOptions *>(&other);
    // Only the field maps are compared; the item list is not.
    return o && FFieldMaps == o->FFieldMaps;
}

QString TTableItemMapDestColumnOptions::ResolveDestName(const QString &proposedName)
{
    // Reset on every call, so a table created for an earlier item is not taken for this one.
    FCreated = false;
    auto *destSet = dynamic_cast<TNItemDestSetOptions *>(DestSet());
    auto *container = destSet ? dynamic_cast<TSchemaContainOptions *>(&destSet->Container()) : nullptr;
    TDBObjectFactory *factory = DBObjectFactory();
    // Without a schema container, a factory or a source set, the proposed name is used as is and
    // nothing is created.
    if (!container || !factory || !SourceSet())
        return proposedName;
    // Refreshed first, so tables created since the last refresh are not created again.
    container->RefreshTableNames();
    if (!container->IsNewItem(proposedName))
        return proposedName;

    // A fresh sample with its inferred types; a new table takes every column.
    TSourceOptions &source = SourceSet()->SourceOptions();
    // Order matters: the sample is reloaded, then every column is selected, then the selection
    // reaches the structure. The structure then holds all columns with inferred types.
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
    // The name returned by the command, not the proposed one, is what the item uses.
    const QString created =
        FCreateCommand->CreateFromFieldTypes(container->SchemaOptions.Schema, proposedName, helper.Result);
    FCreated = true;
    // Refreshed again, so later items naming the same table find it existing.
    container->RefreshTableNames();
    return created;
}

void TTableItemMapDestColumnOptions::MapFieldsByName(const QString &sourceItemName, TSourceOptions &source,
                                                     TTableDestOptions &table)
{
    // Returns without touching any selection when the source has no columns or the table has none.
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
        // Each column is taken once. If fields "ID" and "id" both find column "id", the first wins
        // and the second is reported as unmatched.
        if (column.isEmpty() || taken.contains(column)) {
            unmatched << field;
            continue;
        }
        taken << column;
        // Selected by its original position k, so unmatched fields leave gaps rather than shifting
        // later fields.
        source.SelectColumn(k, field);
        TDestItemInfo info;
        info.FieldName = column;
        info.Format = QStringLiteral("auto detect");
        table.AddField(info);
    }
    // Throws only when no field matched at all; partial matches just log a warning per unmatched
    // field.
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
    // A newly created table takes every source column and every table column. The resulting map is
    // stored under the item, so a later save keeps it.
    if (FCreated) {
        source.SelectAllColumns();
        if (table)
            table->AddAllTableFields();
        SetFieldMap(sourceItemName, translator.FieldMapToText());
    } else {
        // A stored field map takes precedence over matching by name.
        const QString text = FieldMapOf(sourceItemName);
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
    // Only an item whose table was created holds a command; its indexes are made here. Resetting
    // the command ensures the next item starts without one.
    if (FCreateCommand)
        FCreateCommand->CreateIndexes();
    FCreateCommand.reset();
}
