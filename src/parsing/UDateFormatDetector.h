#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <vector>

// One row of the detection table: a format name of our date vocabulary
// ("yyyy-mm-dd hh24:mi:ss", "mon dd, yyyy", "Excel Date"...) and the
// regular expression that recognises texts written that way.
struct TDateFormatEntry {
    QString FormatName;
    QString Pattern;          // the expression text; the date parser reads its groups
    QRegularExpression Regex; // compiled once, in the detector's constructor
};

// Names the layout of one date or time text by trying a fixed, ordered table
// of 88 expressions; the first that matches wins, so the order settles every
// ambiguity (03/04/2020 is month first, 25/04/2020 day first).
class TDateFormatDetector
{
public:
    static constexpr QStringView CannotDetect = u"Cannot Detect";

    TDateFormatDetector();

    // The format name, or "Cannot Detect". The text is trimmed and upper-cased
    // first, then a surrounding double-quoted and a single-quoted part taken.
    QString Detect(const QString &text) const;

    const std::vector<TDateFormatEntry> &Entries() const { return FEntries; }

private:
    std::vector<TDateFormatEntry> FEntries;
    QString FCannotDetect; // returned shared, so an undetectable value costs no allocation
};
