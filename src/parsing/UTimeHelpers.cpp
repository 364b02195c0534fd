/*
 * Formatting helpers for durations, progress estimates, date macros in names and date-time
 * literals, all built with asprintf or Qt number formatting and zero padding.
 */
#include "parsing/UTimeHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

QString FormatElapsed(qint64 milliseconds)
{
    // Rounding the whole duration first keeps 59.6 s from showing as "00:00:60".
    const qint64 seconds = (std::max<qint64>(milliseconds, 0) + 500) / 1000;
    // Each part is padded to two digits only, so 3725400 ms rounds to 3725 s and prints
    // "01:02:05"; a negative duration counts as 0.
    return QString::asprintf("%.2lld:%.2lld:%.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

double EstimateRemaining(double done, double total, double elapsed)
{
    if (done == 0 || total == 0)
        return 0;
    // The rate so far is scaled up to the total: 25 of 100 done in 30 gives 30 ÷ 0.25 − 30 = 90.
    return elapsed / (done / total) - elapsed;
}

QString ExpandDateMacros(const QString &text, const QDateTime &now)
{
    // A text without any '#' cannot hold a macro, so it is returned as is.
    if (!text.contains(u'#'))
        return text;
    const QDate date = now.date();
    const QTime time = now.time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString result = text;
    result.replace(QLatin1StringView("#yyyy#"), QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')),
                   Qt::CaseInsensitive);
    // "#mm#" is the month and "#mi#" is the minute.
    result.replace(QLatin1StringView("#mm#"), two(date.month()), Qt::CaseInsensitive);
    result.replace(QLatin1StringView("#dd#"), two(date.day()), Qt::CaseInsensitive);
    result.replace(QLatin1StringView("#hh#"), two(time.hour()), Qt::CaseInsensitive);
    result.replace(QLatin1StringView("#mi#"), two(time.minute()), Qt::CaseInsensitive);
    result.replace(QLatin1StringView("#ss#"), two(time.second()), Qt::CaseInsensitive);
    return result;
}

QString FormatDateParts(int year, int month, int day, int hour, int minute, int second, int fraction)
{
    // The fraction is not padded: 5 gives ".5" and 123 gives ".123".
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%d", year, month, day, hour, minute, second, fraction);
}

QString FormatDatePartsWithOffset(int year, int month, int day, int hour, int minute, int second, int fraction,
                                  int offsetMinutes)
{
    // The sign goes in front once: "-05:30", never "-5:-30".
    const int magnitude = std::abs(offsetMinutes);
    // Positive offsets get no sign, so 60 gives " 01:00".
    return FormatDateParts(year, month, day, hour, minute, second, fraction) +
           QString::asprintf(" %s%.2d:%.2d", offsetMinutes < 0 ? "-" : "", magnitude / 60, magnitude % 60);
}
