/*
 * Finds names without regard to case and settles a table structure's date formats, number fields
 * and field types from source sample rows. Each inference walks one sample column, column i being
 * the i-th name of FieldNames, after checking it against the first row's width. Long text and
 * dates are tried before numbers, dates through the parser of the structure's kind, and a missing
 * sample never decides anything. The parser starts as the plain one and changes only through
 * SetDBType, which Clear leaves alone.
 */
#include "targetdb/UTableStruct.h"
#include "targetdb/UDBKinds.h"

#include "targetdb/UDBHelper.h"
#include "targetdb/UDBLogonOption.h"
#include "platform/UExceptions.h"
#include "parsing/UOracleDateFormatParser.h"
#include "parsing/UPostgresDateFormatParser.h"

#include <QLocale>
#include <cmath>

void TNameList::Clear()
{
    FNames.clear();
    FIndex.clear();
}

void TNameList::Assign(const QStringList &names)
{
    Clear();
    FNames.reserve(names.size());
    for (const QString &name : names)
        Append(name);
}

void TNameList::Append(const QString &name)
{
    // Case folding makes "ID" and "id" one key. Only the first place of a repeated name enters the
    // index, so for ["Id","ID"] IndexOf("id") is 0 while Count is 2.
    const QString key = name.toCaseFolded();
    if (!FIndex.contains(key))
        FIndex.insert(key, int(FNames.size()));
    FNames.append(name);
}

int TNameList::IndexOf(const QString &name) const
{
    return FIndex.value(name.toCaseFolded(), -1);
}

namespace
{

// Empty, "N/A", or a missing value as a MongoDB source writes it: says
// nothing about the column's type.
bool IsMissingSample(const QString &text)
{
    // Comparisons ignore case, so "NULL" and "n/a" count as missing too.
    return text.isEmpty() || text.compare(u"N/A", Qt::CaseInsensitive) == 0 ||
           text.compare(u"null", Qt::CaseInsensitive) == 0 || text.compare(u"(null)", Qt::CaseInsensitive) == 0;
}

QLocale WithoutGroupSeparators(QLocale locale)
{
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

bool ReadsAsDouble(const QLocale &locale, const QString &text)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // A text that parses to infinity or NaN is not taken as a number.
    return ok && std::isfinite(value);
}

// Numbers stored in documents reach us written with a point whatever the
// user's locale, so the point is accepted besides the locale's own mark.
bool ReadsAsFloat(const QString &text)
{
    static const QLocale c = WithoutGroupSeparators(QLocale::c());
    static const QLocale system = WithoutGroupSeparators(QLocale::system());
    // Example: "1,5" fails in the C locale but reads as 1.5 where the system locale writes a
    // comma.
    if (ReadsAsDouble(c, text) || ReadsAsDouble(system, text))
        return true;
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

bool ReadsAsInt32(const QString &text)
{
    bool ok = false;
    // toInt reads base 10 within 32 bits, so "3000000000" is not an integer but is still a float.
    text.toInt(&ok);
    return ok;
}

bool ReadsAsPlainNumber(const QString &text)
{
    static const QLocale c = WithoutGroupSeparators(QLocale::c());
    return ReadsAsDouble(c, text);
}

// Raises when a field's sample column lies beyond the first sample row.
void CheckSampleColumn(const char *operation, const QString &field, int column, const TSampleRows &rows)
{
    // Only the first row's width is checked, and first() needs a row, so callers return on empty
    // rows before this. A shorter later row gives an empty value through QStringList::value, which
    // counts as missing. Example: with 3 columns in row one, column 3 raises and column 2 passes.
    const qsizetype count = rows.first().size();
    if (column <= count - 1)
        return;
    throw Exception(QStringLiteral("TTableStruct.%1, FieldName: %2 FieldIndex: %3 >  Source Column Count: %4 - 1")
                        .arg(QLatin1StringView(operation), field)
                        .arg(column)
                        .arg(count));
}

std::unique_ptr<TDateFormatParser> DateParserOfKind(const QString &kind)
{
    if (kind.isEmpty())
        return std::make_unique<TDateFormatParser>();
    if (const auto known = ParseDBKind(kind)) {
        switch (*known) {
        case TDBKind::Oracle:
            return std::make_unique<TOracleDateFormatParser>();
        case TDBKind::Postgres:
            return std::make_unique<TPostgresDateFormatParser>();
        }
    }
    // Reached for text that ParseDBKind rejects, and for a known kind with no case above.
    throw Exception(QStringLiteral("Can not find class type: ") +
                    KindClassName(kind, QStringLiteral("DateFormatParser")));
}

} // namespace

TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear()
{
    SchemaName.clear();
    TableName.clear();
    WriteMode = QStringLiteral("Replace");
    StripNulChars = false;
    KeyField.clear();
    FieldNames.Clear();
    AllFieldNames.Clear();
    FieldDBTypes.Clear();
    FieldTypes.Clear();
    DateFormats.Clear();
    NullTexts.Clear();
    NumberFields.Clear();
}

void TTableStruct::SetDBType(const QString &kind)
{
    // An unchanged kind keeps the same parser object. A change destroys the old one, so references
    // taken from DateParser must not outlive it.
    if (kind == FDBType)
        return;
    FDateParser = DateParserOfKind(kind); // raises before anything changes
    FDBType = kind;
}

QStringList TTableStruct::GetFieldTypeNames() const
{
    QStringList lines;
    lines.reserve(FieldNames.Count());
    for (const QString &name : FieldNames)
        lines << name + u'=' + FieldTypeName(FieldType(name));
    return lines;
}

bool TTableStruct::IsDateTimeField(const QString &name) const
{
    return IsDateTimeType(FieldType(name));
}

bool TTableStruct::HasAutoDetectFormats() const
{
    for (int i = 0; i < DateFormats.Count(); ++i)
        if (DateFormats.ValueAt(i).compare(DateFormatChoice::AutoDetect, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTableStruct::ReadSourceSample(const TSampleRows &rows)
{
    if (rows.isEmpty() || DateFormats.IsEmpty())
        return;
    for (int i = 0; i < DateFormats.Count(); ++i) {
        if (DateFormats.ValueAt(i).compare(DateFormatChoice::AutoDetect, Qt::CaseInsensitive) != 0)
            continue;
        const QString field = DateFormats.NameAt(i);
        const int column = FieldNames.IndexOf(field);
        if (column < 0)
            continue; // a format for a field that is not written
        CheckSampleColumn("ReadSourceSample", field, column, rows);
        // SetValue finds the existing name and replaces the value in place, so Count and the
        // loop's positions do not change while it runs.
        DateFormats.SetValue(field, FDateParser->DetectColumnFormat(rows, column));
    }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows &rows)
{
    DateFormats.Clear();
    NumberFields.Clear();
    if (rows.isEmpty())
        return;
    for (int column = 0; column < FieldNames.Count(); ++column) {
        const QString &field = FieldNames.At(column);
        CheckSampleColumn("ReadSourceSampleForToFile", field, column, rows);
        const QString format = UsableDateFormat(rows, column);
        if (!format.isEmpty()) {
            DateFormats.SetValue(field, format);
            continue;
        }
        bool anyValue = false;
        bool allNumbers = true;
        for (const QStringList &row : rows) {
            const QString text = row.value(column);
            if (IsMissingSample(text))
                continue;
            anyValue = true;
            // One non-number ends the scan. "1.5", "N/A", "2" makes a number field; "1.5", "x"
            // does not; a column of only "N/A" has no value and is left out.
            if (!ReadsAsPlainNumber(text)) {
                allNumbers = false;
                break;
            }
        }
        if (anyValue && allNumbers)
            NumberFields.Append(field);
    }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows &rows)
{
    FieldTypes.Clear();
    for (const QString &field : FieldNames)
        FieldTypes.SetValue(field, ftString);
    if (rows.isEmpty())
        return;
    for (int column = 0; column < FieldNames.Count(); ++column) {
        const QString &field = FieldNames.At(column);
        CheckSampleColumn("ReadSourceSampleForFieldTypes", field, column, rows);
        FieldTypes.SetValue(field, InferFieldType(rows, column));
    }
}

TFieldType TTableStruct::InferFieldType(const TSampleRows &rows, int column)
{
    // The length test runs before the date test and over every row, missing samples included. One
    // value of 256 characters or more makes the column ftMemo.
    for (const QStringList &row : rows)
        if (row.value(column).size() >= 256)
            return ftMemo;

    const QString format = UsableDateFormat(rows, column);
    if (!format.isEmpty())
        return format.contains(u"ff", Qt::CaseInsensitive) ? ftTimeStamp : ftDateTime;

    // A missing sample says nothing; a column of only those stays text.
    bool anyValue = false;
    bool allIntegers = true;
    bool allFloats = true;
    for (const QStringList &row : rows) {
        const QString text = row.value(column);
        if (IsMissingSample(text))
            continue;
        anyValue = true;
        allIntegers = allIntegers && ReadsAsInt32(text);
        // Both flags are kept while scanning. "12", "3000000000" clears allIntegers but not
        // allFloats, giving ftFloat; "12", "abc" gives ftString.
        allFloats = allFloats && ReadsAsFloat(text);
    }
    if (!anyValue)
        return ftString;
    if (allIntegers)
        return ftInteger;
    return allFloats ? ftFloat : ftString;
}

QString TTableStruct::UsableDateFormat(const TSampleRows &rows, int column)
{
    const QString format = FDateParser->DetectColumnRawFormat(rows, column);
    // The first two markers are compared in any case; "yyyymm" and "yymmdd" match only as written,
    // in lowercase.
    if (format.compare(u"CANNOT DETECT", Qt::CaseInsensitive) == 0 || format.contains(u"EXCEL", Qt::CaseInsensitive) ||
        format == u"yyyymm" || format == u"yymmdd")
        return QString();
    return FDateParser->ToTargetFormat(format);
}
