#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <vector>

// Which date part a capture group of the table holds, known by the
// group's expression text.
enum class TDateToken : quint8 {
    None,
    Century, // the "(19|20)" of yyyymmdd
    Year4,
    Year2,
    Month,
    MonthName,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
};

// One row of the detection table: a format name of our date vocabulary
// ("yyyy-mm-dd hh24:mi:ss", "mon dd, yyyy", "Excel Date"...) and the
// regular expression that recognises texts written that way.
struct TDateFormatEntry {
    QString FormatName;
    QString Pattern;          // the expression text
    QRegularExpression Regex; // compiled once, in the detector's constructor
    std::vector<TDateToken> GroupTokens; // one per capture group
};

// The numeric date parts a match of an entry holds; -1 where the entry has
// no such part (or a month name stands for the month).
struct TMatchedDateParts {
    int Year = -1, Month = -1, Day = -1, Hour = -1, Minute = -1, Second = -1;
    int Fraction = -1;           // the fraction's digits as a number
    QStringView FractionDigits;  // as written
    QStringView MonthName;
};
TMatchedDateParts ReadMatchedDateParts(const TDateFormatEntry &entry, const QRegularExpressionMatch &match);
// The parts name a real date and time: no February 30, month 0 or hour 24.
bool IsRealDate(const TMatchedDateParts &parts);

// Names the layout of one date or time text by trying a fixed, ordered table
// of 88 expressions; the first that matches a real date wins, so the order
// settles every ambiguity (03/04/2020 is month first, 25/04/2020 day first)
// and 2021-02-31 is no date at all.
class TDateFormatDetector
{
public:
    static constexpr QStringView CannotDetect = u"Cannot Detect";

    TDateFormatDetector();

    // The format name, or "Cannot Detect". The text is trimmed and upper-cased
    // first, then a surrounding double-quoted and a single-quoted part taken.
    QString Detect(const QString &text) const;
    // The text as Detect matches it.
    static QString Normalized(const QString &text);
    // The entry of a format name; null for names not in the table.
    const TDateFormatEntry *Entry(const QString &formatName) const;

    const std::vector<TDateFormatEntry> &Entries() const { return FEntries; }

private:
    std::vector<TDateFormatEntry> FEntries;
    QString FCannotDetect; // returned shared, so an undetectable value costs no allocation
};
