/*
 * Writes a date and time in a spreadsheet-style format mask. FormatDateTime walks the mask once,
 * measuring each run of one letter without regard to case and turning it into a field. Quoted
 * parts are copied without their quotes, and any other character is copied as it is. An m or mm
 * run right after an hour field means minutes. An hour is written on a 12-hour clock when an am/pm
 * specifier follows it anywhere in the mask.
 */
#include "parsing/UDateTimeFormat.h"

namespace
{

const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char *const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString Number(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Case-insensitive, so "AM/PM" and "am/pm" are both found.
bool StartsWithAt(const QString &text, qsizetype at, QLatin1StringView what)
{
    return QStringView(text).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Length of the run of one letter starting at at, case ignored: "YYyy" counts as 4. Never less
// than 1, since at lies inside the text.
qsizetype RunLength(const QString &text, qsizetype at)
{
    const QChar c = text.at(at).toLower();
    qsizetype end = at;
    while (end < text.size() && text.at(end).toLower() == c)
        ++end;
    return end - at;
}

// The am/pm specifier starting at `at`, or 0 when there is none.
qsizetype AmPmSpecifierLength(const QString &format, qsizetype at)
{
    if (StartsWithAt(format, at, QLatin1StringView("am/pm")))
        return 5;
    if (StartsWithAt(format, at, QLatin1StringView("ampm")))
        return 4;
    if (StartsWithAt(format, at, QLatin1StringView("a/p")))
        return 3;
    return 0;
}

// Only the mask after the hour run is searched, so an am/pm written before the hours leaves them
// on a 24-hour clock.
bool HasAmPmSpecifierFrom(const QString &format, qsizetype from)
{
    for (qsizetype i = from; i < format.size(); ++i)
        if (AmPmSpecifierLength(format, i) > 0)
            return true;
    return false;
}

} // namespace

QString FormatDateTime(const QString &format, const QDate &date, const QTime &time)
{
    QString out;
    out.reserve(format.size() + 8);
    bool lastWasHour = false; // m after h means minutes
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // An unclosed quote copies the rest of the mask: 'at 5 gives "at 5", and i then passes the
        // end.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A character outside Latin-1 becomes 0 here and falls to the default branch, which copies
        // it.
        const char lower = c.toLower().toLatin1();
        const qsizetype run = RunLength(format, i);
        switch (lower) {
        case 'y':
            // y and yy give two digits (2024 gives 24); three or more give the four-digit year.
            out += run <= 2 ? Number(date.year() % 100, 2) : Number(date.year(), 4);
            break;
        case 'm':
            // The run's length is the width, so m gives 5 and mm gives 05. Three letters give
            // "Mar", four or more "March".
            if (run <= 2 && lastWasHour)
                out += Number(time.minute(), int(run));
            else if (run <= 2)
                out += Number(date.month(), int(run));
            else
                out += QLatin1StringView(run == 3 ? kShortMonths[date.month() - 1] : kLongMonths[date.month() - 1]);
            break;
        case 'd':
            if (run <= 2)
                out += Number(date.day(), int(run));
            else
                out += QLatin1StringView(run == 3 ? kShortDays[date.dayOfWeek() - 1] : kLongDays[date.dayOfWeek() - 1]);
            break;
        case 'h': {
            int hour = time.hour();
            // With "h:nn am/pm", 13:05 gives 1 and 0:30 gives 12.
            if (HasAmPmSpecifierFrom(format, i + run)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += Number(hour, run == 1 ? 1 : 2);
            break;
        }
        case 'n':
            out += Number(time.minute(), run == 1 ? 1 : 2);
            break;
        case 's':
            out += Number(time.second(), run == 1 ? 1 : 2);
            break;
        case 'z':
            // z gives unpadded milliseconds; zz or longer pads to three digits.
            out += Number(time.msec(), run == 1 ? 1 : 3);
            break;
        case 'a': {
            const qsizetype length = AmPmSpecifierLength(format, i);
            // An a that starts no specifier is a literal.
            if (length == 0) {
                out += c;
                i += 1;
                continue;
            }
            const bool pm = time.hour() >= 12;
            // a/p writes one letter, while am/pm and ampm write two. ampm, or a capital first
            // letter, upper-cases the word: "AM/PM" at 15:00 gives "PM", and "a/p" gives "p".
            QString word = length == 3 ? QString(QChar(pm ? u'p' : u'a')) : QStringLiteral("am");
            if (length != 3 && pm)
                word = QStringLiteral("pm");
            if (length == 4 || c.isUpper())
                word = word.toUpper();
            out += word;
            i += length;
            // After an am/pm word, a following m means the month again.
            lastWasHour = false;
            continue;
        }
        default:
            out += c;
            i += 1;
            continue; // literals leave lastWasHour as it is, so "hh:mm" gives minutes
        }
        // Each field run sets lastWasHour afresh, so only an m run that comes directly after an h
        // run, with literals between them allowed, is read as minutes.
        lastWasHour = lower == 'h';
        i += run;
    }
    return out;
}
