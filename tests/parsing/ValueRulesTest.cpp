/*
 * Checks the rules that decide what a text value means: the shortest text for a double, the words
 * for a missing value or an empty date, one boolean vocabulary, plain number syntax, NaN and
 * infinity words, and whole numbers in any notation. Most tests walk a table and name the failing
 * text in the message.
 */
#include "ParsingTestSupport.h"
#include "parsing/UValueRules.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace
{

TEST(ValueRulesTest, DoubleTextIsTheShortestTextThatReadsBack)
{
    // Plain decimal is used for magnitudes from 1e-6 up to below 1e21 and exponent notation
    // outside that, always with the fewest digits that read back. -0 keeps its sign, and the
    // literal 9007199254740993.0 is already 2^53 as a double, so its text ends in 2.
    const struct {
        double Value;
        const char16_t *Text;
    } cases[] = {
        {0.0, u"0"},
        {-0.0, u"-0"},
        {1.0, u"1"},
        {-1.5, u"-1.5"},
        {0.1, u"0.1"},
        {0.1 + 0.2, u"0.30000000000000004"},
        {1.0 / 3.0, u"0.3333333333333333"},
        {100000.0, u"100000"},
        {9.9999999999999991e-06, u"0.000009999999999999999"},
        {0.00001, u"0.00001"},
        {0.000001, u"0.000001"},
        {1e-7, u"1e-7"},
        {-1.5e-7, u"-1.5e-7"},
        {1e15, u"1000000000000000"},
        {1234567890123456.0, u"1234567890123456"},
        {1e20, u"100000000000000000000"},
        {1e21, u"1e+21"},
        {1e300, u"1e+300"},
        {5e-324, u"5e-324"},
        {1.7976931348623157e308, u"1.7976931348623157e+308"},
        {9007199254740993.0, u"9007199254740992"},
        {std::numeric_limits<double>::quiet_NaN(), u"NaN"},
        {std::numeric_limits<double>::infinity(), u"Infinity"},
        {-std::numeric_limits<double>::infinity(), u"-Infinity"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoubleText(c.Value), QString::fromUtf16(c.Text)) << c.Value;
}

// Whatever the double, its text is a plain number that reads back to the
// very same bits.
TEST(ValueRulesTest, DoubleTextRoundTripsRandomDoubles)
{
    // A fixed seed makes every run test the same 20000 bit patterns.
    std::mt19937_64 random(16);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double value;
        // Random bit patterns spread over every exponent, subnormals included, which arithmetic on
        // ordinary values would rarely reach.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        const QString text = DoubleText(value);
        ASSERT_TRUE(IsPlainNumberText(text)) << text.toStdString();
        const QByteArray latin = text.toLatin1();
        double back = 0;
        std::from_chars(latin.constData(), latin.constData() + latin.size(), back);
        // Comparing bits makes the check exact, with no tolerance and no -0 passing for 0.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text.toStdString();
    }
}

TEST(ValueRulesTest, MissingValueWords)
{
    for (const char16_t *text : {u"", u"  ", u"-", u"--", u"N/A", u"n/a", u"NA", u"null", u"NULL", u" (null) "})
        EXPECT_TRUE(IsMissingValueText(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    // Three dashes, nan and nul are ordinary values, although one or two dashes count as missing.
    for (const char16_t *text : {u"0", u"---", u"nan", u"NaN", u"nul", u"none", u"x"})
        EXPECT_FALSE(IsMissingValueText(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    // Besides the missing words, the 1900-01-01 midnight text counts as an empty date, while the
    // next day does not.
    EXPECT_TRUE(IsEmptyDateText(u"1900-01-01 00:00:00"));
    EXPECT_TRUE(IsEmptyDateText(u" null"));
    EXPECT_FALSE(IsEmptyDateText(u"1900-01-02"));
}

TEST(ValueRulesTest, OneBooleanVocabulary)
{
    // Words match without regard to case or surrounding space, and any number reads as true when
    // nonzero and false when zero, so -2.5 is true and 0.0 false.
    const struct {
        const char16_t *Text;
        bool Readable;
        bool Value;
    } cases[] = {
        {u"true", true, true},  {u"T", true, true},      {u"yes", true, true},   {u"Y", true, true},
        {u"on", true, true},    {u"是", true, true},     {u"1", true, true},     {u"-2.5", true, true},
        {u"false", true, false}, {u" f ", true, false},  {u"NO", true, false},   {u"n", true, false},
        {u"off", true, false},  {u"否", true, false},    {u"0", true, false},    {u"0.0", true, false},
        {u"maybe", false, false}, {u"", false, false},   {u"1 or 1=1", false, false},
    };
    for (const auto &c : cases) {
        // Starting from the opposite of the expected value catches a read that reports success
        // without writing it.
        bool value = !c.Value;
        EXPECT_EQ(ReadBooleanText(QString::fromUtf16(c.Text), value), c.Readable)
            << QString::fromUtf16(c.Text).toStdString();
        if (c.Readable) {
            EXPECT_EQ(value, c.Value) << QString::fromUtf16(c.Text).toStdString();
        }
    }
    EXPECT_TRUE(IsBooleanWord(u"On"));
    // Numbers read as booleans but are not boolean words.
    EXPECT_FALSE(IsBooleanWord(u"1"));
}

TEST(ValueRulesTest, PlainNumbersAndNonFiniteWords)
{
    // A sign, a bare leading or trailing dot and a signed exponent are all accepted.
    for (const char16_t *text : {u"1", u"-1.5", u"+.5", u"5.", u"1e+300", u"5e-324", u"1E15"})
        EXPECT_TRUE(IsPlainNumberText(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    for (const char16_t *text : {u"", u"-", u".", u"1e", u"1,5", u"1.2.3", u"--1", u"1 2", u"NaN", u"0x1F"})
        EXPECT_FALSE(IsPlainNumberText(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    double value = 0;
    EXPECT_TRUE(ReadNonFiniteText(u"NaN", value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(ReadNonFiniteText(u"-Infinity", value));
    EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
    // inf is accepted as well as Infinity, but nano is refused, so a word that merely starts with
    // nan does not count.
    EXPECT_TRUE(ReadNonFiniteText(u"inf", value));
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(ReadNonFiniteText(u"nano", value));
}

} // namespace

namespace
{

// A whole number in any notation is that whole number; anything else is not.
TEST(ValueRulesTest, WholeNumbersInAnyNotation)
{
    // Exponents and zero fractions are allowed when the value is whole and fits in qint64: 1.5e1
    // is 15 and 0e+999 is 0. By contrast, 1e+19 and 2^63 overflow, and 5e-324 has a fraction.
    const struct {
        const char16_t *Text;
        bool Whole;
        qint64 Value;
    } cases[] = {
        {u"42", true, 42},
        {u"-0", true, 0},
        {u"1E5", true, 100000},
        {u"1e+15", true, 1000000000000000},
        {u"12.000", true, 12},
        {u"1.5e1", true, 15},
        {u"9223372036854775807", true, 9223372036854775807LL},
        {u"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {u"0e+999", true, 0},
        {u"9223372036854775808", false, 0},
        {u"1e+19", false, 0},
        {u"1.5", false, 0},
        {u"5e-324", false, 0},
        {u"1e99999999999", false, 0},
        {u"NaN", false, 0},
        {u"12,5", false, 0},
    };
    for (const auto &c : cases) {
        // -1 is not among the expected values, so a result that was never written shows up.
        qint64 value = -1;
        EXPECT_EQ(ReadIntegerText(QString::fromUtf16(c.Text), value), c.Whole) << QString::fromUtf16(c.Text).toStdString();
        if (c.Whole) {
            EXPECT_EQ(value, c.Value) << QString::fromUtf16(c.Text).toStdString();
        }
    }
}

} // namespace
