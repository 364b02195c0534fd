/*
 * Measures and converts UTF-8 text against the fake's database character set. Convert walks the
 * text with Next, re-encodes each code point that Holds accepts with AppendUtf8 and writes '?' for
 * the rest, so its result is still UTF-8; the two Unicode sets return the text unchanged.
 * ByteLength, Utf8Characters and Utf16Units count a text the way the set, or UTF-16, would.
 */
#include "FakeOciCharset.h"

#include <algorithm>
#include <array>

namespace FakeOci {

namespace {

// The characters of Windows-1252 in 0x80..0x9F.
constexpr std::array<char32_t, 27> KWindows1252Extra{0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                                     0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                                     0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[i]; advances i. Broken bytes give U+FFFD.
char32_t Next(const std::string &text, size_t &i)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // The lead byte's high bits give the continuation count: 0xE2 has top nibble 14, so extra is
    // 2; a stray continuation byte or 0xF8 and up gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text yields U+FFFD and skips only its lead byte; a
    // single ASCII byte never fails this test.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // For 0xE2 the mask is 0x3F >> 2 = 0x0F, keeping 0x02; each continuation byte then shifts in
    // six more low bits.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (byte(i + k) & 0x3F);
    i += extra + 1;
    return c;
}

} // namespace

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool Charset::Holds(char32_t c) const
{
    switch (Id) {
    case Oci::US7ASCII_ID: return c < 0x80;
    case Oci::WE8ISO8859P1_ID: return c < 0x100;
    case Oci::WE8MSWIN1252_ID:
        // Latin-1 code points outside the C1 range 0x80..0x9F, plus the Unicode characters
        // Windows-1252 places in those bytes.
        return (c < 0x100 && (c < 0x80 || c > 0x9F))
               || std::find(KWindows1252Extra.begin(), KWindows1252Extra.end(), c) != KWindows1252Extra.end();
    // Unicode ids and any id not listed hold every code point.
    default: return true;
    }
}

std::string Charset::Convert(const std::string &utf8) const
{
    if (Id == Oci::AL32UTF8_ID || Id == Oci::UTF8_ID)
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = Next(utf8, i);
        if (Holds(c))
            AppendUtf8(out, c);
        else
            out += '?';
    }
    return out;
}

size_t Charset::ByteLength(const std::string &utf8) const
{
    // The single-byte sets store one byte per character, so their length is the character count.
    return Id == Oci::AL32UTF8_ID || Id == Oci::UTF8_ID ? utf8.size() : Utf8Characters(utf8);
}

bool CharsetByName(const std::string &name, Charset &charset)
{
    static const std::pair<const char *, Oci::ub2> known[] = {{"AL32UTF8", Oci::AL32UTF8_ID},
                                                              {"UTF8", Oci::UTF8_ID},
                                                              {"WE8ISO8859P1", Oci::WE8ISO8859P1_ID},
                                                              {"WE8MSWIN1252", Oci::WE8MSWIN1252_ID},
                                                              {"US7ASCII", Oci::US7ASCII_ID}};
    for (const auto &[known_name, id] : known)
        if (name == known_name) {
            charset.Name = name;
            charset.Id = id;
            return true;
        }
    return false;
}

size_t Utf8Characters(const std::string &utf8)
{
    // Counts every byte that is not a 10xxxxxx continuation byte: "é" is two bytes and one
    // character.
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

size_t Utf16Units(const std::string &utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();)
        units += Next(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

} // namespace FakeOci
