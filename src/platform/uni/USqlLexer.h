#pragma once

#include <QStringView>

// The lexical rules the parameter parser and the script splitter share: where
// string literals, quoted identifiers and comments end, so that a ":" or ";"
// inside them is never taken for a parameter or a statement end. It knows the
// Oracle forms ('..', q'[..]', "..", --, /* */) and the PostgreSQL ones
// (E'..' with backslash escapes, $tag$..$tag$).
namespace SqlLexer {

enum class TSpan { None, Literal, Comment };

// When a literal, quoted identifier or comment starts at pos, returns the
// position just after it (or the end of the text when it is not closed) and
// sets *kind; otherwise returns pos and sets *kind to None.
qsizetype SkipSpan(QStringView sql, qsizetype pos, TSpan *kind = nullptr);

// Characters that may continue an identifier or a parameter name.
bool IsIdentifierChar(QChar c);

// True when the text holds something other than white space and comments.
bool HasCode(QStringView sql);

} // namespace SqlLexer
