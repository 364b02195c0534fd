/*
 * Checks the date and time helpers against tables of expected results. Date values are doubles
 * counting days from 1899-12-30, with the time of day as the fraction, and encoding throws
 * EConvertError on any invalid part. ISO 8601 text is read into UTC parts. The remaining tests
 * cover elapsed and remaining time, #…# file-name macros and format strings.
 */
#include "ParsingTestSupport.h"
#include "parsing/UConvertError.h"
#include "parsing/UDateTimeFormat.h"
#include "parsing/UDateValue.h"
#include "parsing/UTimeHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

TEST(DateValueTest, EncodeDecodeAndTexts)
{
    // Day 0 is 1899-12-30, with noon at 0.5, so 1970-01-01 is 25569 whole days later.
    EXPECT_EQ(EncodeDateValue(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDateValue(1899, 12, 30, 12), 0.5);
    // So -1.25 is day -1 plus 0.25 of a day, which is 1899-12-29 06:00, not 18:00.
    EXPECT_EQ(EncodeDateValue(1899, 12, 29, 6), -1.25); // the time counts forward before the base day too
    EXPECT_EQ(DateTimeText(-1.25), u"1899-12-29 06:00:00");
    // DateTimeText drops the 890 ms rather than rounding 05:06:07.890 up to 05:06:08.
    EXPECT_EQ(DateTimeText(EncodeDateValue(2021, 3, 4, 5, 6, 7, 890)), u"2021-03-04 05:06:07");
    EXPECT_EQ(DateValueText(EncodeDateValue(1, 1, 1)), u"0001-01-01 00:00:00.000");
    EXPECT_EQ(DateValueText(EncodeDateValue(9999, 12, 31, 23, 59, 59, 999)), u"9999-12-31 23:59:59.999");
    EXPECT_EQ(DateText(44256.9999999999), u"2021-03-02"); // rounds to the next midnight
    EXPECT_EQ(TimeText(0.75), u"18:00:00");

    // Parts come in EncodeDateValue's argument order. Each message quotes them unpadded, joined as
    // y-m-d h:n:s.ms.
    const struct {
        int Parts[7];
        const char16_t *Message;
    } bad[] = {
        {{2021, 2, 29, 0, 0, 0, 0}, u"'2021-2-29 0:0:0.0' is not a valid date and time"},
        {{2021, 3, 4, 24, 0, 0, 0}, u"'2021-3-4 24:0:0.0' is not a valid date and time"},
        {{2021, 3, 4, 0, 0, 0, 1000}, u"'2021-3-4 0:0:0.1000' is not a valid date and time"},
        {{0, 1, 1, 0, 0, 0, 0}, u"'0-1-1 0:0:0.0' is not a valid date and time"},
        {{10000, 1, 1, 0, 0, 0, 0}, u"'10000-1-1 0:0:0.0' is not a valid date and time"},
    };
    for (const auto &c : bad) {
        try {
            EncodeDateValue(c.Parts[0], c.Parts[1], c.Parts[2], c.Parts[3], c.Parts[4], c.Parts[5], c.Parts[6]);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.Message));
        }
    }
    // kMaxDateValue and NaN have no printable date, so both throw.
    EXPECT_THROW(DateText(kMaxDateValue), EConvertError);
    EXPECT_THROW(DateText(std::nan("")), EConvertError);
}

TEST(DateValueTest, ReadIsoDateTime)
{
    // Offsets are subtracted to reach UTC: 12:34 at +05:00 is 07:34, and 23:30 at -0100 is 00:30
    // the next day. Fraction keeps every digit written while the parts keep milliseconds, so
    // .789123 gives 789.
    const struct {
        const char16_t *Text;
        const char16_t *Utc; // DateValueText of the UTC moment; nullptr: not ISO 8601
        const char16_t *Fraction;
    } cases[] = {
        {u"2024-02-29T12:34:56.789Z", u"2024-02-29 12:34:56.789", u"789"},
        {u"2024-02-29T12:34:56Z", u"2024-02-29 12:34:56.000", u""},
        {u"2024-02-29t12:34:56.789z", u"2024-02-29 12:34:56.789", u"789"},
        {u"2024-02-29 12:34:56.789123", u"2024-02-29 12:34:56.789", u"789123"},
        {u"2024-02-29T12:34:56.789+05:00", u"2024-02-29 07:34:56.789", u"789"},
        {u"2024-02-29T02:00:00-05:30", u"2024-02-29 07:30:00.000", u""},
        {u"2024-02-29T23:30:00-0100", u"2024-03-01 00:30:00.000", u""},
        {u"2024-03-01T00:30:00+01", u"2024-02-29 23:30:00.000", u""},
        {u"2024-02-29T12:34", u"2024-02-29 12:34:00.000", u""},
        {u"1960-01-02", u"1960-01-02 00:00:00.000", u""},
        {u" 2040-06-01T00:00:00.5Z ", u"2040-06-01 00:00:00.500", u"5"},
        {u"2021-02-29", nullptr, nullptr},
        {u"2021-03-04T24:00:00Z", nullptr, nullptr},
        {u"2021-03-04Z", nullptr, nullptr},
        {u"2021-03-04T05:06:07+", nullptr, nullptr},
        {u"2021-03-04T05:06:07.Z", nullptr, nullptr},
        {u"2021-03-04T05:06:07 junk", nullptr, nullptr},
        {u"04/03/2021", nullptr, nullptr},
        {u"", nullptr, nullptr},
    };
    // The rejected rows show that a zone needs a time, a sign needs digits, a dot needs digits and
    // nothing may trail.
    for (const auto &c : cases) {
        TIsoDateTime value;
        const bool read = ReadIsoDateTime(QString::fromUtf16(c.Text), value);
        EXPECT_EQ(read, c.Utc != nullptr) << QString::fromUtf16(c.Text).toStdString();
        // A failing row that still read has already been reported above, and skipping it keeps a
        // null Utc from being read.
        if (!read || !c.Utc)
            continue;
        const TDateTimeParts &p = value.Utc;
        EXPECT_EQ(DateValueText(EncodeDateValue(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Millisecond)),
                  QString::fromUtf16(c.Utc))
            << QString::fromUtf16(c.Text).toStdString();
        EXPECT_EQ(value.FractionDigits, QString::fromUtf16(c.Fraction)) << QString::fromUtf16(c.Text).toStdString();
    }
}

TEST(TimeHelpersTest, FormatElapsed)
{
    // Rounding to whole seconds happens before splitting, so 59600 ms becomes 60 s and carries
    // into the minutes. Hours are not wrapped, so 360000000 ms is 100 hours.
    const struct {
        qint64 Milliseconds;
        const char16_t *Text;
    } cases[] = {
        {0, u"00:00:00"},       {1499, u"00:00:01"},
        {1500, u"00:00:02"},    {59600, u"00:01:00"}, // never "00:00:60"
        {3723000, u"01:02:03"}, {360000000, u"100:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatElapsed(c.Milliseconds), QString::fromUtf16(c.Text)) << c.Milliseconds;
}

TEST(TimeHelpersTest, EstimateRemaining)
{
    // 25 of 100 done in 1000 ms is 40 ms each, so the 75 left take 3000 ms.
    EXPECT_DOUBLE_EQ(EstimateRemaining(25, 100, 1000), 3000);
    EXPECT_DOUBLE_EQ(EstimateRemaining(100, 100, 1000), 0);
    // No progress or no total gives exactly 0 rather than a quotient.
    EXPECT_EQ(EstimateRemaining(0, 100, 1000), 0);
    EXPECT_EQ(EstimateRemaining(10, 0, 1000), 0);
}

TEST(TimeHelpersTest, ExpandDateMacros)
{
    const QDateTime now(QDate(2021, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(ExpandDateMacros(QStringLiteral("log_#yyyy##mm##dd#_#HH##Mi##SS#.txt"), now), u"log_20210304_050607.txt");
    EXPECT_EQ(ExpandDateMacros(QStringLiteral("#YYYY#-#yyyy#"), now), u"2021-2021");
    EXPECT_EQ(ExpandDateMacros(QStringLiteral("no macros"), now), u"no macros");
    // Unknown names stay in the text with their # signs.
    EXPECT_EQ(ExpandDateMacros(QStringLiteral("#unknown#"), now), u"#unknown#");
}

TEST(TimeHelpersTest, FormatDateParts)
{
    // Milliseconds are not padded (89 gives .89, 0 gives .0), while the year is padded to four
    // digits.
    EXPECT_EQ(FormatDateParts(2021, 3, 4, 5, 6, 7, 89), u"2021-03-04 05:06:07.89");
    EXPECT_EQ(FormatDateParts(999, 12, 31, 23, 59, 59, 0), u"0999-12-31 23:59:59.0");
    EXPECT_EQ(FormatDatePartsWithOffset(2021, 3, 4, 5, 6, 7, 0, 120), u"2021-03-04 05:06:07.0 02:00");
    EXPECT_EQ(FormatDatePartsWithOffset(2021, 3, 4, 5, 6, 7, 0, -330), u"2021-03-04 05:06:07.0 -05:30");
    // The offset is in minutes, and its sign comes from the whole value, so -30 prints as -00:30
    // and positive offsets get no plus.
    EXPECT_EQ(FormatDatePartsWithOffset(2021, 3, 4, 5, 6, 7, 0, -30), u"2021-03-04 05:06:07.0 -00:30");
}

TEST(FormatDateTimeTest, Specifiers)
{
    const QDate date(2021, 3, 4);
    const QTime afternoon(17, 6, 7, 89);
    // Quoted text in either kind of quote is copied bare, and an unclosed quote runs to the end.
    // An am/pm, AM/PM or a/p marker switches to a 12-hour clock in the case written.
    const struct {
        const char16_t *Format;
        const char16_t *Text;
    } cases[] = {
        {u"YYYY-MM-DD HH:NN:SS", u"2021-03-04 17:06:07"},
        {u"yyyy-mm-dd hh:nn:ss", u"2021-03-04 17:06:07"},
        {u"YY/M/D H:N:S", u"21/3/4 17:6:7"},
        {u"hh:mm", u"17:06"}, // m right after h is the minute
        {u"YYYY-MM-DD\"T\"HH:NN:SS.\"000000\"", u"2021-03-04T17:06:07.000000"},
        {u"'at' hh:nn", u"at 17:06"},
        {u"hh:nn am/pm", u"05:06 pm"},
        {u"h:nn AM/PM", u"5:06 PM"},
        {u"h a/p", u"5 p"},
        {u"hh:nn:ss.zzz", u"17:06:07.089"},
        {u"ddd dd mmm yyyy", u"Thu 04 Mar 2021"},
        {u"dddd mmmm", u"Thursday March"},
        {u"HH:NN:SS AM", u"17:06:07 A3"}, // "AM" alone is no specifier, as before
        {u"\"unclosed", u"unclosed"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf16(c.Format), date, afternoon), QString::fromUtf16(c.Text))
            << QString::fromUtf16(c.Format).toStdString();
    // Hour 0 on a 12-hour clock is 12.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh am/pm"), date, QTime(0, 30)), u"12 am");
}

} // namespace
