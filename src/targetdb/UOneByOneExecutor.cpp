#include "targetdb/UOneByOneExecutor.h"

#include "parsing/UConvertError.h"
#include "parsing/UValueRules.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/USqlCreator.h"

#include <limits>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// A specific option read as a boolean: "true" in any case or a non-zero
// number; false when absent.
bool OptionIsTrue(const QString &text)
{
    bool value = false;
    return ReadBooleanText(text, value) && value;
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
    if (IsIntegerType(type)) // whole numbers: exact as 64-bit integers, not as floats
        return TBindKind::Integer;
    switch (type) {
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
    FPending = 0;
    FUnmatched = 0;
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
        FParams[std::size_t(i)]->SetNational(Creator().IsNationalField(i));
        FFieldTypes[std::size_t(i)] = Creator().FieldType(i);
        FBindKinds[std::size_t(i)] = BindKindOf(Creator().FieldType(i));
    }
}

void TOneByOneExecutor::EndWrite()
{
    TUniQuery &query = Query();
    TUniConnection &connection = *query.Connection();
    FDateLog.clear();
    if (FUseTransactions && connection.InTransaction()) {
        try {
            connection.Commit();
        } catch (const std::exception &e) {
            FPending = 0;
            query.Unprepare();
            RaiseWrapped(e, QStringLiteral("COMMIT") + kCrLf + ExceptionMessage(e));
        }
    }
    FPending = 0;
    query.Unprepare();
}

void TOneByOneExecutor::Commit()
{
    if (FUseTransactions)
        CommitAndContinue();
}

void TOneByOneExecutor::CommitAndContinue()
{
    TUniConnection &connection = *Query().Connection();
    try {
        connection.Commit();
    } catch (const std::exception &e) {
        FPending = 0;
        if (!IsConnectionLost(e)) {
            // The database ended the transaction (a deferred constraint, say);
            // the rows after it need one of their own.
            try {
                if (connection.InTransaction())
                    connection.Rollback();
            } catch (const std::exception &) {
                // The commit's error is the one to report.
            }
            connection.StartTransaction();
        }
        RaiseWrapped(e, QStringLiteral("COMMIT") + kCrLf + ExceptionMessage(e));
    }
    FPending = 0;
    connection.StartTransaction();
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
        RaiseWrapped(e, QStringLiteral("TOneByOneExecutor.SetValue ") + Fields().value(fieldIndex) + kCrLf +
                            ExceptionMessage(e));
    }
}

void TOneByOneExecutor::SetParamNull(int rowIndex, int fieldIndex)
{
    if (fieldIndex < 0 || std::size_t(fieldIndex) >= FParams.size())
        throw Exception(QStringLiteral("TOneByOneExecutor.SetValue field index %1 is out of range.").arg(fieldIndex));
    FParams[std::size_t(fieldIndex)]->SetNull(FFieldTypes[std::size_t(fieldIndex)]);
}

void TOneByOneExecutor::BindValue(int rowIndex, int field, TUniParam &param, const QString &value)
{
    const TFieldType type = FFieldTypes[std::size_t(field)];
    // Only a real NULL (SetParamNull) and the field's NULLIF text are NULL
    // for every type; a text "null" stays a text.
    if (Creator().IsNullText(field, value)) {
        param.SetNull(type);
        return;
    }
    const QString &text = Creator().TextForTarget(value, FNulScratch);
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

void TOneByOneExecutor::BindInteger(int field, TUniParam &param, TFieldType type, const QString &text)
{
    QString number;
    if (!Creator().ReadNumber(field, text, number)) {
        param.SetNull(type);
        return;
    }
    // Whole numbers in any notation ("1E5" is 100000) go in exactly.
    qint64 value = 0;
    if (ReadIntegerText(number, value)) {
        if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
            param.SetInteger(qint32(value));
        else
            param.SetLargeInt(value);
        return;
    }
    if (!IsPlainNumberText(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // Beyond 64 bits, or with a fraction: the exact text, which the
    // database rounds or refuses as its column says.
    param.SetDecimal(number);
}

void TOneByOneExecutor::BindDecimal(int field, TUniParam &param, TFieldType type, const QString &text)
{
    QString number;
    if (!Creator().ReadNumber(field, text, number)) {
        param.SetNull(type);
        return;
    }
    double special = 0;
    if (ReadNonFiniteText(number, special)) {
        // A double column takes it; a decimal column refuses it itself.
        param.SetFloat(special);
        return;
    }
    if (!IsPlainNumberText(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // Exact: a double would round a numeric(20,2) value.
    param.SetDecimal(number);
}

void TOneByOneExecutor::BindBoolean(TUniParam &param, TFieldType type, const QString &text)
{
    if (IsMissingValueText(text)) {
        param.SetNull(type);
        return;
    }
    bool flag = false;
    // Unreadable text would otherwise be written as false: a wrong value
    // rather than a bad row.
    if (!ReadBooleanText(text, flag))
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
    if (query.RowsAffected() == 0)
        ++FUnmatched;
    if (!FUseTransactions)
        return;
    // Counted in rows kept by the transaction rather than by row index: a
    // failed row or a failed commit does not shift the next commit.
    ++FPending;
    if (FCommitCount > 0 && FPending >= FCommitCount)
        CommitAndContinue();
}

void TOneByOneExecutor::RaiseWithSql(const std::exception &e) const
{
    RaiseWrapped(e, Query().SQL() + kCrLf + ExceptionMessage(e));
}
