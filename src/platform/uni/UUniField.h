#pragma once

#include "platform/UFieldType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// What a provider tells about one result column.
struct TUniColumnInfo
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;         // characters for text, bytes for binary; 0 when unbounded
    int Precision = 0;    // numbers only; 0 when not declared
    int Scale = 0;
    QString DatabaseType; // the database's own type name, e.g. "VARCHAR2" or "int4"
};

// A column value of the current row as the provider holds it: UTF-8 text,
// or the bytes themselves for binary columns. Valid until the next fetch.
struct TUniRawValue
{
    bool IsNull = true;
    QByteArrayView Bytes;
};

// One column of an open query, positioned on the query's current row.
// Values are read from the provider's buffers on demand; nothing is copied
// per row unless asked for.
class TUniField
{
public:
    explicit TUniField(TUniColumnInfo info) : FInfo(std::move(info)) {}

    const TUniColumnInfo &Info() const noexcept { return FInfo; }
    const QString &Name() const noexcept { return FInfo.Name; }
    TFieldType DataType() const noexcept { return FInfo.DataType; }
    int Size() const noexcept { return FInfo.Size; }

    bool IsNull() const noexcept { return FValue.IsNull; }
    // Text of the value: as the database writes it for text, numbers and
    // dates ("2024-03-01 10:20:30"), "True"/"False" for booleans, upper-case
    // hexadecimal for binary columns, empty for NULL.
    QString AsString() const;
    qint32 AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // Dates, times and timestamps; an offset in the text gives a date-time
    // with that offset. A time alone lies on 1899-12-30.
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // The query hands each fetched row's value to its fields.
    void SetValue(TUniRawValue value) noexcept { FValue = value; }

private:
    [[noreturn]] void ThrowConvertError(const char *what) const;

    TUniColumnInfo FInfo;
    TUniRawValue FValue;
};

// True for the types whose values are bytes rather than text.
bool IsBinaryFieldType(TFieldType type);
