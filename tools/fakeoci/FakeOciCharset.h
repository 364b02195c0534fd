#pragma once

#include "FakeOciApi.h"

#include <string>

namespace FakeOci {

// The database character set the fake stores VARCHAR2, CHAR, CLOB and LONG
// values in (script line "charset NAME"); the national character set
// (NCHAR, NVARCHAR2, NCLOB) is always AL16UTF16, which holds every
// character. The client side is always AL32UTF8.
struct Charset
{
    std::string Name = "AL32UTF8";
    Oci::ub2 Id = Oci::AL32UTF8_ID;

    // Whether the set holds the code point.
    bool Holds(char32_t c) const;
    // The UTF-8 text as it comes back after a trip through this set: every
    // character the set cannot hold becomes "?", as Oracle's conversion does.
    std::string Convert(const std::string &utf8) const;
    // Length in the set's bytes (UTF-8 bytes for the Unicode sets).
    size_t ByteLength(const std::string &utf8) const;
};

// AL32UTF8, UTF8, WE8ISO8859P1, WE8MSWIN1252 and US7ASCII; false for others.
bool CharsetByName(const std::string &name, Charset &charset);

// UTF-16 code units of a UTF-8 text (what NVARCHAR2 lengths count).
size_t Utf16Units(const std::string &utf8);
size_t Utf8Characters(const std::string &utf8);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string &out, char32_t c);

} // namespace FakeOci
