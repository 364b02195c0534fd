#include "mongo/mongoSaslPrep.h"

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace {

struct TRange
{
    char32_t First;
    char32_t Last;
};

template <size_t N>
bool InTable(char32_t c, const TRange (&table)[N])
{
    return std::any_of(std::begin(table), std::end(table), [c](const TRange &r) { return c >= r.First && c <= r.Last; });
}

// RFC 3454 table C.1.2: non-ASCII space characters.
constexpr TRange NonAsciiSpace[] = {
    {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Table B.1: commonly mapped to nothing.
constexpr TRange MappedToNothing[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180D},
    {0x200B, 0x200D}, {0x2060, 0x2060}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
};

// Tables C.1.2 and C.2.1 to C.9: what may not remain after mapping and
// normalisation. Non-characters (C.4) are tested apart by their pattern.
constexpr TRange Prohibited[] = {
    // C.1.2 non-ASCII space
    {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
    // C.2.1 ASCII control
    {0x0000, 0x001F}, {0x007F, 0x007F},
    // C.2.2 non-ASCII control
    {0x0080, 0x009F}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x180E, 0x180E}, {0x200C, 0x200D}, {0x2028, 0x2029},
    {0x2060, 0x2063}, {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFC}, {0x1D173, 0x1D17A},
    // C.3 private use
    {0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
    // C.4 non-character code points of the BMP block (the plane ends below)
    {0xFDD0, 0xFDEF},
    // C.5 surrogate codes (an unpaired surrogate in the QString)
    {0xD800, 0xDFFF},
    // C.6 inappropriate for plain text
    {0xFFF9, 0xFFFD},
    // C.7 inappropriate for canonical representation
    {0x2FF0, 0x2FFB},
    // C.8 change display properties or deprecated
    {0x0340, 0x0341}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x206A, 0x206F},
    // C.9 tagging characters
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool IsProhibited(char32_t c)
{
    // C.4 also holds the last two code points of every plane (U+FFFE, U+1FFFF ...).
    return (c & 0xFFFE) == 0xFFFE || InTable(c, Prohibited);
}

// D.1 and D.2 are the characters of bidirectional category R/AL and L.
bool IsRandAL(char32_t c)
{
    const QChar::Direction d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL;
}
bool IsL(char32_t c) { return QChar::direction(c) == QChar::DirL; }

std::u32string CodePoints(const QString &text)
{
    // Decoded by hand: an unpaired surrogate stays its own value, which C.5
    // then refuses (QString::toUcs4 would turn it into U+FFFD).
    std::u32string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            out.push_back(QChar::surrogateToUcs4(c, text[++i]));
        else
            out.push_back(c.unicode());
    }
    return out;
}

[[noreturn]] void Refuse(const QString &why, char32_t c)
{
    const QString hex = QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    throw ESaslPrepError(QStringLiteral("SASLprep: %1 U+%2").arg(why, hex));
}

} // namespace

QString SaslPrep(const QString &text)
{
    // 1. Map (RFC 4013, 2.1); removal wins for U+200B, which both tables hold.
    std::u32string mapped;
    for (char32_t c : CodePoints(text)) {
        if (InTable(c, MappedToNothing))
            continue;
        if (c >= 0xD800 && c <= 0xDFFF) // C.5; caught here, as QString cannot carry it through normalisation
            Refuse(QStringLiteral("the text holds the prohibited character"), c);
        mapped.push_back(InTable(c, NonAsciiSpace) ? U' ' : c);
    }
    // 2. Normalise (2.2).
    const QString normalized =
        QString::fromUcs4(mapped.data(), qsizetype(mapped.size())).normalized(QString::NormalizationForm_KC);

    // 3. Prohibited output (2.3), 4. bidirectional characters (2.4, RFC 3454 section 6).
    const std::u32string out = CodePoints(normalized);
    bool hasRandAL = false, hasL = false;
    for (char32_t c : out) {
        if (IsProhibited(c))
            Refuse(QStringLiteral("the text holds the prohibited character"), c);
        hasRandAL = hasRandAL || IsRandAL(c);
        hasL = hasL || IsL(c);
    }
    if (hasRandAL) {
        if (hasL)
            throw ESaslPrepError(QStringLiteral("SASLprep: right-to-left text mixed with left-to-right characters"));
        if (!IsRandAL(out.front()) || !IsRandAL(out.back()))
            throw ESaslPrepError(
                QStringLiteral("SASLprep: right-to-left text must begin and end with a right-to-left character"));
    }
    return normalized;
}
