/*
 * Holds one parameter value in a member chosen by its kind and renders it as text for providers
 * and logs. Each setter writes the value member, the kind and the data type together, while
 * members of other kinds keep their old contents, so readers must go by Kind(). DisplayText covers
 * every kind for messages; WriteDateText formats only the date kinds for providers that take dates
 * as text.
 */
#include "platform/uni/UUniParam.h"

#include <cstdio>
#include <cstring>

// Unlike Clear, this also replaces the data type, so a NULL can still be bound with a definite
// type.
void TUniParam::SetNull(TFieldType type) noexcept
{
    FKind = TParamValueKind::Null;
    FDataType = type;
}

void TUniParam::SetText(const QString &value, TFieldType type)
{
    FText = value;
    FKind = TParamValueKind::Text;
    FDataType = type;
}

void TUniParam::SetInt(qint64 value, TFieldType type)
{
    FInt = value;
    FKind = TParamValueKind::Integer;
    FDataType = type;
}

void TUniParam::SetFloat(double value)
{
    FFloat = value;
    FKind = TParamValueKind::Float;
    FDataType = ftFloat;
}

void TUniParam::SetDecimal(const QString &value)
{
    FText = value;
    FKind = TParamValueKind::Decimal;
    FDataType = ftFMTBcd;
}

void TUniParam::SetDateKind(const QDateTime &value, TParamValueKind kind, TFieldType type)
{
    FDateTime = value;
    FKind = kind;
    FDataType = type;
}

void TUniParam::SetDate(const QDate &value)
{
    // A date alone is held at midnight, so the time part read through DateTime() is zero.
    SetDateKind(QDateTime(value, QTime(0, 0)), TParamValueKind::Date, ftDate);
}

void TUniParam::SetTime(const QTime &value)
{
    // A time alone sits on the day Delphi-style date-time values use as zero.
    SetDateKind(QDateTime(QDate(1899, 12, 30), value), TParamValueKind::Time, ftTime);
}

void TUniParam::SetDateTime(const QDateTime &value)
{
    SetDateKind(value, TParamValueKind::DateTime, ftDateTime);
}

void TUniParam::SetTimeStamp(const QDateTime &value)
{
    SetDateKind(value, TParamValueKind::TimeStamp, ftTimeStamp);
}

void TUniParam::SetMemo(const QString &value, TFieldType type)
{
    FText = value;
    FKind = TParamValueKind::LongText;
    FDataType = type;
}

void TUniParam::SetBlob(const QByteArray &value, TFieldType type)
{
    FBytes = value;
    FKind = TParamValueKind::Binary;
    FDataType = type;
}

QString TUniParam::DisplayText() const
{
    switch (FKind) {
    case TParamValueKind::Null: return QStringLiteral("NULL");
    case TParamValueKind::Text:
    case TParamValueKind::Decimal:
    case TParamValueKind::LongText: return FText;
    case TParamValueKind::Integer: return QString::number(FInt);
    // Seventeen significant digits let any double be read back exactly, so 0.1 shows as
    // 0.10000000000000001.
    case TParamValueKind::Float: return QString::number(FFloat, 'g', 17);
    case TParamValueKind::Date: return FDateTime.toString(QStringLiteral("yyyy-MM-dd"));
    case TParamValueKind::Time: return FDateTime.toString(QStringLiteral("HH:mm:ss"));
    case TParamValueKind::DateTime: return FDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TParamValueKind::TimeStamp: return FDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // QByteArray::toHex writes lower-case digits: the bytes 0x0A 0xFF show as "0aff".
    case TParamValueKind::Binary: return QString::fromLatin1(FBytes.toHex());
    }
    // Reached only for a kind value outside the enumeration.
    return QString();
}

void TUniParam::WriteDateText(QByteArray &out, bool fullDateTime) const
{
    const QDate date = FDateTime.date();
    const QTime time = FDateTime.time();
    char text[64];
    int length = 0;
    // The Date and Time kinds write only their own part unless fullDateTime asks for both; the
    // DateTime and TimeStamp kinds always take the full branch.
    if (FKind == TParamValueKind::Date && !fullDateTime) {
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    } else if (FKind == TParamValueKind::Time && !fullDateTime) {
        length = std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    } else {
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                               date.day(), time.hour(), time.minute(), time.second());
        if (FKind == TParamValueKind::TimeStamp) {
            length += std::snprintf(text + length, sizeof text - length, ".%03d", time.msec());
            // An offset is written only for values whose time spec is an explicit UTC offset;
            // local and UTC values get none.
            if (FDateTime.timeSpec() == Qt::OffsetFromUTC) {
                const int offset = FDateTime.offsetFromUtc();
                // The sign is split off before dividing, so hours and minutes both come out
                // non-negative. For example, an offset of -19800 seconds gives 330 minutes and "
                // -05:30".
                const int minutes = (offset < 0 ? -offset : offset) / 60;
                length += std::snprintf(text + length, sizeof text - length, " %c%02d:%02d", offset < 0 ? '-' : '+',
                                        minutes / 60, minutes % 60);
            }
        }
    }
    // The text is built in a stack buffer and copied once, so out ends up holding exactly the
    // formatted characters.
    out.resize(length);
    std::memcpy(out.data(), text, length);
}
