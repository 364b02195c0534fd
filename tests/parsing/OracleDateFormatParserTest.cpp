/*
 * Checks the Oracle date parser, which reads dates as the base parser does but speaks Oracle
 * notation. It maps the program's own format names to Oracle masks and lists its format choices in
 * that notation. It also builds, per column type, the SQL expression a value is loaded through.
 * ConvertDateText prepares each value for its mask: it translates locale month and AM/PM words,
 * unwraps ISODate texts, rewrites other ISO 8601 forms and Excel serials, and replaces SYSDATE. A
 * format's need for translation is cached until ClearCaches, and a factory returns the parser
 * behind the base type.
 */
#include "ParsingTestSupport.h"
#include "parsing/UOracleDateFormatParser.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kChinese(QLocale::Chinese, QLocale::China);

struct TTextCase {
    const char16_t *Input;
    const char16_t *Expected;
};

TEST(OracleDateFormatParserTest, ToTargetFormat)
{
    // The mapping rules: 'f' repeated n times becomes FFn, TZR becomes TZH:TZM, and a bare T or Z
    // is quoted as a literal. Everything else is upper-cased, and the T inside TZR stays unquoted.
    // Named options such as the Excel ones are only upper-cased.
    const TTextCase cases[] = {
        {u"yyyy-mm-ddThh24:mi:ss.fffZ", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3\"Z\""},
        {u"dd/mon/yyyy:hh24:mi:ss TZR", u"DD/MON/YYYY:HH24:MI:SS TZH:TZM"},
        {u"Cannot Detect", u"CANNOT DETECT"},
        {u"Auto Detect", u"AUTO DETECT"},
        {u"yyyy-mm-dd hh24:mi:ss.fffffff TZR", u"YYYY-MM-DD HH24:MI:SS.FF7 TZH:TZM"},
        {u"yyyy-mm-dd hh24:mi:ss.fffffffff", u"YYYY-MM-DD HH24:MI:SS.FF9"},
        {u"yyyy-mm-dd hh24:mi:ss.f", u"YYYY-MM-DD HH24:MI:SS.FF1"},
        {u"yyyy-mm-ddThh24:mi:ss.fffTZR", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM"},
        {u"yyyy-mm-dd hh24:mi:ssZ", u"YYYY-MM-DD HH24:MI:SS\"Z\""},
        {u"mon dd yyyy hh:miAM", u"MON DD YYYY HH:MIAM"},
        {u"Excel DateTime", u"EXCEL DATETIME"},
        {u"Excel Time", u"EXCEL TIME"},
        {u"ISODate", u"ISODATE"},
        // A target format given again comes back as it was.
        {u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3\"Z\"", u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3\"Z\""},
        {u"DD/MON/YYYY:HH24:MI:SS TZH:TZM", u"DD/MON/YYYY:HH24:MI:SS TZH:TZM"},
    };
    TOracleDateFormatParser parser(kEnglish);
    for (const TTextCase &c : cases)
        EXPECT_EQ(parser.ToTargetFormat(QString::fromUtf16(c.Input)), QString::fromUtf16(c.Expected));
    // The default is the base default written as an Oracle mask.
    EXPECT_EQ(parser.DefaultFormat(), u"YYYY-MM-DD HH24:MI:SS");
    // An ISODate text, with its argument, maps to the single mask with milliseconds and an offset.
    EXPECT_EQ(parser.TargetFormatOf(QStringLiteral("ISODate(\"x\")")), u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM");
}

TEST(OracleDateFormatParserTest, FormatChoicesAreInOracleNotation)
{
    TOracleDateFormatParser parser(kEnglish);
    const QStringList &choices = parser.FormatChoices();
    // The choices keep the base list's order, from Auto Detect to the Excel entry, each
    // translated.
    EXPECT_EQ(choices.first(), u"Auto Detect");
    EXPECT_EQ(choices.at(1), u"DD/MON/YYYY:HH24:MI:SS TZH:TZM");
    EXPECT_TRUE(choices.contains(u"YYYY-MM-DD"));
    EXPECT_TRUE(choices.contains(u"DD-MM-YY HH24:MI"));
    EXPECT_EQ(choices.last(), u"EXCEL DATETIME");
    QStringList copy = choices;
    // removeDuplicates returning 0 shows that translation merges no two base entries into the same
    // mask.
    EXPECT_EQ(copy.removeDuplicates(), 0);
}

TEST(OracleDateFormatParserTest, DetectColumnFormat)
{
    TOracleDateFormatParser parser(kEnglish);
    // Missing values such as 'N/A' and empty do not decide. A column with no readable date falls
    // back to the default mask, as does a single junk text.
    EXPECT_EQ(parser.DetectColumnFormat({{"2021-03-04"}, {"N/A"}, {""}}, 0), u"YYYY-MM-DD");
    EXPECT_EQ(parser.DetectColumnFormat({{"junk"}, {"N/A"}}, 0), u"YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(parser.DetectColumnFormat({{"2021-03-04T05:06:07.089Z"}}, 0), u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3\"Z\"");
    EXPECT_EQ(parser.DetectTargetFormat(QStringLiteral("junk")), u"YYYY-MM-DD HH24:MI:SS");
}

TEST(OracleDateFormatParserTest, BuildTargetExpression)
{
    // A DATE column cannot take a fractional mask directly. The value is read with TO_TIMESTAMP,
    // printed by to_char without the fraction, and then read by TO_DATE.
    const QString toDate3 = QStringLiteral("TO_DATE(to_char(TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3'),"
                                           "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')");
    // A value with an offset goes into a column without a zone as the UTC
    // moment, not as its local wall time.
    const QString zoneToDate =
        QStringLiteral("TO_DATE(to_char(SYS_EXTRACT_UTC(TO_TIMESTAMP_TZ(ParamName,'DD/MON/YYYY:HH24:MI:SS "
                       "TZH:TZM')),'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')");
    // A TIMESTAMP column without a zone takes the UTC moment directly, with no DATE step in
    // between.
    const QString zoneToTimestamp =
        QStringLiteral("SYS_EXTRACT_UTC(TO_TIMESTAMP_TZ(ParamName,'DD/MON/YYYY:HH24:MI:SS TZH:TZM'))");
    const struct {
        QString Option;
        TFieldType Type;
        QString Expected;
    } cases[] = {
        {QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3"), ftDateTime, toDate3},
        // A timestamp with a zone keeps the fraction: no round trip through DATE.
        {QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3"), ftTimeStampOffset, QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3")},
        {QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3"), ftTimeStamp, QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3")},
        {QStringLiteral("yyyy-mm-dd hh24:mi:ss.fff"), ftTimeStamp, QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3")},
        {QStringLiteral("DD/MON/YYYY:HH24:MI:SS TZH:TZM"), ftDateTime, zoneToDate},
        {QStringLiteral("DD/MON/YYYY:HH24:MI:SS TZH:TZM"), ftTimeStamp, zoneToTimestamp},
        {QStringLiteral("DD/MON/YYYY:HH24:MI:SS TZH:TZM"), ftTimeStampOffset,
         QStringLiteral("DD/MON/YYYY:HH24:MI:SS TZH:TZM")},
        {QStringLiteral("YYYY-MM-DD"), ftDateTime, QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("EXCEL DATETIME"), ftDateTime, QStringLiteral("YYYY-MM-DD HH24:MI:SS")},
        {QStringLiteral("EXCEL DATE"), ftDateTime, QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("EXCEL TIME"), ftDateTime, QStringLiteral("HH24:MI:SS")},
        {QStringLiteral("ISODATE"), ftTimeStampOffset, QStringLiteral("YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM")},
        // A quote in a format from a session file stays inside the mask.
        {QStringLiteral("YYYY-MM-DD')--"), ftDateTime, QStringLiteral("YYYY-MM-DD'')--")},
        {QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF3')"), ftDateTime,
         QStringLiteral("TO_DATE(to_char(TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3'')'),"
                        "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')")},
    };
    TOracleDateFormatParser parser(kEnglish);
    // Own notation and Oracle masks share the table: 'yyyy-mm-dd hh24:mi:ss.fff' under ftTimeStamp
    // gives the FF3 mask. Excel options map to the plain masks that ConvertDateText writes serials
    // in, and a single quote is doubled so it cannot end the SQL string literal.
    for (const auto &c : cases)
        EXPECT_EQ(parser.BuildTargetExpression(c.Option, c.Type), c.Expected) << c.Option.toStdString();
}

// Formats settled from samples are stored in Oracle notation; parsing under
// them reads the same value as under the format's own name.
TEST(OracleDateFormatParserTest, ParseDateTextTakesTargetFormats)
{
    TOracleDateFormatParser parser(kEnglish);
    const struct {
        const char16_t *Format;
        const char16_t *Text;
        const char16_t *Expected;
    } cases[] = {
        {u"YYYY-MM-DD HH24:MI:SS.FF3", u"2023-01-05 12:00:00.123", u"2023-01-05 12:00:00.123"},
        {u"yyyy-mm-dd hh24:mi:ss.fff", u"2023-01-05 12:00:00.123", u"2023-01-05 12:00:00.123"},
        {u"YYYY-MM-DD", u"2023-01-05", u"2023-01-05 00:00:00.000"},
    };
    // DateValueText prints the parsed value, so both notations are compared against the same
    // expected text.
    for (const auto &c : cases)
        EXPECT_EQ(DateValueText(parser.ParseDateText(QString::fromUtf16(c.Text), QString::fromUtf16(c.Format))),
                  QString::fromUtf16(c.Expected))
            << QString::fromUtf16(c.Format).toStdString();
}

TEST(OracleDateFormatParserTest, ConvertDateText)
{
    // The locale is per case because month and AM/PM words differ. In the cases below, seven
    // fraction digits come out as six. A text without an offset gets +00:00 and six zero digits.
    // '10:06:07+05:00' inside ISODate becomes 05:06:07 at +00:00.
    const struct {
        QLocale Locale;
        const char16_t *Text;
        const char16_t *Option;
        const char16_t *Expected;
    } cases[] = {
        {kEnglish, u"2021-03-04 05:06:07.1234567", u"YYYY-MM-DD HH24:MI:SS.FF7", u"2021-03-04 05:06:07.123456"},
        {kEnglish, u"2021-03-04 05:06:07.1234567 +02:00", u"YYYY-MM-DD HH24:MI:SS.FF7 TZH:TZM",
         u"2021-03-04 05:06:07.123456 +02:00"},
        {kEnglish, u"2021-03-04 05:06:07.1234567 +02:00", u"detect per record", u"2021-03-04 05:06:07.123456 +02:00"},
        // Not that shape but ISO 8601: converted by its own form, as UTC.
        {kEnglish, u"2021-03-04 05:06:07", u"YYYY-MM-DD HH24:MI:SS.FF7 TZH:TZM",
         u"2021-03-04 05:06:07.000000 +00:00"},
        {kEnglish, u"44256.5", u"EXCEL DATETIME", u"2021-03-01 12:00:00"},
        {kEnglish, u"0.25", u"EXCEL TIME", u"06:00:00"},
        // ISODate texts in any ISO 8601 form, written in the one form the mask reads.
        {kEnglish, u"ISODate(\"2021-03-04T05:06:07.089Z\")", u"ISODATE", u"2021-03-04T05:06:07.089+00:00"},
        {kEnglish, u"isodate(\"2021-03-04T05:06:07.089Z\")", u"detect per record", u"2021-03-04T05:06:07.089+00:00"},
        {kEnglish, u"ISODate(\"2021-03-04T10:06:07+05:00\")", u"ISODATE", u"2021-03-04T05:06:07.000+00:00"},
        {kEnglish, u"ISODate(2021)", u"ISODATE", u"ISODate(2021)"}, // no wrapper, nothing cut
        {kEnglish, u"04 Mar 2021", u"DD MON YYYY", u"04 mar 2021"},
        {kFrench, u"04 mars 2021", u"DD MON YYYY", u"04 mar 2021"},
        {kFrench, u"04 déc. 2021", u"detect per record", u"04 dec 2021"},
        {kChinese, u"03/04/2021 05:06:07 下午", u"MM/DD/YYYY HH:MI:SS AM", u"03/04/2021 05:06:07 PM"},
        {kChinese, u"上午 05:06:07", u"AM HH:MI:SS", u"AM 05:06:07"},
        {kEnglish, u"", u"YYYY-MM-DD", u""},
        {kEnglish, u"2021-03-04", u"YYYY-MM-DD", u"2021-03-04"},
    };
    // The parser is built inside the loop because its locale is fixed at construction.
    for (const auto &c : cases) {
        TOracleDateFormatParser parser(c.Locale);
        EXPECT_EQ(parser.ConvertDateText(QString::fromUtf16(c.Text), QString::fromUtf16(c.Option)),
                  QString::fromUtf16(c.Expected))
            << QString::fromUtf16(c.Text).toStdString();
    }
}

// Once a format is seen to need translation it is translated for every value
// until the caches are cleared; values without locale words pass unchanged.
TEST(OracleDateFormatParserTest, TranslationCachesKeepValuesIntact)
{
    // One parser serves every call, so the translation decision made for the first value is still
    // in force for the later ones.
    TOracleDateFormatParser parser(kFrench);
    const QString option = QStringLiteral("DD MON YYYY");
    // This value holds a French month name, so the format is marked as needing translation.
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("04 mars 2021"), option), u"04 mar 2021");
    // Under that mark, an English name passes unchanged, case included.
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("05 Apr 2021"), option), u"05 Apr 2021");
    // A later French name is still translated.
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("06 mai 2021"), option), u"06 may 2021");
    // After clearing, the next value decides anew, and it is translated too.
    parser.ClearCaches();
    EXPECT_EQ(parser.ConvertDateText(QStringLiteral("07 juin 2021"), option), u"07 jun 2021");
}

TEST(OracleDateFormatParserTest, SysdateBecomesTheCurrentTime)
{
    TOracleDateFormatParser parser(kEnglish);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // SYSDATE is replaced by the current time written in the mask, so only the shape of the result
    // is checked.
    const QString plain = parser.ConvertDateText(QStringLiteral("SYSDATE"), QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")).match(plain).hasMatch())
        << plain.toStdString();
    // The word is matched in any case. The fraction comes out as zeros, six of them for FF6.
    const QString fraction =
        parser.ConvertDateText(QStringLiteral("sysdate"), QStringLiteral("YYYY-MM-DD\"T\"HH24:MI:SS.FF6"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000000$)")).match(fraction).hasMatch())
        << fraction.toStdString();
    // Midnight may pass between the calls; either day will do.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(plain.startsWith(today) || plain.startsWith(yesterday));
}

TEST(OracleDateFormatParserTest, FactoryMakesTheOracleParser)
{
    EXPECT_EQ(kOracleDateFormatParserClassName, u"UOracleDateFormatParser.TOracleDateFormatParser");
    // The factory returns an owning unique_ptr to the base type, and its dynamic type is the
    // Oracle parser.
    const std::unique_ptr<TDateFormatParser> parser = CreateOracleDateFormatParser();
    EXPECT_NE(dynamic_cast<TOracleDateFormatParser *>(parser.get()), nullptr);
    // A call through the base pointer reaches the Oracle override, as the Oracle default mask
    // shows.
    EXPECT_EQ(parser->DefaultFormat(), u"YYYY-MM-DD HH24:MI:SS");
}

} // namespace
