#include "ParsingTestSupport.h"
#include "parsing/UConvertError.h"
#include "parsing/UDateFormatParser.h"
#include "parsing/UOracleDateFormatParser.h"

#include <gtest/gtest.h>

namespace
{

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);

struct TParseCase {
    const char16_t *Text;
    const char16_t *Format;
    const char16_t *Expected; // "yyyy-mm-dd hh:nn:ss.zzz", or nullptr for a conversion error
};

const TParseCase kParseCases[] = {
    {u"2021-03-04 05:06:07", u"yyyy-mm-dd hh24:mi:ss", u"2021-03-04 05:06:07.000"},
    {u"2021-03-04 05:06:07", u"dd/mm/yyyy", u"1900-01-01 00:00:00.000"}, // no match
    {u"2021-03-04", u"no such format", u"1900-01-01 00:00:00.000"},
    {u"2021-03-04", u"YYYY-MM-DD", u"2021-03-04 00:00:00.000"}, // names are found in any case
    {u"04 Mar 2021", u"dd mon yyyy", u"2021-03-04 00:00:00.000"},
    {u"Mar 4, 2021", u"mon dd, yyyy", u"2021-03-04 00:00:00.000"},
    {u"2021-03-04T05:06:07.089Z", u"yyyy-mm-ddThh24:mi:ss.fffZ", u"2021-03-04 05:06:07.089"},
    {u"04/Mar/2021:05:06:07 +0200", u"dd/mon/yyyy:hh24:mi:ss TZR", u"2021-03-04 05:06:07.000"}, // offset not applied
    {u"2021-03-04 05:06:07+02:30", u"yyyy-mm-dd hh24:mi:ssTZR", u"2021-03-04 05:06:07.000"},
    {u"03/04/21 05:06:07 PM", u"mm/dd/yy hh:mi:ss AM", u"2021-03-04 17:06:07.000"},
    {u"05:06:07", u"hh24:mi:ss", u"1900-01-01 05:06:07.000"},
    {u"44256", u"Excel Date", u"1900-01-01 00:00:00.000"},        // no date groups
    {u"  2021-03-04", u"yyyy-mm-dd", u"1900-01-01 00:00:00.000"}, // the text is matched as given
    // Readings that follow from assigning groups by their expression text:
    {u"19991231", u"yyyymmdd", u"1999-12-31 00:00:00.000"}, // the century group gives the century
    {u"2021-03-04 05:06:07.12", u"yyyy-mm-dd hh24:mi:ss.ff", u"2012-03-04 05:06:07.000"}, // ".12" is a year
    {u"March 4, 2021", u"mon dd, yyyy", u"2021-01-04 00:00:00.000"},                      // full names give month 1
    {u"2021-03-04 PM 05:06:07", u"yyyy-mm-dd AM hh:mi:ss", u"2021-03-04 17:06:07.000"},
    {u"2021-03-04 am 05:06:07", u"yyyy-mm-dd AM hh:mi:ss", u"2021-03-04 05:06:07.000"},
    {u"12:30:00 PM", u"hh24:mi:ss AM", u"1900-01-01 12:30:00.000"}, // 12 PM is noon
    {u"12:30:00 AM", u"hh24:mi:ss AM", u"1900-01-01 00:30:00.000"}, // and 12 AM midnight
    {u"2021-03-04 05:06:07.123456", u"yyyy-mm-dd hh24:mi:ss.ffffff", nullptr}, // 123456 milliseconds
    {u"2021-02-30", u"yyyy-mm-dd", nullptr},
    {u"2021-03-04 24:00:00", u"yyyy-mm-dd hh24:mi:ss", nullptr},
    {u"0000-03-04", u"yyyy-mm-dd", nullptr},
};

TEST(DateFormatParserTest, ParseDateText)
{
    TDateFormatParser parser(kEnglish);
    for (const TParseCase &c : kParseCases) {
        const QString text = QString::fromUtf16(c.Text);
        const QString format = QString::fromUtf16(c.Format);
        if (c.Expected) {
            EXPECT_EQ(DateValueText(parser.ParseDateText(text, format)), QString::fromUtf16(c.Expected))
                << text.toStdString() << " as " << format.toStdString();
        } else {
            EXPECT_THROW(parser.ParseDateText(text, format), EConvertError)
                << text.toStdString() << " as " << format.toStdString();
        }
    }
}

TEST(DateFormatParserTest, ParseDateTextReadsLocaleMonthNames)
{
    TDateFormatParser french(kFrench);
    EXPECT_EQ(DateValueText(french.ParseDateText(QStringLiteral("04 mars 2021"), QStringLiteral("dd mon yyyy"))),
              u"2021-03-04 00:00:00.000");
    EXPECT_EQ(DateValueText(french.ParseDateText(QStringLiteral("04 déc. 2021"), QStringLiteral("dd mon yyyy"))),
              u"2021-12-04 00:00:00.000");
    // English names are understood whatever the locale.
    EXPECT_EQ(DateValueText(french.ParseDateText(QStringLiteral("04 Oct 2021"), QStringLiteral("dd mon yyyy"))),
              u"2021-10-04 00:00:00.000");
}

TEST(DateFormatParserTest, ParseDateTextOfLongAndOddTexts)
{
    TDateFormatParser parser(kEnglish);
    const QString longText = QString(10000, u'1');
    for (const TParseCase &c : kParseCases) {
        const QString format = QString::fromUtf16(c.Format);
        EXPECT_EQ(parser.ParseDateText(longText, format), 2.0) << format.toStdString();
        EXPECT_EQ(parser.ParseDateText(QString(), format), 2.0) << format.toStdString();
    }
}

TEST(DateFormatParserTest, DetectColumnFormat)
{
    TDateFormatParser parser(kEnglish);
    const QString fallback = QStringLiteral("yyyy-mm-dd hh24:mi:ss");
    const struct {
        TSampleRows Rows;
        int Column;
        QString Expected;
    } cases[] = {
        {{{"x", "2021-03-04"}, {"y", "N/A"}, {"z", ""}}, 1, QStringLiteral("yyyy-mm-dd")},
        {{{"2021-03-04"}, {"n/a"}, {"44256"}}, 0, QStringLiteral("Excel Date")}, // the last decides
        {{{"2021-03-04"}, {"junk"}}, 0, fallback},
        {{{"junk"}, {"more junk"}}, 0, fallback},
        {{}, 0, fallback},
        {{{"2021-03-04"}}, 1, fallback}, // no such column
        {{{"2021-03-04"}}, -1, fallback},
        {{{"a", "2021-03-04"}, {"b"}}, 1, QStringLiteral("yyyy-mm-dd")}, // short rows are passed over
        // A missing value as a MongoDB source writes it decides nothing.
        {{{"2021-03-04"}, {"null"}, {"(null)"}}, 0, QStringLiteral("yyyy-mm-dd")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser.DetectColumnFormat(c.Rows, c.Column), c.Expected);
}

// MongoDB data often holds one column's dates in several ISO 8601 forms; a
// value not of the column's form is written in it, as the same UTC moment.
TEST(DateFormatParserTest, AnIsoValueOfAnotherFormIsConvertedByItsOwnForm)
{
    TOracleDateFormatParser parser(kEnglish);
    const QString column = parser.ToTargetFormat(QStringLiteral("yyyy-mm-ddThh24:mi:ss.fff"));
    const struct {
        const char16_t *Text;
        const char16_t *Expected;
    } cases[] = {
        {u"2024-02-29T12:34:56.789", u"2024-02-29T12:34:56.789"},
        {u"2024-02-29T12:34:56Z", u"2024-02-29T12:34:56.000"},
        {u"2024-02-29T12:34:56.789Z", u"2024-02-29T12:34:56.789"},
        {u"2024-02-29T12:34:56.789+05:00", u"2024-02-29T07:34:56.789"},
        {u"2024-02-29 12:34:56.789123", u"2024-02-29T12:34:56.789"},
        {u"1960-01-02", u"1960-01-02T00:00:00.000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser.ConvertDateText(QString::fromUtf16(c.Text), column), QString::fromUtf16(c.Expected))
            << QString::fromUtf16(c.Text).toStdString();
    // Other column forms, month names and 12-hour clocks included.
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("2024-02-29T17:04:05+01:00"), QStringLiteral("DD/MM/YYYY HH24:MI:SS")),
              u"29/02/2024 16:04:05");
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("2024-02-29T17:04:05Z"), QStringLiteral("MON DD YYYY HH:MIAM")), u"feb 29 2024 05:04PM"); // month names go to Oracle in English
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("2024-02-29T17:04:05Z"), QStringLiteral("DY, DD MON YYYY")), u"Thu, 29 feb 2024");
    // Neither of the column's form nor ISO 8601, or no real date: refused
    // here, so that no lenient target reads it as another date. A two-digit
    // year cannot hold 1960.
    const struct {
        const char16_t *Text;
        const char16_t *Format;
    } refused[] = {
        {u"not a date", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3"},
        {u"0.1", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3"},
        {u"2021-02-31T00:00:00.000", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3"},
        {u"1960-01-02", u"DD/MM/YY"},
    };
    for (const auto &c : refused)
        EXPECT_THROW(parser.ConvertDateText(QString::fromUtf16(c.Text), QString::fromUtf16(c.Format)), EConvertError)
            << QString::fromUtf16(c.Text).toStdString();
    try {
        parser.ConvertDateText(QStringLiteral("true"), column);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), u"'true' is not a date of the form YYYY-MM-DD\"T\"HH24:MI:SS.FF3");
    }
    // The current date's word and masks of the user's own go to the target as they are.
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("junk"), QStringLiteral("YYYY-MM-DD HH12")), u"junk");
}

TEST(DateFormatParserTest, DetectColumnRawFormat)
{
    TDateFormatParser parser(kEnglish);
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04"}, {""}}, 0), u"yyyy-mm-dd");
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04"}, {"N/A"}}, 0), u"yyyy-mm-dd"); // N/A is no value
    // A column is one of dates only when every value in it is a date.
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04"}, {"junk"}, {"2021-03-05"}}, 0), u"CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnRawFormat({{"20000101"}, {"20000100"}}, 0), u"CANNOT DETECT");
    // Mixed ISO 8601 forms: the last one names the format.
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04T05:06:07Z"}, {"2021-03-04T05:06:07.089"}}, 0),
              u"yyyy-mm-ddThh24:mi:ss.fff");
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04"}, {"null"}}, 0), u"yyyy-mm-dd");
    EXPECT_EQ(parser.DetectColumnRawFormat({{""}, {""}}, 0), u"CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnRawFormat({}, 0), u"CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnRawFormat({{"2021-03-04"}}, 3), u"CANNOT DETECT");
}

struct TConvertCase {
    const char16_t *Text;
    const char16_t *Option;
    const char16_t *Expected;
};

TEST(DateFormatParserTest, ConvertExcelSerials)
{
    const TConvertCase cases[] = {
        {u"44256.5", u"Excel DateTime", u"2021-03-01 12:00:00"},
        {u"44256", u"Excel Date", u"2021-03-01"},
        {u"44256", u"Excel DateTime", u"2021-03-01"}, // no point, no time
        {u"0.25", u"Excel Time", u"06:00:00"},
        {u"61", u"Excel Date", u"1900-03-01"},
        {u"1", u"Excel Date", u"1899-12-31"},
        {u"0.99999999", u"Excel Time", u"23:59:59"},
        {u"junk", u"Excel Date", u"00:00:00"}, // not a number counts as 0
        {u"-0.25", u"Excel Time", u"06:00:00"},
        {u"2958465.5", u"Excel DateTime", u"9999-12-31 12:00:00"},
        {u"44256.5", u"detect per record", u"2021-03-01 12:00:00"},
        {u"2021-03-04", u"detect per record", u"2021-03-04"},
        {u"2021-03-04", u"yyyy-mm-dd", u"2021-03-04"},
        {u"", u"Excel Date", u""},
    };
    TDateFormatParser parser(kEnglish);
    for (const TConvertCase &c : cases)
        EXPECT_EQ(parser.ConvertDateText(QString::fromUtf16(c.Text), QString::fromUtf16(c.Option)),
                  QString::fromUtf16(c.Expected))
            << QString::fromUtf16(c.Text).toStdString();
}

// Serials in documents carry a point; a comma-locale user's own texts carry a
// comma. Both must read as the same serial.
TEST(DateFormatParserTest, ConvertExcelSerialsInACommaLocale)
{
    TDateFormatParser parser(kGerman);
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("44256.5"), QStringLiteral("Excel DateTime")),
              u"2021-03-01 12:00:00");
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("44256,5"), QStringLiteral("Excel DateTime")),
              u"2021-03-01 12:00:00");
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("0,25"), QStringLiteral("Excel Time")), u"06:00:00");
}

TEST(DateFormatParserTest, ExcelSerialsOutsideTheDatesRaise)
{
    const struct {
        QLocale Locale;
        const char16_t *Text;
        const char16_t *Message;
    } cases[] = {
        {kEnglish, u"2958466", u"'2958466' is not a valid date and time"},
        {kEnglish, u"-693594", u"'-693594' is not a valid date and time"},
        {kEnglish, u"1e20", u"'100000000000000000000' is not a valid date and time"},
        {kGerman, u"1.5e21", u"'1.5e+21' is not a valid date and time"},
    };
    for (const auto &c : cases) {
        TDateFormatParser parser(c.Locale);
        try {
            parser.ConvertDateText(QString::fromUtf16(c.Text), QStringLiteral("Excel DateTime"));
            ADD_FAILURE() << "no error for " << QString::fromUtf16(c.Text).toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.Message));
        }
    }
}

TEST(DateFormatParserTest, BaseNotationAndChoices)
{
    TDateFormatParser parser(kEnglish);
    EXPECT_EQ(parser.DefaultFormat(), u"yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.ToTargetFormat(QStringLiteral("dd mon yyyy")), u"dd mon yyyy");
    EXPECT_EQ(parser.DetectTargetFormat(QStringLiteral("junk")), u"yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectTargetFormat(QStringLiteral("2021-03-04")), u"yyyy-mm-dd");
    EXPECT_EQ(parser.TargetFormatOf(QStringLiteral("isodate")), u"yyyy-mm-ddThh24:mi:ss.fffTZR");
    EXPECT_EQ(parser.BuildTargetExpression(QStringLiteral("yyyy-mm-dd"), ftDateTime), u"yyyy-mm-dd");
    EXPECT_EQ(parser.BuildTargetExpression(QStringLiteral("yyyy'-mm"), ftDateTime), u"yyyy''-mm");

    const QStringList &choices = parser.FormatChoices();
    ASSERT_EQ(choices.size(), 89);
    EXPECT_EQ(choices.first(), u"Auto Detect");
    EXPECT_EQ(choices.at(1), u"dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(choices.last(), u"Excel DateTime");
}

} // namespace
