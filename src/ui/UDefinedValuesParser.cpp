/*
 * Expands SQL*Plus-style DEFINE substitutions and finds or fills the remaining &name macros of a
 * script. ExpandDefines removes the DEFINE lines, stores their name=value pairs in FValues and
 * replaces each defined &&name; Value reads those pairs afterwards. MacroNames and FillMacros are
 * static and share ForEachMacro, which uses the SQL lexer to step over literals, quoted names and
 * comments, so macros are only found in plain SQL text.
 */
#include "ui/UDefinedValuesParser.h"

#include "platform/uni/USqlLexer.h"

#include <QRegularExpression>

namespace {

// Words split at blanks; a double-quoted stretch belongs to its word and
// loses its quotes.
QStringList SplitWords(const QString &text)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : text) {
        // A quote toggles quoting without being kept: 'a=1 b="x y"' gives "a=1" and "b=x y". A
        // lone "" still yields an empty word, because the quote sets inWord.
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no trailing blank to flush it, so it is added here.
    if (inWord)
        words << word;
    return words;
}

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }

// Calls visit(start, length, name) for each "&name" or "&&name" outside
// literals, quoted names and comments.
template <typename Visit>
void ForEachMacro(const QString &script, Visit visit)
{
    const QStringView text(script);
    qsizetype pos = 0;
    while (pos < text.size()) {
        // SkipSpan reports a span only when one starts at pos; the whole span is then jumped, so
        // an & inside a literal or comment is never seen.
        SqlLexer::TSpan span = SqlLexer::TSpan::None;
        const qsizetype after = SqlLexer::SkipSpan(text, pos, &span);
        if (span != SqlLexer::TSpan::None) {
            pos = after;
            continue;
        }
        if (text[pos] != u'&') {
            ++pos;
            continue;
        }
        // Example: "&&x1 " starting at p gives nameAt p+2 and end p+4, so visit(p, 4, "x1"); the
        // length covers both ampersands.
        qsizetype nameAt = pos + 1;
        if (nameAt < text.size() && text[nameAt] == u'&')
            ++nameAt;
        // An & or && not followed by a letter or underscore is not a macro, so "&&1" is passed
        // over. Jumping to nameAt also keeps the second & from being read again as a new start.
        if (nameAt >= text.size() || !IsNameStart(text[nameAt])) {
            pos = nameAt;
            continue;
        }
        qsizetype end = nameAt;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
            ++end;
        visit(pos, end - pos, script.mid(nameAt, end - nameAt));
        pos = end;
    }
}

} // namespace

QString TDefinedValuesParser::ExpandDefines(const QString &script)
{
    // Values from an earlier call are dropped first, so Values() reflects only this script.
    FValues.clear();
    static const QRegularExpression define(QStringLiteral("^\\s*DEFINE\\b(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    const QStringList lines = script.split(u'\n');
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = define.match(line);
        if (!match.hasMatch()) {
            kept << line;
            continue;
        }
        // The \b after DEFINE keeps a line starting with "DEFINED" as ordinary SQL.
        QString assignments = match.captured(1).trimmed();
        // "name = value" and "name= value" both mean name=value.
        while (assignments.contains(QLatin1String(" =")) || assignments.contains(QLatin1String("= ")))
            assignments.replace(QLatin1String(" ="), QLatin1String("=")).replace(QLatin1String("= "), QLatin1String("="));
        // Each word splits at its first '='. A word with no '=', or one that starts with '=' (eq
        // <= 0), is ignored; the value may be empty or contain further '=' signs.
        for (const QString &word : SplitWords(assignments)) {
            const qsizetype eq = word.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString name = word.left(eq);
            const QString value = word.mid(eq + 1);
            // A name defined again, in any case, overwrites the earlier value in place, keeping
            // the first spelling and position: "DEFINE a=1" then "DEFINE A=2" leaves (a, 2).
            bool replaced = false;
            for (auto &pair : FValues)
                if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
                    pair.second = value;
                    replaced = true;
                }
            if (!replaced)
                FValues.append({name, value});
        }
    }
    QString text = kept.join(u'\n');
    // Without any DEFINE values, the text is returned with only the DEFINE lines removed.
    if (FValues.isEmpty())
        return text;

    // Whole names only: "&&owner" must not eat the start of "&&owners".
    static const QRegularExpression reference(QStringLiteral("&&([\\d\\w]+)"));
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // A reference to an undefined name stays as written, because from is not advanced past it.
        if (!std::any_of(FValues.cbegin(), FValues.cend(), [&](const auto &pair) {
                return pair.first.compare(name, Qt::CaseInsensitive) == 0;
            }))
            continue;
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += Value(name);
        from = match.capturedEnd();
    }
    // The text after the last replaced reference is appended here.
    result += QStringView(text).mid(from);
    return result;
}

// Returns the first case-insensitive match; ExpandDefines keeps each name only once.
QString TDefinedValuesParser::Value(const QString &name) const
{
    for (const auto &pair : FValues)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

QStringList TDefinedValuesParser::MacroNames(const QString &script)
{
    QStringList names;
    // Names are compared without regard to case; the first spelling met is the one kept.
    ForEachMacro(script, [&](qsizetype, qsizetype, const QString &name) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    });
    return names;
}

QString TDefinedValuesParser::FillMacros(const QString &script, const std::function<QString(const QString &)> &value)
{
    QString result;
    qsizetype from = 0;
    // from marks the end of the previous macro, so the text between macros is copied unchanged.
    ForEachMacro(script, [&](qsizetype start, qsizetype length, const QString &name) {
        result += QStringView(script).mid(from, start - from);
        result += value(name);
        from = start + length;
    });
    result += QStringView(script).mid(from);
    return result;
}
