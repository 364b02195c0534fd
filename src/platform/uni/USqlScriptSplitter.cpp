/*
 * Cuts a script into statements in one forward pass. SplitSqlScript checks each line start for a
 * lone "/" and lets SqlLexer::SkipSpan jump over comments and literals. At the first code
 * character of each statement it asks OpensPlSqlUnit, which reads words with NextWord, whether
 * semicolons must be kept. The finish lambda emits the text and resets this per-statement state.
 */
#include "platform/uni/USqlScriptSplitter.h"

#include "platform/uni/USqlLexer.h"

namespace {

// Reads the next word of a statement head, skipping white space and comments.
QString NextWord(QStringView text, qsizetype &pos)
{
    const qsizetype n = text.size();
    while (pos < n) {
        SqlLexer::TSpan kind;
        const qsizetype end = SqlLexer::SkipSpan(text, pos, &kind);
        if (kind == SqlLexer::TSpan::Comment)
            pos = end;
        else if (text[pos].isSpace())
            ++pos;
        else
            break;
    }
    // The word is empty when the next code character cannot belong to an identifier.
    const qsizetype start = pos;
    while (pos < n && SqlLexer::IsIdentifierChar(text[pos]))
        ++pos;
    return text.sliced(start, pos - start).toString().toUpper();
}

bool OpensPlSqlUnit(QStringView text)
{
    qsizetype pos = 0;
    QString word = NextWord(text, pos);
    if (word == u"DECLARE" || word == u"BEGIN")
        return true;
    if (word != u"CREATE")
        return false;
    word = NextWord(text, pos);
    if (word == u"OR") {
        if (NextWord(text, pos) != u"REPLACE")
            return false;
        word = NextWord(text, pos);
    }
    // Example: "create or replace editionable package p" reads CREATE, OR, REPLACE and
    // EDITIONABLE, then PACKAGE.
    if (word == u"EDITIONABLE" || word == u"NONEDITIONABLE")
        word = NextWord(text, pos);
    return word == u"FUNCTION" || word == u"PROCEDURE" || word == u"PACKAGE" || word == u"TRIGGER"
           || word == u"TYPE";
}

bool IsSlashLine(QStringView text, qsizetype lineStart, qsizetype lineEnd)
{
    return text.sliced(lineStart, lineEnd - lineStart).trimmed() == u"/";
}

} // namespace

QStringList SplitSqlScript(const QString &script, TScriptDialect dialect)
{
    QStringList statements;
    const QStringView text(script);
    const qsizetype n = text.size();
    qsizetype start = 0;
    bool headSeen = false; // the current statement's first code character was met
    bool inUnit = false;   // the current statement is a PL/SQL unit

    const auto finish = [&](qsizetype end, qsizetype next) {
        const QStringView statement = text.sliced(start, end - start);
        // Texts holding only white space and comments, such as the gap between two ";", are not
        // added.
        if (SqlLexer::HasCode(statement))
            statements.append(statement.trimmed().toString());
        start = next;
        headSeen = false;
        inUnit = false;
    };

    qsizetype pos = 0;
    while (pos < n) {
        // Line starts inside a literal or block comment are never visited, because those spans are
        // jumped over whole, so a "/" there does not split.
        if (pos == 0 || text[pos - 1] == u'\n') {
            qsizetype lineEnd = text.indexOf(u'\n', pos);
            if (lineEnd < 0)
                lineEnd = n;
            if (IsSlashLine(text, pos, lineEnd)) {
                // The statement ends before the "/" line, and the slash itself goes into neither
                // statement.
                finish(pos, lineEnd);
                pos = lineEnd;
                continue;
            }
        }
        SqlLexer::TSpan kind;
        const qsizetype spanEnd = SqlLexer::SkipSpan(text, pos, &kind);
        if (kind == SqlLexer::TSpan::Comment) {
            pos = spanEnd;
            continue;
        }
        // The head is the first code character, which may itself open a literal; comments before
        // it were skipped above.
        if (!headSeen && !text[pos].isSpace()) {
            headSeen = true;
            inUnit = dialect == TScriptDialect::Oracle && OpensPlSqlUnit(text.sliced(pos));
        }
        if (kind == SqlLexer::TSpan::Literal) {
            pos = spanEnd;
            continue;
        }
        if (text[pos] == u';' && !inUnit)
            finish(pos, pos + 1);
        ++pos;
    }
    // Emits the tail after the last terminator, such as a final statement without ";".
    finish(n, n);
    return statements;
}
