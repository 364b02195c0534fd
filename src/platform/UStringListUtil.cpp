/*
 * Implements name=value lookup over lists of "name=value" lines, a delimited text writer and
 * reader, and a nested quoted-field scheme for session values. The name functions all go through
 * IndexOfName, so they share one matching rule: the text before the first "=" compared without
 * regard to case. QuoteField writes fields that SplitFields followed by UnquoteField read back,
 * and SplitAndUnquoteFields runs one level of such a nested list.
 */
#include "platform/UStringListUtil.h"

namespace StringListUtil {

namespace {
// Codes 1 to 32 count as blanks; NUL does not.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }
} // namespace

int IndexOfName(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        const int eq = list[i].indexOf(u'=');
        // Only the text before the first = is compared, so the entry "a=b=c" matches the name "a"
        // but not "a=b".
        if (eq >= 0 && QStringView(list[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueOf(const QStringList &list, const QString &name)
{
    const int i = IndexOfName(list, name);
    // The value is everything after the first =: the entry "Host=a=b" gives "a=b" for the name
    // "host".
    return i < 0 ? QString() : list[i].mid(list[i].indexOf(u'=') + 1);
}

QString NameOf(const QString &entry)
{
    const int eq = entry.indexOf(u'=');
    return eq < 0 ? QString() : entry.left(eq);
}

void SetValue(QStringList &list, const QString &name, const QString &value)
{
    const int i = IndexOfName(list, name);
    // An existing entry keeps its place in the list but takes the given name's spelling of case.
    if (i < 0)
        list << name + u'=' + value;
    else
        list[i] = name + u'=' + value;
}

QString DelimitedText(const QStringList &items, QChar delimiter, QChar quote)
{
    QString out;
    for (const QString &item : items) {
        bool needsQuote = false;
        for (QChar c : item) {
            // Codes up to 32 take in NUL and space as well as control characters, so "a b" is
            // written between quotes.
            if (c.unicode() <= 32 || c == quote || c == delimiter) {
                needsQuote = true;
                break;
            }
        }
        if (needsQuote) {
            QString doubled = item;
            doubled.replace(quote, QString(quote) + quote);
            out += quote + doubled + quote;
        } else {
            out += item;
        }
        out += delimiter;
    }
    // Drops the trailing delimiter; a list of one empty item yields empty text, just as an empty
    // list does.
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

QStringList SplitDelimited(const QString &text, QChar delimiter, QChar quote)
{
    QStringList result;
    const int n = text.size();
    int i = 0;
    // Blanks before the first item are skipped.
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    // A doubled quote inside a quoted item stands for one quote; a quote that is
                    // not doubled closes the item, and an item left open runs to the end of the
                    // text.
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const int start = i;
            // An unquoted item ends at the delimiter or at a blank, so "a b" splits into the two
            // items a and b.
            while (i < n && text[i] != delimiter && !IsBlank(text[i]))
                ++i;
            item = text.mid(start, i - start);
        }
        result << item;
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == delimiter) {
            // A delimiter as the very last character adds a final empty item: "a,b," gives {a, b,
            // ""}, while "a,,b" gives {a, "", b} through an empty unquoted item.
            if (i + 1 == n)
                result << QString();
            ++i;
            while (i < n && IsBlank(text[i]))
                ++i;
        }
    }
    return result;
}

QString QuoteField(const QString &field, QStringView separators)
{
    // A leading quote or a blank at either end forces quotes, so the field reads back with its
    // quotes and spaces unchanged.
    bool needsQuote = field.startsWith(u'"') || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    for (qsizetype i = 0; !needsQuote && i < field.size(); ++i)
        needsQuote = separators.contains(field[i]) || field[i] == u'"';
    if (!needsQuote)
        return field;
    QString doubled = field;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QStringList SplitFields(const QString &text, QChar separator, QStringView fieldStarts)
{
    QStringList parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"')
                    ++i; // a doubled quote inside the field
                else
                    quoted = false;
            }
            continue;
        }
        // Example with separator | and fieldStarts ";|": the text "a|b";c|d (with those quotes)
        // splits into "a|b";c and d, because the quote at position 0 opens a field and the inner |
        // falls inside it.
        if (c == u'"' && (i == 0 || fieldStarts.contains(text[i - 1]))) {
            quoted = true;
        } else if (c == separator) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The last part is always added, so empty text gives one empty part.
    parts << text.mid(start);
    return parts;
}

QString UnquoteField(const QString &field)
{
    // Text shorter than two characters or not wrapped in quotes comes back unchanged, so a lone
    // quote stays as it is.
    if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"'))
        return field;
    QString inner = field.mid(1, field.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

QStringList SplitAndUnquoteFields(const QString &text, QChar separator, QStringView fieldStarts)
{
    QStringList parts = SplitFields(text, separator, fieldStarts);
    // Continuing the SplitFields example, "a|b";c split at ; gives a|b and c once each part is
    // unquoted.
    for (QString &part : parts)
        part = UnquoteField(part);
    return parts;
}

} // namespace StringListUtil
