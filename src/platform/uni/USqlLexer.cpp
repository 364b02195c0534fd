/*
 * Finds where quoted spans and comments end in SQL text, for the parameter parser and the script
 * splitter. SkipSpan looks at one position and, by its first one or two characters, hands off to
 * the helpers for doubled-quote, Oracle q-quote and dollar-quote forms. Each helper returns the
 * end of the text when a span is left open, so callers always move forward. HasCode walks a text
 * span by span with SkipSpan to tell code from white space and comments.
 */
#include "platform/uni/USqlLexer.h"

namespace SqlLexer {

namespace {

// Returns the position after the closing quote. In 'it''s' the doubled quote is stepped over. With
// backslashEscapes a backslash skips the next character, so in E'a\'b' the inner quote does not
// close.
qsizetype SkipQuoted(QStringView sql, qsizetype pos, QChar quote, bool backslashEscapes)
{
    // pos is on the opening quote; a doubled quote stands for one quote.
    const qsizetype n = sql.size();
    for (qsizetype i = pos + 1; i < n; ++i) {
        if (backslashEscapes && sql[i] == u'\\') {
            ++i;
            continue;
        }
        if (sql[i] == quote) {
            if (i + 1 < n && sql[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return n;
}

// Oracle's alternative quoting: q'[...]', q'{...}', q'<...>', q'(...)' or
// q'X...X' with any other delimiter X; pos is on the opening quote.
qsizetype SkipOracleQQuote(QStringView sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    if (pos + 1 >= n)
        return n;
    // A bracket opener closes with its partner; any other character closes with itself, as in
    // q'!x!'.
    QChar close = sql[pos + 1];
    switch (close.unicode()) {
    case u'[': close = u']'; break;
    case u'{': close = u'}'; break;
    case u'<': close = u'>'; break;
    case u'(': close = u')'; break;
    default: break;
    }
    // The delimiter closes only when a quote follows it, so in q'[a]b]' the first ']' is part of
    // the text.
    for (qsizetype i = pos + 2; i + 1 < n; ++i)
        if (sql[i] == close && sql[i + 1] == u'\'')
            return i + 2;
    return n;
}

// PostgreSQL dollar quoting: $$...$$ or $tag$...$tag$; returns pos when the
// "$" does not open one (for example $1 or a "$" inside an Oracle name).
qsizetype SkipDollarQuote(QStringView sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    // A "$" after an identifier character belongs to a name such as v$session and opens no quote.
    if (pos > 0 && IsIdentifierChar(sql[pos - 1]))
        return pos;
    qsizetype i = pos + 1;
    // A digit after "$" makes a numbered marker such as $1.
    if (i < n && sql[i].isDigit())
        return pos;
    while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_'))
        ++i;
    if (i >= n || sql[i] != u'$')
        return pos;
    // The tag includes both dollar signs, and the body ends at the next identical tag, as in $fn$
    // ... $fn$.
    const QStringView tag = sql.sliced(pos, i - pos + 1);
    const qsizetype close = sql.indexOf(tag, i + 1);
    return close < 0 ? n : close + tag.size();
}

bool StartsWordAt(QStringView sql, qsizetype pos)
{
    return pos == 0 || !IsIdentifierChar(sql[pos - 1]);
}

} // namespace

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

qsizetype SkipSpan(QStringView sql, qsizetype pos, TSpan *kind)
{
    TSpan found = TSpan::None;
    qsizetype end = pos;
    const qsizetype n = sql.size();
    // pos must lie inside the text. At the last position next is a null character, which matches
    // none of the tests below.
    const QChar c = sql[pos];
    const QChar next = pos + 1 < n ? sql[pos + 1] : QChar();

    if (c == u'\'') {
        found = TSpan::Literal;
        end = SkipQuoted(sql, pos, u'\'', false);
    } else if (c == u'"') {
        found = TSpan::Literal;
        end = SkipQuoted(sql, pos, u'"', false);
    } else if (c == u'-' && next == u'-') {
        found = TSpan::Comment;
        const qsizetype lineEnd = sql.indexOf(u'\n', pos);
        end = lineEnd < 0 ? n : lineEnd;
    } else if (c == u'/' && next == u'*') {
        found = TSpan::Comment;
        const qsizetype close = sql.indexOf(u"*/", pos + 2);
        end = close < 0 ? n : close + 2;
    } else if ((c == u'q' || c == u'Q') && next == u'\'' && StartsWordAt(sql, pos)) {
        found = TSpan::Literal;
        end = SkipOracleQQuote(sql, pos + 1);
    } else if ((c == u'n' || c == u'N') && (next == u'q' || next == u'Q') && pos + 2 < n && sql[pos + 2] == u'\''
               && StartsWordAt(sql, pos)) {
        found = TSpan::Literal;
        end = SkipOracleQQuote(sql, pos + 2);
    } else if ((c == u'e' || c == u'E') && next == u'\'' && StartsWordAt(sql, pos)) {
        found = TSpan::Literal;
        end = SkipQuoted(sql, pos + 1, u'\'', true);
    } else if (c == u'$') {
        end = SkipDollarQuote(sql, pos);
        if (end != pos)
            found = TSpan::Literal;
    }
    if (kind)
        *kind = found;
    return end;
}

bool HasCode(QStringView sql)
{
    qsizetype pos = 0;
    while (pos < sql.size()) {
        TSpan kind;
        const qsizetype end = SkipSpan(sql, pos, &kind);
        // A literal counts as code even when it is the whole text.
        if (kind == TSpan::Literal)
            return true;
        if (kind == TSpan::Comment) {
            pos = end;
            continue;
        }
        if (!sql[pos].isSpace())
            return true;
        ++pos;
    }
    return false;
}

} // namespace SqlLexer
