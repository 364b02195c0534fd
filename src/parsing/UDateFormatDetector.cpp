/*
 * Detects the format of a date or time text by trying 88 regular expressions in table order and
 * returning the name of the first one whose match is also a possible calendar date. The
 * constructor expands the %NAME% placeholders in each pattern, compiles it, and derives from the
 * pattern text which date part each capturing group holds. ReadMatchedDateParts uses those tokens
 * to turn a match into numbers, and IsRealDate checks them. Entry looks a compiled entry up by its
 * format name. Detect normalises the text first by trimming, upper-casing and passing it through
 * ExtractQuoted, and the upper-case literals such as T, Z, GMT, UTC and ISODATE rely on that.
 */
#include "parsing/UDateFormatDetector.h"

#include "parsing/UQuotedText.h"

#include <QDate>
#include <algorithm>
#include <iterator>

namespace
{

// The building blocks of the table. They are kept exactly as they have always
// been written, oddities included: "[1|2]" and "[+|-]" also admit a vertical
// bar, and entry 26's "." matches any character. Format names and stored
// sessions depend on what these accept.
struct TPlaceholder {
    const char *Name;
    const char *Text;
};
// Each Text is substituted verbatim for its Name. The groups each one brings must match a
// kTokenGroups text exactly, or they read as holding no part.
const TPlaceholder kPlaceholders[] = {
    {"%DAY2%", R"re(([1|2][0-9]|3[0-1]|0[0-9]))re"},
    {"%DAY%", R"re(([1|2][0-9]|3[0-1]|0?[0-9]))re"},
    {"%MONTH2%", R"re((1[0-2]|0[0-9]))re"},
    {"%MONTH%", R"re((1[0-2]|0?[0-9]))re"},
    {"%HOUR%", R"re((2[0-4]|1[0-9]|0?[0-9]))re"},
    {"%MIN%", R"re(([0-5]?[0-9]))re"},
    {"%SEC%", R"re((0?[0-9]|[1-5][0-9]))re"},
    {"%MONNAME%", R"re(([^\d\s\-\\]*))re"},
    {"%WORD%", R"re(([^\d\s]*))re"},
    {"%CENTURY%", R"re((19|20))re"},
    {"%TZ%", R"re([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)re"},
};

// Name is the format name Detect returns; Pattern is the expression before placeholder expansion.
struct TRawEntry {
    const char *Name;
    const char *Pattern;
};

// The order is behaviour: the first match wins.
// clang-format off
const TRawEntry kTable[] = {
    /*  1 */ {"dd/mon/yyyy:hh24:mi:ss TZR", R"re(^%DAY%/%MONNAME%/(\d{4}):%HOUR%:%MIN%:%SEC%\s+%TZ%$)re"},
    /*  2 */ {"mon dd yyyy hh:miAM", R"re(^%MONNAME%\s+%DAY%\s+(\d{4})\s+%HOUR%:%MIN%%WORD%$)re"},
    /*  3 */ {"mm/dd/yyyy", R"re(^%MONTH%/%DAY%/(\d{4})$)re"},
    /*  4 */ {"yyyy.mm.dd", R"re(^(\d{4})\.%MONTH%\.%DAY%$)re"},
    /*  5 */ {"dd/mm/yyyy", R"re(^%DAY%/%MONTH%/(\d{4})$)re"},
    /*  6 */ {"dd.mm.yyyy", R"re(^%DAY%\.%MONTH%\.(\d{4})$)re"},
    /*  7 */ {"dd-mm-yyyy", R"re(^%DAY%-%MONTH%-(\d{4})$)re"},
    /*  8 */ {"dd mon yyyy", R"re(^%DAY%\s+%MONNAME%\s+(\d{4})$)re"},
    /*  9 */ {"mon dd, yyyy", R"re(^%MONNAME%\s+%DAY%,\s+(\d{4})$)re"},
    /* 10 */ {"hh24:mi:ss", R"re(^%HOUR%:%MIN%:%SEC%$)re"},
    /* 11 */ {"mon dd yyyy hh:mi:ss:fffAM", R"re(^%MONNAME%\s+%DAY%\s+(\d{4})\s+%HOUR%:%MIN%:%SEC%:(\d{3})%WORD%$)re"},
    /* 12 */ {"mm-dd-yyyy", R"re(^%MONTH%-%DAY%-(\d{4})$)re"},
    /* 13 */ {"yyyy/mm/dd", R"re(^(\d{4})/%MONTH%/%DAY%$)re"},
    /* 14 */ {"yyyymmdd", R"re(^%CENTURY%(\d{2})%MONTH2%%DAY2%$)re"},
    /* 15 */ {"yyyymmddhh24miss", R"re(^(\d{4})%MONTH2%%DAY2%%HOUR%%MIN%%SEC%$)re"},
    /* 16 */ {"dd mon yyyy hh24:mi:ss:fff", R"re(^%DAY%\s+%MONNAME%\s+(\d{4})\s+%HOUR%:%MIN%:%SEC%:(\d{3})$)re"},
    /* 17 */ {"hh24:mi:ss:fff", R"re(^%HOUR%:%MIN%:%SEC%:(\d{3})$)re"},
    /* 18 */ {"hh24:mi:ss AM", R"re(^%HOUR%:%MIN%:%SEC%\s+%WORD%$)re"},
    /* 19 */ {"yyyy-mm-dd hh24:mi:ss", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 20 */ {"yyyy-mm-dd hh24:mi", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%$)re"},
    /* 21 */ {"yyyymmdd hh24:mi:ss", R"re(^(\d{4})%MONTH2%%DAY2%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 22 */ {"yyyy-mm-dd hh24:mi:ss.f", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d)$)re"},
    /* 23 */ {"yyyy-mm-dd hh24:mi:ss.ff", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{2})$)re"},
    /* 24 */ {"yyyy-mm-dd hh24:mi:ss.fff", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{3})$)re"},
    /* 25 */ {"yyyy-mm-ddThh24:mi:ss.fff", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%\.(\d{3})$)re"},
    /* 26 */ {"yyyy.mm.dd hh24:mi:ss.fff", R"re(^(\d{4}).%MONTH%.%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{3})$)re"},
    /* 27 */ {"yyyy mm dd hh24:mi:ss", R"re(^(\d{4})\s+%MONTH%\s+%DAY%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 28 */ {"mm/dd/yy", R"re(^%MONTH%/%DAY%/(\d{2})$)re"},
    /* 29 */ {"yy.mm.dd", R"re(^(\d{2})\.%MONTH%\.%DAY%$)re"},
    /* 30 */ {"dd/mm/yy", R"re(^%DAY%/%MONTH%/(\d{2})$)re"},
    /* 31 */ {"dd.mm.yy", R"re(^%DAY%\.%MONTH%\.(\d{2})$)re"},
    /* 32 */ {"dd-mm-yy", R"re(^%DAY%-%MONTH%-(\d{2})$)re"},
    /* 33 */ {"dd mon yy", R"re(^%DAY%\s+%MONNAME%\s+(\d{2})$)re"},
    /* 34 */ {"mon dd, yy", R"re(^%MONNAME%\s+%DAY%,\s+(\d{2})$)re"},
    /* 35 */ {"mm-dd-yy", R"re(^%MONTH%-%DAY%-(\d{2})$)re"},
    /* 36 */ {"yy/mm/dd", R"re(^(\d{2})/%MONTH%/%DAY%$)re"},
    /* 37 */ {"yymmdd", R"re(^(\d{2})%MONTH2%%DAY2%$)re"},
    /* 38 */ {"yyyymm", R"re(^(\d{4})%MONTH2%$)re"},
    /* 39 */ {"yyyy-mm", R"re(^(\d{4})-%MONTH2%$)re"},
    /* 40 */ {"mm/dd/yy hh:mi:ss AM", R"re(^%MONTH%/%DAY%/(\d{2})\s+%HOUR%:%MIN%:%SEC%\s+%WORD%$)re"},
    /* 41 */ {"yyyy-mm-dd", R"re(^(\d{4})-%MONTH%-%DAY%$)re"},
    /* 42 */ {"dd/mm/yyyy hh24:mi:ss", R"re(^%DAY%/%MONTH%/(\d{4})\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 43 */ {"mm.dd.yyyy hh24.mi.ss", R"re(^%MONTH%\.%DAY%\.(\d{4})\s+%HOUR%\.%MIN%\.%SEC%$)re"},
    /* 44 */ {"yyyy/mm/dd hh24:mi", R"re(^(\d{4})/%MONTH%/%DAY%\s+%HOUR%:%MIN%$)re"},
    /* 45 */ {"dd/mm/yyyy hh24:mi", R"re(^%DAY%/%MONTH%/(\d{4})\s+%HOUR%:%MIN%$)re"},
    /* 46 */ {"dd-mon-yy", R"re(^%DAY%-%MONNAME%-(\d{2})$)re"},
    /* 47 */ {"yyyy/mm/dd AM hh:mi:ss", R"re(^(\d{4})/%MONTH%/%DAY%\s+%WORD%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 48 */ {"yyyy-mm-dd AM hh:mi:ss", R"re(^(\d{4})-%MONTH%-%DAY%\s+%WORD%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 49 */ {"yyyy-mm-dd-hh24.mi.ss.ffffff", R"re(^(\d{4})-%MONTH%-%DAY%-%HOUR%\.%MIN%\.%SEC%\.(\d{6})$)re"},
    /* 50 */ {"yyyy-mm-dd hh24:mi:ss.ffffff", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{6})$)re"},
    /* 51 */ {"yyyy-mm-dd hh24:mi:ss.fffffff", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{7})$)re"},
    /* 52 */ {"yyyy-mm-dd hh24:mi:ss.fffffffff", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{9})$)re"},
    /* 53 */ {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{7})\s+%TZ%$)re"},
    /* 54 */ {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\.(\d{6})%TZ%$)re"},
    /* 55 */ {"dy, dd mon yyyy", R"re(^\w{3},\s+%DAY%\s+%MONNAME%\s+(\d{4})$)re"},
    /* 56 */ {"dy, dd mon yyyy hh24:mi:ss TZR", R"re(^\w{3},\s+%DAY%\s+%MONNAME%\s+(\d{4})\s+%HOUR%:%MIN%:%SEC%\s+%TZ%$)re"},
    /* 57 */ {"dy mon dd yyyy hh24:mi:ss GMTTZR",
              R"re(^\w{3}\s+%MONNAME%\s+%DAY%\s+(\d{4})\s+%HOUR%:%MIN%:%SEC%\s+(GMT)%TZ%$)re"},
    /* 58 */ {"dy mon dd hh24:mi:ss TZR yyyy", R"re(^\w{3}\s+%MONNAME%\s+%DAY%\s+%HOUR%:%MIN%:%SEC%\s+%TZ%\s+(\d{4})$)re"},
    /* 59 */ {"ISODate", R"re(^ISODATE)re"},
    /* 60 */ {"yyyy-mm-dd hh24:mi:ssTZR", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%%TZ%$)re"},
    /* 61 */ {"yyyy-mm-dd hh24:mi:ssZ", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%Z$)re"},
    /* 62 */ {"yyyy-mm-ddThh24:mi:ssZ", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%Z$)re"},
    /* 63 */ {"yyyy-mm-ddThh24:mi:ss.fffZ", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%\.(\d{3})Z$)re"},
    /* 64 */ {"yyyy-mm-ddThh24:mi:ss.ffffffZ", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%\.(\d{6})Z$)re"},
    /* 65 */ {"yyyy-mm-ddThh24:mi:ss.ffffff", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%\.(\d{6})$)re"},
    /* 66 */ {"yyyy-mm-ddThh24:mi:ss", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%$)re"},
    /* 67 */ {"yyyy-mm-ddThh24:mi:ssTZR", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%%TZ%$)re"},
    /* 68 */ {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"re(^(\d{4})-%MONTH%-%DAY%T%HOUR%:%MIN%:%SEC%\.(\d{3})%TZ%$)re"},
    /* 69 */ {"dd.mm.yyyy.", R"re(^%DAY%\.%MONTH%\.(\d{4})\.$)re"},
    /* 70 */ {"dd.mm.yyyy. hh24:mi:ss", R"re(^%DAY%\.%MONTH%\.(\d{4})\.\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 71 */ {"dd.mm.yyyy hh24:mi:ss", R"re(^%DAY%\.%MONTH%\.(\d{4})\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 72 */ {"yyyy/mm/dd hh24:mi:ss", R"re(^(\d{4})/%MONTH%/%DAY%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 73 */ {"mm/dd/yy hh24:mi:ss", R"re(^%MONTH%/%DAY%/(\d{2})\s+%HOUR%:%MIN%:%SEC%$)re"},
    // Day first, as the name says: the name is what the target reads the
    // value with, so a year-first expression here would let 21-03-04 05:06 be
    // detected as one date and written as another.
    /* 74 */ {"dd-mm-yy hh24:mi", R"re(^%DAY%-%MONTH%-(\d{2})\s+%HOUR%:%MIN%$)re"},
    /* 75 */ {"mm/dd/yyyy hh:mi:ss AM", R"re(^%MONTH%/%DAY%/(\d{4})\s+%HOUR%:%MIN%:%SEC%\s+%WORD%$)re"},
    /* 76 */ {"dd/mm/yyyy hh:mi:ss AM", R"re(^%DAY%/%MONTH%/(\d{4})\s+%HOUR%:%MIN%:%SEC%\s+%WORD%$)re"},
    /* 77 */ {"mm/dd/yy hh:mi AM", R"re(^%MONTH%/%DAY%/(\d{2})\s+%HOUR%:%MIN%\s+%WORD%$)re"},
    /* 78 */ {"dd/mm/yyyy hh24.mi", R"re(^%DAY%/%MONTH%/(\d{4})\s+%HOUR%\.%MIN%$)re"},
    /* 79 */ {"yyyy_mm_dd_hh24:mi:ss", R"re(^(\d{4})_%MONTH%_%DAY%_%HOUR%:%MIN%:%SEC%$)re"},
    /* 80 */ {"yyyy_mm_dd hh24:mi:ss", R"re(^(\d{4})_%MONTH%_%DAY%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 81 */ {"yyyy_mm_dd hh24_mi_ss", R"re(^(\d{4})_%MONTH%_%DAY%\s+%HOUR%_%MIN%_%SEC%$)re"},
    /* 82 */ {"yyyy:mm:dd", R"re(^(\d{4}):%MONTH%:%DAY%$)re"},
    /* 83 */ {"yyyy:mm:dd hh24:mi:ss", R"re(^(\d{4}):%MONTH%:%DAY%\s+%HOUR%:%MIN%:%SEC%$)re"},
    /* 84 */ {"yyyy:mm:dd hh24:mi:ssTZR", R"re(^(\d{4}):%MONTH%:%DAY%\s+%HOUR%:%MIN%:%SEC%%TZ%$)re"},
    /* 85 */ {"yyyy-mm-dd hh24:mi:ss UTC", R"re(^(\d{4})-%MONTH%-%DAY%\s+%HOUR%:%MIN%:%SEC%\s+(UTC)$)re"},
    /* 86 */ {"Excel Time", R"re(^0\.(\d*)$)re"},
    /* 87 */ {"Excel Date", R"re(^(\d{1,5})$)re"},
    /* 88 */ {"Excel DateTime", R"re(^(\d{1,5})\.(\d*)$)re"},
};
// clang-format on

// Which part a group holds, by its expression text. Groups not listed
// ("(\d)", "(GMT)", "(UTC)", the word groups, a zone's) hold none. Note that
// "(\d{2})" always reads as a two-digit year, even where it is the two
// fraction digits of "hh24:mi:ss.ff".
struct TTokenGroup {
    const char *Group;
    TDateToken Token;
};
// Compared as exact strings against each group found in an expanded pattern. The zone
// placeholder's groups equal the hour and minute texts, so a zone offset reads as a second Hour
// and Minute, which ReadMatchedDateParts skips.
const TTokenGroup kTokenGroups[] = {
    {R"re((19|20))re", TDateToken::Century},
    {R"re((\d{4}))re", TDateToken::Year4},
    {R"re((\d{2}))re", TDateToken::Year2},
    {R"re((1[0-2]|0?[0-9]))re", TDateToken::Month},
    {R"re((1[0-2]|0[0-9]))re", TDateToken::Month},
    {R"re(([^\d\s\-\\]*))re", TDateToken::MonthName},
    {R"re(([1|2][0-9]|3[0-1]|0?[0-9]))re", TDateToken::Day},
    {R"re(([1|2][0-9]|3[0-1]|0[0-9]))re", TDateToken::Day},
    {R"re((2[0-4]|1[0-9]|0?[0-9]))re", TDateToken::Hour},
    {R"re(([0-5]?[0-9]))re", TDateToken::Minute},
    {R"re((0?[0-9]|[1-5][0-9]))re", TDateToken::Second},
    {R"re((\d{3}))re", TDateToken::Fraction},
    {R"re((\d{6}))re", TDateToken::Fraction},
    {R"re((\d{7}))re", TDateToken::Fraction},
    {R"re((\d{9}))re", TDateToken::Fraction},
};

std::vector<TDateToken> GroupTokensOf(const QString &pattern)
{
    // Every parenthesised piece, left to right; the table's groups never nest.
    static const QRegularExpression groupExpression(QStringLiteral(R"re(\([^\(]*\))re"));
    std::vector<TDateToken> tokens;
    auto it = groupExpression.globalMatch(pattern);
    while (it.hasNext()) {
        const QStringView group = it.next().capturedView();
        TDateToken token = TDateToken::None;
        for (const TTokenGroup &entry : kTokenGroups)
            if (group == QLatin1StringView(entry.Group)) {
                token = entry.Token;
                break;
            }
        // Groups holding no part still get a None slot, so token i-1 stays aligned with capture i.
        tokens.push_back(token);
    }
    return tokens;
}

// An empty or non-numeric capture, such as an optional group that did not take part, yields the
// fallback.
int NumberOr(QStringView text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

QString ExpandPlaceholders(const char *pattern)
{
    QString text = QString::fromLatin1(pattern);
    for (const TPlaceholder &placeholder : kPlaceholders)
        text.replace(QLatin1StringView(placeholder.Name), QLatin1StringView(placeholder.Text));
    return text;
}

} // namespace

// FCannotDetect is what Detect returns when no entry both matches and passes IsRealDate.
TDateFormatDetector::TDateFormatDetector() : FCannotDetect(CannotDetect.toString())
{
    FEntries.reserve(std::size(kTable));
    for (const TRawEntry &raw : kTable) {
        TDateFormatEntry entry;
        entry.FormatName = QString::fromLatin1(raw.Name);
        entry.Pattern = ExpandPlaceholders(raw.Pattern);
        // Only the constructor fills FEntries, so the pointers Entry returns stay valid for the
        // detector's lifetime.
        entry.Regex = QRegularExpression(entry.Pattern);
        entry.Regex.optimize(); // compile (and JIT) now, not on the first value
        Q_ASSERT(entry.Regex.isValid());
        // Derived from the expanded pattern, because the placeholders bring most of the groups.
        entry.GroupTokens = GroupTokensOf(entry.Pattern);
        FEntries.push_back(std::move(entry));
    }
}

QString TDateFormatDetector::Normalized(const QString &text)
{
    // Upper-casing lets the literal T, Z, GMT, UTC and ISODATE match regardless of the input's
    // case, for example "2021-03-04t05:06:07z" matches entry 62.
    QString s = text.trimmed().toUpper();
    s = ExtractQuoted(s, u'"');
    return ExtractQuoted(s, u'\'');
}

QString TDateFormatDetector::Detect(const QString &text) const
{
    // Every entry is matched against the same normalised text, so a caller reading the value with
    // the returned format should normalise it the same way.
    const QString s = Normalized(text);
    // Validating the UTF-16 once here spares each of the 88 matches its own
    // check; a text with a lone surrogate keeps the checked (and safe) path.
    const auto options =
        s.isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
    // First real match wins. For example, "20210304" matches entry 14 (Century 20, Year2 21, month
    // 03, day 04) before the shorter-year entry 37 is reached.
    for (const TDateFormatEntry &entry : FEntries) {
        const QRegularExpressionMatch match = entry.Regex.match(s, 0, QRegularExpression::NormalMatch, options);
        // A text of the right shape that is no real date (2021-02-31,
        // 00/00/2021, hour 24) says nothing of a format; a later entry may
        // still read it as one.
        if (match.hasMatch() && IsRealDate(ReadMatchedDateParts(entry, match)))
            return entry.FormatName;
    }
    // Returns the same stored string for every text that fits no entry, including an empty one.
    return FCannotDetect;
}

const TDateFormatEntry *TDateFormatDetector::Entry(const QString &formatName) const
{
    // Linear, exact and case-sensitive comparison of the names; an unknown name gives nullptr.
    for (const TDateFormatEntry &entry : FEntries)
        if (entry.FormatName == formatName)
            return &entry;
    return nullptr;
}

TMatchedDateParts ReadMatchedDateParts(const TDateFormatEntry &entry, const QRegularExpressionMatch &match)
{
    TMatchedDateParts parts;
    int century = -1;
    bool hourSeen = false, minuteSeen = false; // a zone offset's hour and minute come later
    // lastCapturedIndex stops at the last group that took part, so a trailing optional zone minute
    // that is absent is not read. Taking the minimum also keeps the index within GroupTokens.
    const int groups = std::min(match.lastCapturedIndex(), int(entry.GroupTokens.size()));
    for (int i = 1; i <= groups; ++i) {
        // A group that took no part gives an empty view here, so NumberOr falls back.
        const QStringView part = match.capturedView(i).trimmed();
        switch (entry.GroupTokens[std::size_t(i - 1)]) {
        // Century precedes the two-digit year in the only pattern that has it (entry 14), so it is
        // known when Year2 is read.
        case TDateToken::Century:
            century = NumberOr(part, -1);
            break;
        case TDateToken::Year4:
            parts.Year = NumberOr(part, -1);
            break;
        case TDateToken::Year2:
            parts.Year = NumberOr(part, -1);
            if (parts.Year >= 0)
                parts.Year += century >= 0 ? century * 100 : 2000;
            break;
        case TDateToken::Month:
            // Falls back to 0, which IsRealDate rejects.
            parts.Month = NumberOr(part, 0);
            break;
        case TDateToken::MonthName:
            // The name is kept as text only and is not turned into a month number, so Month stays
            // unset for these formats.
            parts.MonthName = part;
            break;
        case TDateToken::Day:
            parts.Day = NumberOr(part, 0);
            break;
        case TDateToken::Hour:
            // In "04/MAR/2021:05:06:07 +01:00" (entry 1) the tokens are Day, MonthName, Year4,
            // Hour, Minute, Second, Hour, Minute, and only the first Hour, 05, is kept.
            if (!hourSeen)
                parts.Hour = NumberOr(part, 99);
            hourSeen = true;
            break;
        case TDateToken::Minute:
            if (!minuteSeen)
                parts.Minute = NumberOr(part, 99);
            minuteSeen = true;
            break;
        case TDateToken::Second:
            parts.Second = NumberOr(part, 99);
            break;
        case TDateToken::Fraction:
            // Both the digits as text and their value are kept, because "007" and "7" hold the
            // same number but a different fraction.
            parts.FractionDigits = part;
            parts.Fraction = NumberOr(part, 0);
            break;
        case TDateToken::None:
            break;
        }
    }
    return parts;
}

bool IsRealDate(const TMatchedDateParts &parts)
{
    // A year of 0 or a month of 0 (also the fallback for an unreadable month) or above 12 is no
    // date. A negative year or month means none was read and passes.
    if (parts.Year == 0 || parts.Month == 0 || parts.Month > 12)
        return false;
    if (parts.Day != -1) {
        // Without a month number (a month name) any day of a month will do.
        const int month = parts.Month > 0 ? parts.Month : 1;
        const int year = parts.Year > 0 ? parts.Year : 2000; // a leap year: February 29 stays possible
        // Day 0 or one past the month's length fails: "2021-02-31" matches entry 41, but 31
        // exceeds February 2021's 28 days.
        if (parts.Day < 1 || parts.Day > QDate(year, month, 1).daysInMonth())
            return false;
    }
    // The regexes admit hour 24, and this rejects it, along with the 99 fallbacks.
    return parts.Hour < 24 && parts.Minute < 60 && parts.Second < 60;
}
