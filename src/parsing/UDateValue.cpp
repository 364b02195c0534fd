#include "parsing/UDateValue.h"

#include "parsing/UConvertError.h"
#include "parsing/UGeneralFloatText.h"

#include <QDate>
#include <cmath>

namespace
{

constexpr qint64 kMillisecondsPerDay = 86400000;

QDate BaseDate()
{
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
    return days < 0 ? days - time : days + time;
}

TDateTimeParts DecodeDateValue(TDateValue value)
{
    if (!IsValidDateValue(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(GeneralFloatText(value)));
    qint64 days = qint64(std::trunc(value));
    qint64 milliseconds = std::llround(std::fabs(value - double(days)) * kMillisecondsPerDay);
    if (milliseconds >= kMillisecondsPerDay) {
        // A fraction a hair below one rounds up to the next midnight.
        milliseconds -= kMillisecondsPerDay;
        days += value < 0 ? -1 : 1;
    }
    const QDate date = BaseDate().addDays(days);
    TDateTimeParts parts;
    parts.Year = date.year();
    parts.Month = date.month();
    parts.Day = date.day();
    parts.Hour = int(milliseconds / 3600000);
    parts.Minute = int(milliseconds / 60000 % 60);
    parts.Second = int(milliseconds / 1000 % 60);
    parts.Millisecond = int(milliseconds % 1000);
    return parts;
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
