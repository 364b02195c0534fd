/*
 * Collects a statement's ":name" parameters and, for libpq, rewrites them to "$k". ParseSqlParams
 * steps past every span that SqlLexer::SkipSpan reports and looks at each remaining colon.
 * StartsParamName decides what may follow the colon, and IndexOfName merges repeated names.
 */
#include "platform/uni/USqlParams.h"

#include "platform/uni/USqlLexer.h"

namespace {

// A linear search without regard to case, so :Id and :ID share one entry.
qsizetype IndexOfName(const QStringList &names, QStringView name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (QStringView(names[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool StartsParamName(QChar c, TParamMarkers markers)
{
    // Oracle takes positional names like :1; with Numbered markers a digit after the colon stays
    // as text.
    if (c.isDigit())
        return markers == TParamMarkers::Named;
    return c.isLetter() || c == u'_';
}

} // namespace

TParsedSql ParseSqlParams(const QString &sql, TParamMarkers markers)
{
    TParsedSql result;
    const QStringView text(sql);
    const qsizetype n = text.size();
    if (markers == TParamMarkers::Numbered)
        result.Sql.reserve(n);
    qsizetype copiedUpTo = 0; // Numbered: text before this position is already in result.Sql
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype spanEnd = SqlLexer::SkipSpan(text, pos);
        if (spanEnd != pos) {
            pos = spanEnd;
            continue;
        }
        if (text[pos] != u':') {
            ++pos;
            continue;
        }
        const QChar next = pos + 1 < n ? text[pos + 1] : QChar();
        if (next == u':') { // a cast, also the second colon of "a :: b"
            pos += 2;
            continue;
        }
        // This also passes over ":=" and a colon followed by white space.
        if (!StartsParamName(next, markers)) {
            ++pos;
            continue;
        }
        qsizetype end = pos + 1;
        while (end < n && SqlLexer::IsIdentifierChar(text[end]))
            ++end;
        const QStringView name = text.sliced(pos + 1, end - pos - 1);
        qsizetype index = IndexOfName(result.ParamNames, name);
        if (index < 0) {
            result.ParamNames.append(name.toString());
            index = result.ParamNames.size() - 1;
        }
        // Example: "a = :x or b = :X" becomes "a = $1 or b = $1", and ParamNames holds only "x".
        if (markers == TParamMarkers::Numbered) {
            result.Sql.append(text.sliced(copiedUpTo, pos - copiedUpTo));
            result.Sql.append(u'$');
            result.Sql.append(QString::number(index + 1));
            copiedUpTo = end;
        }
        pos = end;
    }
    if (markers == TParamMarkers::Numbered)
        result.Sql.append(text.sliced(copiedUpTo));
    else
        result.Sql = sql;
    return result;
}
