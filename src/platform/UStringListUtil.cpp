#include "platform/UStringListUtil.h"

namespace StringListUtil {

namespace {
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }
} // namespace

int IndexOfName(const QStringList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        const int eq = list[i].indexOf(u'=');
        if (eq >= 0 && QStringView(list[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueOf(const QStringList &list, const QString &name)
{
    const int i = IndexOfName(list, name);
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
    if (!out.isEmpty())
        out.chop(1);
    return out;
}

QStringList SplitDelimited(const QString &text, QChar delimiter, QChar quote)
{
    QStringList result;
    const int n = text.size();
    int i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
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
            while (i < n && text[i] != delimiter && !IsBlank(text[i]))
                ++i;
            item = text.mid(start, i - start);
        }
        result << item;
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n)
                result << QString();
            ++i;
            while (i < n && IsBlank(text[i]))
                ++i;
        }
    }
    return result;
}

} // namespace StringListUtil
