/*
 * Asks the borrowed parser for a column's raw format and returns it in target notation, or an
 * empty string when there is no parser or the format cannot be written.
 */
#include "parsing/UFileDateFormatMatcher.h"

QString TFileDateFormatMatcher::MatchFormat(int columnIndex, const TSampleRows &rows)
{
    TDateFormatParser *parser = GetParser();
    if (!parser)
        return QString();
    const QString format = parser->DetectColumnRawFormat(rows, columnIndex);
    if (format.toUpper() == u"CANNOT DETECT" || format.contains(u"EXCEL", Qt::CaseInsensitive) || format == u"yyyymm")
        return QString();
    return parser->ToTargetFormat(format);
}
