/*
 * Value-text rules shared across the program: missing-value and zero-date words, boolean words,
 * the plain number form, whole-number reading and the shortest round-trip text of a double. Word
 * lists are matched ignoring case after trimming, through IsOneOf. IsPlainNumberText is the check
 * that both ReadBooleanText and ReadIntegerText pass before they read digits.
 */
#include "parsing/UValueRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{

// Matches the whole text against each word, ignoring case; an empty word matches only an empty
// text, which is how blank values count as missing.
bool IsOneOf(QStringView text, std::initializer_list<QStringView> words)
{
    for (QStringView word : words)
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ReadBooleanText and IsBooleanWord share these two lists, so both accept the same spellings.
constexpr std::initializer_list<QStringView> kTrueWords = {u"true", u"t", u"yes", u"y", u"on", u"是"};
constexpr std::initializer_list<QStringView> kFalseWords = {u"false", u"f", u"no", u"n", u"off", u"否"};

} // namespace

bool IsMissingValueText(QStringView text)
{
    return IsOneOf(text.trimmed(), {u"", u"-", u"--", u"N/A", u"NA", u"null", u"(null)"});
}

bool IsEmptyDateText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // The missing-value words count as empty dates too; a zero date must match the whole text, so
    // "1900-01-01 12:00:00" is a real date.
    return IsMissingValueText(trimmed) ||
           IsOneOf(trimmed, {u"1899-12-31", u"1899-12-31 00:00:00", u"1900-01-01", u"1900-01-01 00:00:00",
                             u"0000-00-00 00:00:00.0", u"00-00-0000", u"0/0/0 0:0:0.0"});
}

bool IsBooleanWord(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    return IsOneOf(trimmed, kTrueWords) || IsOneOf(trimmed, kFalseWords);
}

bool ReadBooleanText(QStringView text, bool &value)
{
    const QStringView trimmed = text.trimmed();
    if (IsOneOf(trimmed, kTrueWords)) {
        value = true;
        return true;
    }
    if (IsOneOf(trimmed, kFalseWords)) {
        value = false;
        return true;
    }
    // Numbers are read only in the plain form, so "1,5" and "0x1" fail; "0.0" gives false, while
    // "2" and "1e3" give true.
    if (!IsPlainNumberText(trimmed))
        return false;
    value = trimmed.toDouble() != 0;
    return true;
}

// No trimming here: a leading or trailing blank makes the text fail, so callers trim first. ".5"
// and "5." pass; ".", "+", "1e" and "1e+" fail.
bool IsPlainNumberText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    // An exponent needs at least one digit after its optional sign, and anything left after it
    // fails the final check.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const qsizetype start = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

bool ReadNonFiniteText(QStringView text, double &value)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    // A sign may come before either word, but for NaN it is dropped: "-nan" gives a quiet NaN.
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    if (IsOneOf(rest, {u"infinity", u"inf"})) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (rest.compare(u"nan", Qt::CaseInsensitive) == 0) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

void AppendDoubleText(QString &out, double value)
{
    if (std::isnan(value)) {
        out += QLatin1StringView("NaN");
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? QLatin1StringView("Infinity") : QLatin1StringView("-Infinity");
        return;
    }
    // Zero is handled on its own so that negative zero keeps its sign as "-0".
    if (value == 0) {
        out += std::signbit(value) ? QLatin1StringView("-0") : QLatin1StringView("0");
        return;
    }

    // The shortest digits that read back to the same double, as
    // "d.ddde+xx"; only the notation is ours.
    char buffer[40];
    // Scientific format with no precision gives the shortest round-trip digits, for example 123.45
    // as "1.2345e+02"; one byte is kept back for the terminator.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific);
    *written.ptr = '\0';
    char digits[24];
    int count = 0;
    const char *p = buffer;
    // Collects the mantissa digits without the point and leaves p on the 'e'. For "1.2345e+02",
    // digits is "12345" (count 5) and the exponent is 2, so point is 3.
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    const int exponent = std::atoi(p + 1);
    const int point = exponent + 1; // digits before the decimal point

    // Composed in place and appended once: this runs for every double of
    // every row.
    char text[48]; // sign, 21 digits and zeros, or "0." with 5 zeros and 17 digits, or d.ddde-xxx
    char *t = text;
    if (value < 0)
        *t++ = '-';
    // Whole numbers of up to 21 digits are the digits padded with zeros, so 1e20 becomes 1
    // followed by 20 zeros.
    if (point >= count && point <= 21) {
        t = std::copy(digits, digits + count, t);
        t = std::fill_n(t, point - count, '0');
    } else if (point > 0 && point <= 21) {
        // The point falls inside the digits: 123.45 is written as "123", then ".", then "45".
        t = std::copy(digits, digits + point, t);
        *t++ = '.';
        t = std::copy(digits + point, digits + count, t);
    } else if (point > -6 && point <= 0) {
        *t++ = '0';
        *t++ = '.';
        // Small magnitudes down to point -5 are written in plain decimal: 1e-6 has exponent -6 and
        // point -5, and becomes "0." plus five zeros and "1".
        t = std::fill_n(t, -point, '0');
        t = std::copy(digits, digits + count, t);
    } else {
        *t++ = digits[0];
        // Every other value, such as 1e21 or 1e-7, keeps mantissa and exponent; a single digit
        // gets no point, which gives "1e+21".
        if (count > 1) {
            *t++ = '.';
            t = std::copy(digits + 1, digits + count, t);
        }
        *t++ = 'e';
        *t++ = exponent < 0 ? '-' : '+';
        t = std::to_chars(t, text + sizeof text, std::abs(exponent)).ptr;
    }
    out += QLatin1StringView(text, t - text);
}

QString DoubleText(double value)
{
    QString out;
    out.reserve(24);
    AppendDoubleText(out, value);
    return out;
}

bool ReadIntegerText(QStringView input, qint64 &value)
{
    const QStringView text = input.trimmed();
    if (!IsPlainNumberText(text))
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+')
        negative = text[i++] == u'-';
    QString digits;
    int fraction = 0; // digits after the point
    bool point = false;
    // Digits are kept in order without the point, and fraction counts the ones after it, so
    // "12.50" gives "1250" and 2.
    for (; i < text.size() && text[i] != u'e' && text[i] != u'E'; ++i) {
        if (text[i] == u'.')
            point = true;
        else {
            digits += text[i];
            fraction += point ? 1 : 0;
        }
    }
    bool ok = true;
    // The exponent must fit an int; a larger one fails here.
    const int exponent = i < text.size() ? text.mid(i + 1).toInt(&ok) : 0;
    if (!ok)
        return false;
    // The whole number is digits shifted by (exponent - fraction) places.
    const long long shift = (long long)exponent - fraction;
    // A negative shift drops that many trailing digits, and all of them must be zeros. "12.0"
    // keeps "12" and "12.5" fails. For "5e-3", cut is -2, so every digit is checked and the text
    // fails. "0e-30" leaves nothing and reads as 0.
    if (shift < 0) {
        const qsizetype cut = digits.size() + shift; // may be negative
        for (qsizetype k = std::max<qsizetype>(cut, 0); k < digits.size(); ++k)
            if (digits[k] != u'0')
                return false;
        digits.truncate(std::max<qsizetype>(cut, 0));
    } else {
        // Leading zeros are removed first so that the shift alone bounds the size; "-0" and "000"
        // end up empty and read as 0.
        while (!digits.isEmpty() && digits.front() == u'0')
            digits.remove(0, 1);
        if (!digits.isEmpty()) {
            // With a non-zero digit, a shift above 19 means at least 10^20, which is past any
            // qint64, so it is refused before a long string of zeros is built.
            if (shift > 19)
                return false;
            digits += QString(qsizetype(shift), u'0');
        }
    }
    unsigned __int128 magnitude = 0;
    for (QChar c : std::as_const(digits)) {
        magnitude = magnitude * 10 + unsigned(c.unicode() - u'0');
        // The limit is one above the qint64 maximum so that -9223372036854775808 can still be
        // read; the loop stops at the first digit that passes it, so 128 bits never overflow.
        if (magnitude > (unsigned __int128)std::numeric_limits<qint64>::max() + 1)
            return false;
    }
    if (!negative && magnitude > (unsigned __int128)std::numeric_limits<qint64>::max())
        return false;
    // Negating in 128 bits before narrowing yields the qint64 minimum for that one magnitude.
    value = negative ? qint64(-(__int128)magnitude) : qint64(magnitude);
    return true;
}
