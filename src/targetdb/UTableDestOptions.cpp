/*
 * Saves a table destination's schema options, table options and destination-field list to an INI
 * section and reads them back, then prepares the run. Load fills SchemaOptions, TableOptions and
 * the fields. AfterLoad then clears the owned TDBTableStruct, sets its table, mode, key and NUL
 * stripping, fills it from the target, and applies the fields through ApplyFieldsToStruct.
 * PrepareDataWriter, called after that, points either a script writer or a factory-made database
 * writer at that same structure. TableOptions.Schema is copied from SchemaOptions.Schema on
 * construction and on load, so both hold the same schema.
 */
#include "targetdb/UTableDestOptions.h"

#include "targetdb/UDBConvertObjectFactory.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDBTableStruct.h"
#include "targetdb/UDBWriter.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "targetdb/USqlWriter.h"
#include "platform/UStringListUtil.h"
namespace {
// What separates the entries of "DestFields" and the parts of each.
constexpr QStringView kSeparators = u";|";
} // namespace

TTableDestOptions::TTableDestOptions() : FStruct(std::make_unique<TDBTableStruct>())
{
    if (TDBObjectFactory *factory = DBObjectFactory())
        FStruct->SetObjectFactory(factory);
    TableOptions.Schema = SchemaOptions.Schema;
}

TTableDestOptions::~TTableDestOptions() = default;

void TTableDestOptions::Save(const QString &fileName, const QString &section) const
{
    SchemaOptions.Save(fileName, section);
    TableOptions.Save(fileName, section);
    TIniFile(fileName).WriteString(section, QStringLiteral("DestFields"), FieldsText());
}

void TTableDestOptions::Load(const QString &fileName, const QString &section)
{
    SchemaOptions.Load(fileName, section);
    TableOptions.Load(fileName, section);
    // Copied after both loads, so TableOptions carries the schema that SchemaOptions read.
    TableOptions.Schema = SchemaOptions.Schema;
    const TMyIniFile ini(fileName);
    QString fields = ini.ReadString(section, QStringLiteral("DestFields"), QString());
    // Falls back to the "Fields" key only when "DestFields" is missing or empty.
    if (fields.isEmpty())
        fields = ini.ReadString(section, QStringLiteral("Fields"), QString());
    SetFieldsText(fields);
}

bool TTableDestOptions::IsSame(const TDataConvertModel &other) const
{
    // False when other is not a TTableDestOptions; otherwise both option groups and the base
    // comparison must agree.
    auto *o = dynamic_cast<const TTableDestOptions *>(&other);
    return o && SchemaOptions == o->SchemaOptions && TableOptions == o->TableOptions && TDestOptions::IsSame(other);
}

QString TTableDestOptions::FieldsText() const
{
    QStringList entries;
    for (int i = 0; i < FieldCount(); ++i) {
        const QString name = FieldName(i);
        // Four parts per entry. The second part is the column's database type, looked up by name,
        // and SetFieldsText never reads it back.
        QStringList fields{name, FStruct->FieldDBTypes.Value(name), FieldFormat(i), FieldNullIf(i)};
        for (QString &field : fields)
            field = StringListUtil::QuoteField(field, kSeparators);
        entries << fields.join(u';');
    }
    return entries.join(u'|');
}

void TTableDestOptions::SetFieldsText(const QString &text)
{
    // Cleared first, so blank text leaves no fields at all.
    ClearFields();
    if (text.trimmed().isEmpty())
        return;
    // Older files separate the parts of an entry by ",", "#" or "*".
    QChar separator = u';';
    // ";" wins whenever present. Otherwise the first of ",", "#" or "*" found is used; for
    // example, "a#x#b" is read with "#". With none of them, each entry has one part and the parse
    // throws.
    if (!text.contains(u';')) {
        for (QChar c : {QChar(u','), QChar(u'#'), QChar(u'*')})
            if (text.contains(c)) {
                separator = c;
                break;
            }
    }
    // Quoted parts may hold "|" and the chosen separator without being split.
    const QString starts = QStringLiteral("|") + separator;
    for (const QString &entry : StringListUtil::SplitFields(text, u'|', starts)) {
        const QStringList parts = StringListUtil::SplitAndUnquoteFields(entry, separator, starts);
        if (parts.size() < 3)
            throw EInvalidSession(QStringLiteral("TTableDestOptions.LoadFromFile, Parse Fields Error."));
        TDestItemInfo info;
        info.FieldName = parts[0];
        // Three parts read as name, ignored part, NULLIF, with no format. Four or more read as
        // name, ignored type, format, NULLIF; any fifth part is ignored.
        if (parts.size() == 3) {
            info.NullIf = parts[2];
        } else {
            info.Format = parts[2];
            info.NullIf = parts[3];
        }
        AddFieldAsIs(info);
    }
}

void TTableDestOptions::AfterLoad()
{
    TDBTableStruct &s = *FStruct;
    // Cleared before the blank-name check, so a destination with no table name leaves an empty
    // structure.
    s.Clear();
    const QString table = TableOptions.TableName.trimmed();
    if (table.isEmpty())
        return;
    s.SchemaName = SchemaOptions.Schema.trimmed();
    s.TableName = table;
    s.WriteMode = TableOptions.LoadType;
    s.KeyField = TableOptions.UpdateKey;
    s.StripNulChars = TableOptions.StripNulChars;
    // FillStruct runs only after table, mode and key are set. The chosen fields are then laid over
    // what it filled.
    s.FillStruct();
    ApplyFieldsToStruct();
}

void TTableDestOptions::ApplyFieldsToStruct()
{
    // With no fields, the structure's field names, date formats and NULL texts are left as they
    // are.
    if (FieldCount() == 0)
        return;
    TDBTableStruct &s = *FStruct;
    s.SetFieldNames(FieldNames());
    // Cleared so that formats of fields no longer listed do not linger. Empty formats and NULLIF
    // texts are not stored.
    s.DateFormats.Clear();
    s.NullTexts.Clear();
    for (int i = 0; i < FieldCount(); ++i) {
        if (!FieldFormat(i).isEmpty())
            s.DateFormats.SetValue(FieldName(i), FieldFormat(i));
        if (!FieldNullIf(i).isEmpty())
            s.NullTexts.SetValue(FieldName(i), FieldNullIf(i));
    }
}

void TTableDestOptions::PrepareDataWriter()
{
    // A non-empty SQL file name takes precedence over the database. The script writer is made once
    // and reconfigured with file, encoding and structure on every call.
    if (!TableOptions.SaveToSqlFile.isEmpty()) {
        if (!FSqlWriter)
            FSqlWriter = std::make_unique<TSqlWriter>();
        FSqlWriter->SetFileName(TableOptions.SaveToSqlFile);
        FSqlWriter->SetEncoding(TableOptions.SqlToSqlEncoding);
        FSqlWriter->SetTableStruct(FStruct.get());
        SetDataWriter(FSqlWriter.get());
        return;
    }
    // The database writer is made once from the factory and reused; without a factory this throws.
    if (!FDBWriter) {
        TDBConvertObjectFactory *factory = DBConvertObjectFactory();
        if (!factory)
            throw Exception(QStringLiteral("TTableDestOptions.PrepareDataWriter: no target database"));
        FDBWriter = factory->NewDBWriter();
    }
    // The factory hands back a TDataWriter; anything other than a TDBWriter is rejected, naming
    // its real class.
    auto *writer = dynamic_cast<TDBWriter *>(FDBWriter.get());
    if (!writer)
        throw Exception(QStringLiteral("Cast Error: TObject to TDBWriter, Real type: ") + FDBWriter->ClassName());
    writer->SetTableStruct(FStruct.get());
    SetDataWriter(FDBWriter.get());
}

// The "Struct Only" load type creates structure but converts no data.
bool TTableDestOptions::CanConvert() const { return TableOptions.LoadType != QLatin1String("Struct Only"); }

QString TTableDestOptions::GetDestText() const
{
    QString title;
    if (TDBObjectFactory *factory = DBObjectFactory())
        title = factory->GetDictionary().GetConnectionTitle();
    const QString schema = SchemaOptions.Schema.trimmed();
    // For title "X", schema "dbo" and table " Orders " this gives "DB: X, Table: dbo.Orders". With
    // a blank schema it gives "DB: X, Table: Orders". The title is empty without a factory.
    return QStringLiteral("DB: ") + title + QStringLiteral(", Table: ") + (schema.isEmpty() ? QString() : schema + u'.') +
           TableOptions.TableName.trimmed();
}

QString TTableDestOptions::GetDestItemName() const { return TableOptions.TableName.trimmed(); }

bool TTableDestOptions::IsDateField(const QString &fieldName) const { return FStruct->IsDateTimeField(fieldName); }

void TTableDestOptions::AddAllTableFields()
{
    ClearFields();
    for (const QString &name : FStruct->AllFieldNames.Names()) {
        TDestItemInfo info;
        info.FieldName = name;
        // Every column gets "auto detect", whatever its type.
        info.Format = QStringLiteral("auto detect");
        AddField(info);
    }
}

QString TTableDestOptions::GetDescription() const
{
    QString text = TDestOptions::GetDescription();
    // Both lists are joined with CRLF and appended below the base description.
    text += QStringLiteral("\r\nDest Selected Field Types:\r\n") + FStruct->GetFieldTypeNames().join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\nDest All Field DB Type:\r\n") + FStruct->FieldDBTypes.Lines().join(QStringLiteral("\r\n"));
    return text;
}
