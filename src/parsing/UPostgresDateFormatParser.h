#pragma once

#include "parsing/UOracleDateFormatParser.h"

// PostgreSQL reads Oracle's format masks with to_date and to_timestamp, but
// its to_date gives a date without the time of day. Date-time and time
// values therefore go through to_timestamp.
class TPostgresDateFormatParser : public TOracleDateFormatParser
{
public:
    using TOracleDateFormatParser::TOracleDateFormatParser;

    QString BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const override;
};
