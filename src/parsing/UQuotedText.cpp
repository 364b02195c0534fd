/*
 * Pulls the text out of a leading quote pair and turns doubled quotes into one: with quote ' the
 * text 'it''s' x gives it's.
 */
#include "parsing/UQuotedText.h"

QString ExtractQuoted(const QString &text, QChar quote)
{
    if (text.isEmpty() || text.at(0) != quote)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                result += quote;
                ++i;
                continue;
            }
            break;
        }
        result += c;
    }
    return result;
}
