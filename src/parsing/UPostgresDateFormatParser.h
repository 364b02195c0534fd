#pragma once

#include "parsing/UOracleDateFormatParser.h"

// PostgreSQL reads Oracle's format masks with to_date and to_timestamp, but
// its to_date gives a date without the time of day, and it has no
// to_timestamp_tz: to_timestamp reads the zone (TZH:TZM) itself. The mask
// is therefore handed to the statement bare, for to_timestamp (to_date for
// date columns); the session's time zone is UTC, so a value without a zone
// is taken as UTC and one with a zone is converted to it.
class TPostgresDateFormatParser : public TOracleDateFormatParser
{
public:
    using TOracleDateFormatParser::TOracleDateFormatParser;

    QString BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const override;
};
