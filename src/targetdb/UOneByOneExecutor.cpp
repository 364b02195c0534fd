#include "targetdb/UOneByOneExecutor.h"

#include "targetdb/USqlCreator.h"

#include "parsing/UConvertError.h"
#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "targetdb/USqlCreator.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <limits>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Only the first rows keep their date values for the error log: a wrong
// date format shows in them, and later rows need not pay for the text.
constexpr int kDateLogRows = 20;

bool IsOneOfWords(QStringView text, std::initializer_list<QStringView> words)
{
    for (QStringView word : words)
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The words the SQL-file writer turns into NULL in a number field; the
// database writer reads them alike, so both targets get the same row.
bool IsNullNumberText(QStringView text)
{
    return IsOneOfWords(text, {u"", u"-", u"--", u"N/A", u"null", u"na", u"nan"});
}

// The text between the first "(" and the next ")" (or the end).
QStringView InnerOfParentheses(QStringView text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')', open + 1);
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

bool IsPlainNumber(QStringView text) { return IsSqlNumberText(text); }

// true/false and their short forms, or a number (non-zero is true).
bool ReadBoolean(QStringView text, bool &value)
{
    if (IsOneOfWords(text, {u"true", u"t", u"yes", u"y", u"on"})) {
        value = true;
        return true;
    }
    if (IsOneOfWords(text, {u"false", u"f", u"no", u"n", u"off"})) {
        value = false;
        return true;
    }
    if (!IsPlainNumber(text))
        return false;
    value = text.toDouble() != 0;
    return true;
}

// A specific option read as a boolean: "true" in any case or a non-zero
// number; false when absent.
bool OptionIsTrue(const QString &text)
{
    bool value = false;
    return ReadBoolean(QStringView(text).trimmed(), value) && value;
}

} // namespace

TOneByOneExecutor::TOneByOneExecutor(TSqlCreator &creator, QStringList fields)
    : TDBWriteExecutor(creator, std::move(fields))
{
}

TOneByOneExecutor::~TOneByOneExecutor() = default;

void TOneByOneExecutor::SetQuery(TUniQuery *query)
{
    TDBWriteExecutor::SetQuery(query);
    FHelper.reset();
    if (query && query->Connection())
        FHelper = CreateDBHelper(query->Connection()->ProviderName());
}

const TDBHelper &TOneByOneExecutor::Helper() const
{
    if (!FHelper)
        throw Exception(QStringLiteral("TOneByOneExecutor: Query has no connection."));
    return *FHelper;
}

TOneByOneExecutor::TBindKind TOneByOneExecutor::BindKindOf(TFieldType type)
{
    if (IsLobType(type))
        return TBindKind::Lob;
    if (IsDateTimeType(type))
        return TBindKind::Date;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftLargeint: // whole numbers: exact as 64-bit integers, not as floats
        return TBindKind::Integer;
    case ftBoolean:
        return TBindKind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return TBindKind::Decimal;
    default:
        return TBindKind::Text;
    }
}

void TOneByOneExecutor::BeginWrite()
{
    FDateLog.clear();
    TUniQuery &query = Query();
    TUniConnection &connection = *query.Connection();
    FProviderName = connection.ProviderName().toLower();
    FCommitCount = Helper().GetCommitCount();
    FUseTransactions = Helper().UseTransactions();
    FUseUnicode = OptionIsTrue(connection.SpecificOption(QStringLiteral("UseUnicode")));

    // Leftovers of an earlier write that did not finish.
    if (FUseTransactions && connection.InTransaction())
        connection.Rollback();
    query.Unprepare();

    query.SetSQL(Creator().GetWriteSql());
    try {
        if (!Creator().HasLobFields() || FPrepareWithLobs)
            query.Prepare();
        FindParams();
    } catch (const std::exception &e) {
        RaiseWithSql(e);
    }
    // Opened last, so that a statement that cannot be prepared leaves no
    // transaction behind.
    if (FUseTransactions)
        connection.StartTransaction();
}

void TOneByOneExecutor::FindParams()
{
    TUniQuery &query = Query();
    const int count = Creator().FieldCount();
    FParams.assign(std::size_t(count), nullptr);
    FFieldTypes.assign(std::size_t(count), ftUnknown);
    FBindKinds.assign(std::size_t(count), TBindKind::Text);
    for (int i = 0; i < count; ++i) {
        FParams[std::size_t(i)] = &query.ParamByName(Creator().ParamName(i));
        FFieldTypes[std::size_t(i)] = Creator().FieldType(i);
        FBindKinds[std::size_t(i)] = BindKindOf(Creator().FieldType(i));
    }
}

void TOneByOneExecutor::EndWrite()
{
    TUniQuery &query = Query();
    TUniConnection &connection = *query.Connection();
    if (FUseTransactions && connection.InTransaction())
        connection.Commit();
    query.Unprepare();
    FDateLog.clear();
}

void TOneByOneExecutor::NewRow()
{
    // A row abandoned after a failed value leaves its dates behind.
    FDateLog.resize(0);
}

void TOneByOneExecutor::SetParamValue(int rowIndex, int fieldIndex, const QString &text)
{
    try {
        if (fieldIndex < 0 || std::size_t(fieldIndex) >= FParams.size())
            throw Exception(QStringLiteral("field index %1 is out of range.").arg(fieldIndex));
        BindValue(rowIndex, fieldIndex, *FParams[std::size_t(fieldIndex)], text);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TOneByOneExecutor.SetValue ") + Fields().value(fieldIndex) + kCrLf +
                        ExceptionMessage(e));
    }
}

void TOneByOneExecutor::BindValue(int rowIndex, int field, TUniParam &param, const QString &text)
{
    const TFieldType type = FFieldTypes[std::size_t(field)];
    if (IsNullWord(text) || Creator().IsNullText(field, text)) {
        param.SetNull(type);
        return;
    }
    switch (FBindKinds[std::size_t(field)]) {
    case TBindKind::Lob:
        BindLob(param, type, text);
        return;
    case TBindKind::Integer:
        BindInteger(field, param, type, text);
        return;
    case TBindKind::Boolean:
        BindBoolean(param, type, text);
        return;
    case TBindKind::Decimal:
        BindDecimal(field, param, type, text);
        return;
    case TBindKind::Date:
        BindDate(rowIndex, field, param, type, text);
        return;
    case TBindKind::Text:
        if (FUseUnicode)
            param.SetWideString(text);
        else
            param.SetString(text);
        return;
    }
}

void TOneByOneExecutor::BindLob(TUniParam &param, TFieldType type, const QString &text)
{
    if (IsTextLobType(type)) {
        // With UseUnicode an Oracle CLOB takes its text as UTF-16 (NCLOB-wide).
        param.SetMemo(text, FUseUnicode && type == ftOraClob ? ftWideMemo : type);
    } else if (type == ftVarBytes) {
        param.SetString(text);
    } else {
        // The value arrives as text; its bytes are those of the text in the
        // system's encoding, which is UTF-8 here.
        param.SetBlob(text.toUtf8(), type);
    }
}

bool TOneByOneExecutor::ReadNumber(int field, const QString &text, QString &number)
{
    QStringView value = QStringView(text).trimmed();
    // Accounting negatives such as (1,234.50) and shell wrappers such as
    // NumberInt(7) are read without their parentheses.
    if (value.contains(u'('))
        value = InnerOfParentheses(value).trimmed();
    if (IsNullNumberText(value))
        return false;
    const QString *source = &text;
    if (value.size() != text.size()) {
        FScratch.resize(0);
        FScratch.append(value);
        source = &FScratch;
    }
    // Plain form with "." whatever the user's locale: the parameter goes to
    // the database as exact text, which no locale can misread.
    number = Creator().ParseNumber(field, *source, TNumberTextMode::SQL);
    return true;
}

void TOneByOneExecutor::BindInteger(int field, TUniParam &param, TFieldType type, const QString &text)
{
    QString number;
    if (!ReadNumber(field, text, number)) {
        param.SetNull(type);
        return;
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    if (ok) {
        if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
            param.SetInteger(qint32(value));
        else
            param.SetLargeInt(value);
        return;
    }
    if (!IsPlainNumber(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // Beyond 64 bits, or with a fraction: the exact text, which the
    // database rounds or refuses as its column says.
    param.SetDecimal(number);
}

void TOneByOneExecutor::BindDecimal(int field, TUniParam &param, TFieldType type, const QString &text)
{
    QString number;
    if (!ReadNumber(field, text, number)) {
        param.SetNull(type);
        return;
    }
    if (!IsPlainNumber(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // Exact: a double would round a numeric(20,2) value.
    param.SetDecimal(number);
}

void TOneByOneExecutor::BindBoolean(TUniParam &param, TFieldType type, const QString &text)
{
    const QStringView value = QStringView(text).trimmed();
    if (value.isEmpty() || value.compare(u"N/A", Qt::CaseInsensitive) == 0) {
        param.SetNull(type);
        return;
    }
    bool flag = false;
    // Unreadable text would otherwise be written as false: a wrong value
    // rather than a bad row.
    if (!ReadBoolean(value, flag))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    param.SetBoolean(flag);
}

void TOneByOneExecutor::BindDate(int rowIndex, int field, TUniParam &param, TFieldType type, const QString &text)
{
    const QString value = text.trimmed();
    if (rowIndex <= kDateLogRows)
        FDateLog += Fields().value(field) + QStringLiteral("=>\"") + value + QStringLiteral("\"    ");
    if (TSqlCreator::IsEmptyDateText(value)) {
        param.SetNull(type);
        return;
    }
    // The text the statement's to_date/to_timestamp reads with the
    // field's mask.
    param.SetString(Creator().FormatDateValue(field, value));
}

void TOneByOneExecutor::ExecuteRow(int rowIndex)
{
    FRowIndex = rowIndex;
    TUniQuery &query = Query();
    try {
        query.Execute();
    } catch (const std::exception &e) {
        if (rowIndex <= kDateLogRows && !FDateLog.isEmpty()) {
            GetLogger().Error(QStringLiteral("In TUniDBWriter.Write, All Date: ") + FDateLog);
            FDateLog.resize(0);
        }
        RaiseWithSql(e);
    }
    FDateLog.resize(0);
    if (FUseTransactions && FCommitCount > 0 && (rowIndex + 1) % FCommitCount == 0) {
        TUniConnection &connection = *query.Connection();
        connection.Commit();
        connection.StartTransaction();
    }
}

void TOneByOneExecutor::RaiseWithSql(const std::exception &e) const
{
    throw Exception(Query().SQL() + kCrLf + ExceptionMessage(e));
}
