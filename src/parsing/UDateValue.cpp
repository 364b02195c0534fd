/*
 * Converts between date values (days since 1899-12-30 as a double, with the time of day in the
 * fraction), calendar parts, Unix milliseconds and text, and reads ISO 8601 texts into UTC parts.
 * EncodeDateValue checks its fields and throws EConvertError. DecodeDateValue checks the range and
 * then hands the value to SplitDateValue, which accepts any finite value. The three text functions
 * go through DecodeDateValue, so they throw outside 0001–9999. ToLinear and FromLinear let
 * millisecond arithmetic cross the base date. ReadIsoDateTime moves a shared cursor through the
 * Digits and Char helpers.
 */
#include "parsing/UDateValue.h"

#include "parsing/UConvertError.h"
#include "parsing/UValueRules.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace
{

constexpr qint64 kMillisecondsPerDay = 86400000;

QDate BaseDate()
{
    // Day 0 of every date value; negative days count back from here.
    return QDate(1899, 12, 30);
}

QString Pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString PartsDateText(const TDateTimeParts &p)
{
    return Pad(p.Year, 4) + u'-' + Pad(p.Month, 2) + u'-' + Pad(p.Day, 2);
}

QString PartsTimeText(const TDateTimeParts &p)
{
    return Pad(p.Hour, 2) + u':' + Pad(p.Minute, 2) + u':' + Pad(p.Second, 2);
}

} // namespace

bool IsValidDateValue(double value)
{
    // Written so that not-a-number fails too.
    return value >= kMinDateValue && value < kMaxDateValue;
}

TDateValue EncodeDateValue(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const QDate date(year, month, day);
    const bool validTime = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
                           millisecond >= 0 && millisecond < 1000;
    // QDate accepts negative years, so the explicit 1..9999 check keeps encoded values inside
    // kMinDateValue..kMaxDateValue.
    if (!date.isValid() || year < 1 || year > 9999 || !validTime)
        throw EConvertError(QStringLiteral("'%1-%2-%3 %4:%5:%6.%7' is not a valid date and time")
                                .arg(year)
                                .arg(month)
                                .arg(day)
                                .arg(hour)
                                .arg(minute)
                                .arg(second)
                                .arg(millisecond));
    const double days = double(BaseDate().daysTo(date));
    const double time = double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMillisecondsPerDay;
    // Before the base date the fraction is subtracted, because the time still counts forward from
    // midnight. 1899-12-29 06:00 gives days -1 and time 0.25, so the result is -1.25.
    return days < 0 ? days - time : days + time;
}

TDateTimeParts DecodeDateValue(TDateValue value)
{
    if (!IsValidDateValue(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(DoubleText(value)));
    return SplitDateValue(value);
}

TDateTimeParts SplitDateValue(TDateValue value)
{
    TDateTimeParts parts;
    if (!std::isfinite(value))
        return parts;
    // trunc moves toward zero, so -1.25 gives day -1 and a fraction magnitude of 0.25, which is
    // 21600000 ms, or 06:00 on 1899-12-29.
    qint64 days = qint64(std::trunc(value));
    qint64 milliseconds = std::llround(std::fabs(value - double(days)) * kMillisecondsPerDay);
    // For example, 0.99999999999 rounds to 86400000 ms and becomes day 1 at 00:00:00.000, so Hour
    // never reaches 24.
    if (milliseconds >= kMillisecondsPerDay) {
        // A fraction a hair below one rounds up to the next midnight.
        milliseconds -= kMillisecondsPerDay;
        days += value < 0 ? -1 : 1;
    }
    const QDate date = BaseDate().addDays(days);
    parts.Year = date.year();
    parts.Month = date.month();
    parts.Day = date.day();
    // milliseconds is below 86400000 here, so Hour stays within 0..23.
    parts.Hour = int(milliseconds / 3600000);
    parts.Minute = int(milliseconds / 60000 % 60);
    parts.Second = int(milliseconds / 1000 % 60);
    parts.Millisecond = int(milliseconds % 1000);
    return parts;
}

namespace
{

// Before 1899-12-30 the fraction counts forward while the day counts back;
// plain arithmetic on milliseconds needs the linear value instead.
double ToLinear(double value)
{
    // Values from the base date onward are already linear.
    if (value >= 0)
        return value;
    const double day = std::trunc(value);
    // Example: -1.25 becomes -1 + 0.25 = -0.75, three quarters of a day before the base date.
    return day + (day - value);
}

double FromLinear(double linear)
{
    if (linear >= 0)
        return linear;
    // floor undoes ToLinear. For -0.75, floor gives -1, and -1 - 0.25 gives back -1.25. A whole
    // day such as -2.0 stays unchanged.
    const double day = std::floor(linear);
    return day - (linear - day);
}

} // namespace

TDateValue DateValueFromUnixMilliseconds(qint64 milliseconds)
{
    // The sum is in linear days. For example, 0 ms gives 25569, which is 1970-01-01. Only the
    // final FromLinear produces the split negative form.
    return FromLinear(double(milliseconds) / double(kMillisecondsPerDay) + kUnixEpochDateValue);
}

qint64 UnixMillisecondsOfDateValue(TDateValue value)
{
    // The value is made linear first, so a time before 1899-12-30 subtracts correctly from the
    // epoch.
    return std::llround((ToLinear(value) - kUnixEpochDateValue) * double(kMillisecondsPerDay));
}

QString DateText(TDateValue value)
{
    const TDateTimeParts p = DecodeDateValue(value);
    return PartsDateText(p);
}

QString TimeText(TDateValue value)
{
    const TDateTimeParts p = DecodeDateValue(value);
    return PartsTimeText(p);
}

QString DateTimeText(TDateValue value)
{
    const TDateTimeParts p = DecodeDateValue(value);
    return PartsDateText(p) + u' ' + PartsTimeText(p);
}

namespace
{

// Reads exactly `count` ASCII digits at `at`.
bool Digits(QStringView text, qsizetype &at, int count, int &value)
{
    // Out of digits counts as a mismatch. at moves forward only when all count digits are read.
    if (at + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    at += count;
    return true;
}

bool Char(QStringView text, qsizetype &at, char16_t c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

bool ReadIsoDateTime(QStringView input, TIsoDateTime &result)
{
    // Leading and trailing blanks are ignored.
    const QStringView text = input.trimmed();
    qsizetype at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, at, 4, year) || !Char(text, at, u'-') || !Digits(text, at, 2, month) || !Char(text, at, u'-') ||
        !Digits(text, at, 2, day))
        return false;
    const QDate date(year, month, day);
    // A year of 0000 passes the four-digit read but is refused here.
    if (!date.isValid() || year < 1)
        return false;
    // result is reset only once the date is known to be good, and earlier failures leave it
    // untouched. Later failures may still leave it partly filled.
    result = TIsoDateTime();
    QString fraction;
    if (at < text.size() && (text[at] == u'T' || text[at] == u't' || text[at] == u' ')) {
        ++at;
        if (!Digits(text, at, 2, hour) || !Char(text, at, u':') || !Digits(text, at, 2, minute))
            return false;
        // Seconds are optional, and a fraction is accepted only after seconds.
        if (Char(text, at, u':')) {
            if (!Digits(text, at, 2, second))
                return false;
            if (Char(text, at, u'.') || Char(text, at, u',')) {
                const qsizetype start = at;
                while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
                    ++at;
                if (at == start)
                    return false;
                fraction = text.mid(start, at - start).toString();
            }
        }
        // Two digits allow up to 99, so the ranges are checked here.
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        result.HasTime = true;
    }
    int offsetMinutes = 0;
    if (at < text.size()) {
        if (text[at] == u'Z' || text[at] == u'z') {
            ++at;
        } else if (text[at] == u'+' || text[at] == u'-') {
            const int sign = text[at] == u'-' ? -1 : 1;
            ++at;
            int zoneHours = 0, zoneMinutes = 0;
            if (!Digits(text, at, 2, zoneHours))
                return false;
            // +hh:mm, +hhmm or +hh
            if (Char(text, at, u':') || at < text.size()) {
                if (!Digits(text, at, 2, zoneMinutes))
                    return false;
            }
            if (zoneHours > 23 || zoneMinutes > 59)
                return false;
            offsetMinutes = sign * (zoneHours * 60 + zoneMinutes);
        } else {
            return false;
        }
        // A zone is accepted only after a time, and nothing may follow it.
        if (!result.HasTime || at != text.size())
            return false;
        result.HasZone = true;
    }
    // Only the first three fraction digits count, padded on the right. "5" gives 500 ms, and
    // "1234567" gives 123 ms.
    const int millisecond = fraction.isEmpty() ? 0 : QStringView(fraction).left(3).toString().leftJustified(3, u'0').toInt();
    QDateTime moment(date, QTime(hour, minute, second, millisecond), Qt::UTC);
    // Subtracting the offset gives UTC. For example, 10:00+02:00 becomes 08:00, and 00:30+01:00
    // becomes 23:30 on the previous day.
    moment = moment.addSecs(-qint64(offsetMinutes) * 60);
    const QDate utcDate = moment.date();
    const QTime utcTime = moment.time();
    result.Utc.Year = utcDate.year();
    result.Utc.Month = utcDate.month();
    result.Utc.Day = utcDate.day();
    result.Utc.Hour = utcTime.hour();
    result.Utc.Minute = utcTime.minute();
    result.Utc.Second = utcTime.second();
    result.Utc.Millisecond = utcTime.msec();
    result.FractionDigits = fraction;
    return true;
}
