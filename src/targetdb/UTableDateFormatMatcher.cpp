/*
 * Answers a table destination's date questions by delegating to the table structure: its current
 * date parser, and whether a column is date/time.
 */
#include "targetdb/UTableDateFormatMatcher.h"

#include "targetdb/UTableStruct.h"

TTableDateFormatMatcher::TTableDateFormatMatcher(TTableStruct &tableStruct) : FTableStruct(tableStruct) {}

TDateFormatParser *TTableDateFormatMatcher::GetParser() const
{
    return &FTableStruct.DateParser();
}

bool TTableDateFormatMatcher::IsDateColumn(const QString &columnName) const
{
    return FTableStruct.IsDateTimeField(columnName);
}
