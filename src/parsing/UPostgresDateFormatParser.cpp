#include "parsing/UPostgresDateFormatParser.h"

QString TPostgresDateFormatParser::BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const
{
    if (fieldType == ftDateTime || fieldType == ftTime)
        fieldType = ftTimeStamp;
    return TOracleDateFormatParser::BuildTargetExpression(formatOption, fieldType);
}
