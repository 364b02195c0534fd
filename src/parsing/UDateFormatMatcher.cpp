/*
 * Sends a column's format questions to the borrowed parser and answers empty when there is none;
 * SuggestFormat first asks the subclass whether it is enabled and the column holds dates.
 */
#include "parsing/UDateFormatMatcher.h"

QString TDateFormatMatcher::MatchFormat(int columnIndex, const TSampleRows &rows)
{
    TDateFormatParser *parser = GetParser();
    return parser ? parser->DetectColumnFormat(rows, columnIndex) : QString();
}

QString TDateFormatMatcher::SuggestFormat(const QString &columnName, int columnIndex, const TSampleRows &rows)
{
    // In this order, a disabled matcher never asks for its parser.
    if (!IsEnabled() || !IsDateColumn(columnName) || !GetParser())
        return QString();
    return MatchFormat(columnIndex, rows);
}

QStringList TDateFormatMatcher::GetFormatChoices() const
{
    TDateFormatParser *parser = GetParser();
    return parser ? parser->FormatChoices() : QStringList();
}
