/*
 * Converts the text form of a fetched value, held in FValue.Bytes, into the typed results of
 * TUniField's accessors. Null values give zero, false, an empty string or an invalid date. Text
 * that does not parse raises through ThrowConvertError, whose message shows the value through
 * AsString. Dates and times go through ParseDateTime, which combines ReadTime, ReadOffset and
 * ReadNumber over a fixed layout.
 */
#include "platform/uni/UUniField.h"

#include "platform/UExceptions.h"

#include <limits>

namespace {

// Reads "d" decimal digits at pos; -1 when they are not all digits.
int ReadNumber(QByteArrayView text, qsizetype pos, int digits)
{
    // Fails when fewer than digits characters remain, so callers can index inside the checked
    // range afterwards.
    if (pos + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Parses "HH:MM:SS[.fraction]" at pos; advances pos.
bool ReadTime(QByteArrayView text, qsizetype &pos, QTime &time)
{
    const int hour = ReadNumber(text, pos, 2);
    const int minute = ReadNumber(text, pos + 3, 2);
    const int second = ReadNumber(text, pos + 6, 2);
    // The separators are read only after all three numbers were found, which keeps pos+2 and pos+5
    // within the text.
    if (hour < 0 || minute < 0 || second < 0 || text[pos + 2] != ':' || text[pos + 5] != ':')
        return false;
    pos += 8;
    int msec = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // Fraction digits weigh 100, 10 and 1 ms, and later digits add nothing: ".5" gives 500 ms
        // and ".123456" gives 123 ms.
        int scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            msec += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    time = QTime(hour, minute, second, msec);
    return time.isValid();
}

// Parses an offset such as "+01:00", "-0530" or "+00"; advances pos.
bool ReadOffset(QByteArrayView text, qsizetype &pos, int &seconds)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
        return false;
    const int sign = text[pos] == '-' ? -1 : 1;
    const int hours = ReadNumber(text, pos + 1, 2);
    if (hours < 0)
        return false;
    pos += 3;
    int minutes = 0;
    if (pos < text.size() && text[pos] == ':')
        ++pos;
    // Anything after the hours is read as two minute digits. "+05:30" and "+0530" give 19800
    // seconds, and "+05" alone gives 18000.
    if (pos < text.size()) {
        minutes = ReadNumber(text, pos, 2);
        if (minutes < 0)
            return false;
        pos += 2;
    }
    seconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

bool ParseDateTime(QByteArrayView text, QDateTime &result)
{
    qsizetype pos = 0;
    // A time without a date lands on 1899-12-30.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    const bool hasDate = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    if (hasDate) {
        date = QDate(ReadNumber(text, 0, 4), ReadNumber(text, 5, 2), ReadNumber(text, 8, 2));
        if (!date.isValid())
            return false;
        pos = 10;
        // A date may stand alone or be followed by a time after a space or "T".
        if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
            ++pos;
            if (!ReadTime(text, pos, time))
                return false;
        }
    } else if (!ReadTime(text, pos, time)) {
        return false;
    }
    int offset = 0;
    // The offset is optional. A failed read leaves characters behind, which the end check below
    // rejects.
    const bool hasOffset = ReadOffset(text, pos, offset);
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    // Any trailing text other than spaces makes the whole value invalid.
    if (pos != text.size())
        return false;
    // Without an offset the value is in local time.
    result = hasOffset ? QDateTime(date, time, Qt::OffsetFromUTC, offset) : QDateTime(date, time);
    return true;
}

} // namespace

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob: return true;
    default: return false;
    }
}

void TUniField::ThrowConvertError(const char *what) const
{
    throw Exception(QStringLiteral("Field '%1': the value '%2' is not a valid %3")
                        .arg(FInfo.Name, AsString(), QLatin1String(what)));
}

QString TUniField::AsString() const
{
    if (FValue.IsNull)
        return QString();
    if (IsBinaryFieldType(FInfo.DataType))
        return QString::fromLatin1(FValue.Bytes.toByteArray().toHex().toUpper());
    if (FInfo.DataType == ftBoolean)
        return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromUtf8(FValue.Bytes);
}

qint64 TUniField::AsLargeInt() const
{
    if (FValue.IsNull)
        return 0;
    bool ok = false;
    // Surrounding white space is allowed, but a decimal point or other text fails the conversion.
    const qint64 value = FValue.Bytes.toByteArray().trimmed().toLongLong(&ok);
    if (!ok)
        ThrowConvertError("integer");
    return value;
}

qint32 TUniField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // The value is parsed as 64-bit and then checked against the 32-bit range, so "3000000000"
    // raises instead of wrapping.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        ThrowConvertError("32-bit integer");
    return static_cast<qint32>(value);
}

double TUniField::AsFloat() const
{
    if (FValue.IsNull)
        return 0;
    bool ok = false;
    const double value = FValue.Bytes.toByteArray().trimmed().toDouble(&ok);
    if (!ok)
        ThrowConvertError("number");
    return value;
}

bool TUniField::AsBoolean() const
{
    if (FValue.IsNull || FValue.Bytes.isEmpty())
        return false;
    const char c = FValue.Bytes[0];
    // Only the first character decides: t, y or a digit from 1 to 9 is true, so "0", "f" and "n"
    // are false.
    return c == 't' || c == 'T' || c == 'y' || c == 'Y' || (c >= '1' && c <= '9');
}

QDateTime TUniField::AsDateTime() const
{
    // A null value gives an invalid QDateTime, not an error.
    if (FValue.IsNull)
        return QDateTime();
    QDateTime result;
    if (!ParseDateTime(FValue.Bytes, result))
        ThrowConvertError("date/time");
    return result;
}

QByteArray TUniField::AsBytes() const
{
    return FValue.IsNull ? QByteArray() : FValue.Bytes.toByteArray();
}
