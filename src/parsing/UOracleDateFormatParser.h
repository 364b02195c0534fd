#pragma once

#include "parsing/UDateFormatParser.h"

#include <memory>

// The Oracle form of the date parser: format names in Oracle notation
// ("yyyy-mm-ddThh24:mi:ss.fffZ" is YYYY-MM-DD"T"HH24:MI:SS.FF3"Z"), the
// TO_DATE / TO_TIMESTAMP / TO_TIMESTAMP_TZ expressions around a bind
// parameter, and value texts Oracle can read (six fraction digits at most,
// English month and AM/PM words, "sysdate" as the current time).
class TOracleDateFormatParser : public TDateFormatParser
{
public:
    explicit TOracleDateFormatParser(const QLocale &locale = QLocale::system());

    QString ToTargetFormat(const QString &formatName) const override;
    // "ParamName" in the result stands for the bind parameter.
    QString BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const override;

protected:
    void InitTargetFormats() override;
    void AdjustValueText() override;
    void FinishValueText() override;

private:
    QString SysdateText() const;
};

// The name the class registry knows this parser by, and its factory.
inline constexpr QStringView kOracleDateFormatParserClassName = u"UOracleDateFormatParser.TOracleDateFormatParser";
std::unique_ptr<TDateFormatParser> CreateOracleDateFormatParser();
