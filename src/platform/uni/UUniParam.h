#pragma once

#include "platform/UFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// How a parameter value is held and how the providers send it.
enum class TParamValueKind {
    Null,
    Text,     // a string
    Integer,  // 64-bit integer (also booleans, as 0 and 1)
    Float,    // double
    Decimal,  // exact number written as text with "." as decimal point
    Date,     // date part of DateTime only
    Time,     // time part of DateTime only
    DateTime, // date and time to the second
    TimeStamp, // date and time with fractions of a second
    LongText, // long text for CLOB/text columns
    Binary,   // bytes for BLOB/bytea/RAW columns
};

// One named input parameter of a query. Setting a value also sets the
// parameter's data-access type; a provider reads Kind() and the matching
// accessor. Values are kept in members that are reused from row to row.
class TUniParam
{
public:
    explicit TUniParam(QString name) : FName(std::move(name)) {}

    const QString &Name() const noexcept { return FName; }
    TFieldType DataType() const noexcept { return FDataType; }
    TParamValueKind Kind() const noexcept { return FKind; }
    bool IsNull() const noexcept { return FKind == TParamValueKind::Null; }

    // Whether the value goes to a national-character column (NCHAR,
    // NVARCHAR2, NCLOB): Oracle then takes it in the national character set,
    // which holds every character whatever the database character set. A
    // property of the parameter: it stays when values change.
    bool National() const noexcept { return FNational; }
    void SetNational(bool national) noexcept { FNational = national; }

    // Makes the value NULL; the data type stays unless a type is given.
    void Clear() noexcept { FKind = TParamValueKind::Null; }
    void SetNull(TFieldType type) noexcept;

    void SetString(const QString &value) { SetText(value, ftString); }
    void SetWideString(const QString &value) { SetText(value, ftWideString); }
    void SetInteger(qint32 value) { SetInt(value, ftInteger); }
    void SetLargeInt(qint64 value) { SetInt(value, ftLargeint); }
    void SetBoolean(bool value) { SetInt(value ? 1 : 0, ftBoolean); }
    void SetFloat(double value);
    // An exact number as text ("-12.50"); the text must use "." as decimal point.
    void SetDecimal(const QString &value);
    void SetDate(const QDate &value);
    void SetTime(const QTime &value);
    void SetDateTime(const QDateTime &value);
    void SetTimeStamp(const QDateTime &value);
    // Long text; type is ftMemo, ftWideMemo, ftFmtMemo or ftOraClob.
    void SetMemo(const QString &value, TFieldType type = ftMemo);
    // Bytes; type is ftBlob, ftOraBlob, ftBytes, ftVarBytes or ftGraphic.
    void SetBlob(const QByteArray &value, TFieldType type = ftBlob);

    // The value, by kind: Text, Decimal and LongText read Text(); Integer
    // reads Int(); Float reads Float(); the date kinds read DateTime();
    // Binary reads Bytes().
    const QString &Text() const noexcept { return FText; }
    qint64 Int() const noexcept { return FInt; }
    double Float() const noexcept { return FFloat; }
    const QDateTime &DateTime() const noexcept { return FDateTime; }
    const QByteArray &Bytes() const noexcept { return FBytes; }

    // For the date kinds: the value as "yyyy-mm-dd", "hh:mi:ss",
    // "yyyy-mm-dd hh:mi:ss" or, for timestamps, "yyyy-mm-dd hh:mi:ss.fff"
    // followed by " +hh:mm" when the value carries an offset. fullDateTime
    // writes date and time for dates and times too. Reuses out's memory.
    void WriteDateText(QByteArray &out, bool fullDateTime) const;

    // The value as text for logs and messages ("NULL" for null; bytes as hex).
    QString DisplayText() const;

private:
    void SetText(const QString &value, TFieldType type);
    void SetInt(qint64 value, TFieldType type);
    void SetDateKind(const QDateTime &value, TParamValueKind kind, TFieldType type);

    QString FName;
    TFieldType FDataType = ftUnknown;
    TParamValueKind FKind = TParamValueKind::Null;
    bool FNational = false;
    QString FText;
    qint64 FInt = 0;
    double FFloat = 0;
    QDateTime FDateTime;
    QByteArray FBytes;
};
