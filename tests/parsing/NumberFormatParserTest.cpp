/*
 * Checks the number parser in two steps that the caller runs in order. First, DetectNumberFormat
 * classifies one sample text into a TNumberFormat kind. Second, ToNumberText rewrites a value
 * under a kind chosen earlier. For comma texts, the locale's decimal separator decides whether a
 * single three-digit group after a comma is thousands. ToNumberText writes the locale's separator
 * for target "DB" and a point for "SQL". Hexadecimal conversion throws EConvertError quoting the
 * text when the text is no integer in range.
 */
#include "ParsingTestSupport.h"
#include "parsing/UConvertError.h"
#include "parsing/UNumberFormatParser.h"

#include <gtest/gtest.h>

namespace
{

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

TEST(NumberFormatParserTest, DecimalSeparatorComesFromTheLocale)
{
    // The separator comes from the locale: a point for en_US and a comma for de_DE. It decides
    // ambiguous comma texts in detection and the separator written for target "DB".
    EXPECT_EQ(TNumberFormatParser(kEnglish).DecimalSeparator(), u'.');
    EXPECT_EQ(TNumberFormatParser(kGerman).DecimalSeparator(), u',');
}

// There is one expected kind per locale because only some comma texts are read differently in the
// two locales.
struct TDetectCase {
    const char16_t *Text;
    TNumberFormat PointLocale; // en_US
    TNumberFormat CommaLocale; // de_DE
};

TEST(NumberFormatParserTest, DetectNumberFormat)
{
    using enum TNumberFormat;
    // '1,234' is the one text where the locales part. Under en_US a single three-digit group after
    // a comma reads as thousands (nfNormal), and under de_DE the comma is the decimal separator
    // (nfNethedland). '12,5' has no three-digit group and '1,234,567' has two, so both locales
    // agree on those.
    const TDetectCase cases[] = {
        {u"12,5", nfNethedland, nfNethedland},
        {u"0,125", nfNethedland, nfNethedland},
        {u"1,234", nfNormal, nfNethedland},
        {u"1,234,567", nfNormal, nfNormal},
        {u"1,234.50", nfNormal, nfNormal}, // a point after the comma: the comma groups thousands
        {u"1.234,5-", nfNethedland, nfNethedland},
        {u"-", nfNethedland, nfNethedland},
        {u"12,", nfNormal, nfNormal},
        {u"true", nfBoolean, nfBoolean},
        {u" Yes ", nfBoolean, nfBoolean},
        {u"N", nfBoolean, nfBoolean},
        {u"false", nfBoolean, nfBoolean},
        {u"是", nfBoolean, nfBoolean},
        {u"否", nfBoolean, nfBoolean},
        {u"on", nfBoolean, nfBoolean},
        {u"F", nfBoolean, nfBoolean}, // false, as for a boolean column
        {u"FF", nfHex, nfHex},
        {u"1A", nfHex, nfHex},
        // Decimal numbers in exponent form, as doubles are written, are never
        // taken for hexadecimal.
        {u"1E5", nfNormal, nfNormal},
        {u"1E15", nfNormal, nfNormal},
        {u"1E+300", nfNormal, nfNormal},
        {u"1E-5", nfNormal, nfNormal},
        {u"ff", nfNormal, nfNormal},
        {u"123", nfNormal, nfNormal},
        {u" FF", nfNormal, nfNormal}, // hexadecimal is tested untrimmed
        {u"$12", nfDollar, nfDollar},
        {u" US$1,234.50", nfDollar, nfDollar},
        {u"us$12", nfNormal, nfNormal},
        {u"NumberInt(7)", nfNumberInt, nfNumberInt},
        {u"NumberLong(\"42\")", nfNumberLong, nfNumberLong},
        {u"numberlong(42)", nfNormal, nfNormal},
        {u"", nfNormal, nfNormal},
        {u"12.5", nfNormal, nfNormal},
        {u"٣", nfNormal, nfNormal},
    };
    const TNumberFormatParser point(kEnglish);
    const TNumberFormatParser comma(kGerman);
    // Every text goes through both parsers, so a single table covers both locales.
    for (const TDetectCase &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(point.DetectNumberFormat(text), c.PointLocale) << text.toStdString();
        EXPECT_EQ(comma.DetectNumberFormat(text), c.CommaLocale) << text.toStdString();
    }
}

// Plain is a single column because SQL output does not depend on the locale.
struct TConvertCase {
    const char16_t *Text;
    TNumberFormat Kind;
    const char16_t *PointDB; // en_US, target "DB"
    const char16_t *CommaDB; // de_DE, target "DB"
    const char16_t *Plain;   // target "SQL", either locale
};

TEST(NumberFormatParserTest, ToNumberText)
{
    using enum TNumberFormat;
    // '1.234,5-' under nfNethedland shows the whole rewrite for point output: the grouping point
    // is dropped, the comma becomes a point and the trailing minus moves to the front, giving
    // '-1234.5'. For DB in de_DE the text is already in the locale's form and comes back
    // unchanged. Sixteen Fs, the largest unsigned 64-bit value, still convert exactly, while
    // seventeen raise in the next test.
    const TConvertCase cases[] = {
        {u"12,5", nfNethedland, u"12.5", u"12,5", u"12.5"},
        {u"1.234,5-", nfNethedland, u"-1234.5", u"1.234,5-", u"-1234.5"},
        {u"1,234", nfNormal, u"1234", u"1,234", u"1234"},
        {u"1,234.50", nfNormal, u"1234.50", u"1,234,50", u"1234.50"},
        {u"12.5", nfNormal, u"12.5", u"12,5", u"12.5"},
        {u"12.5", nfUndefined, u"12.5", u"12,5", u"12.5"},
        {u"是", nfBoolean, u"1", u"1", u"1"},
        {u" Yes", nfBoolean, u"1", u"1", u"1"},
        {u"否", nfBoolean, u"0", u"0", u"0"},
        {u"no", nfBoolean, u"0", u"0", u"0"},
        {u"FF", nfHex, u"255", u"255", u"255"},
        {u"FFFFFFFFFFFFF", nfHex, u"4503599627370495", u"4503599627370495", u"4503599627370495"},
        {u"FFFFFFFFFFFFFFFF", nfHex, u"18446744073709551615", u"18446744073709551615", u"18446744073709551615"},
        {u"on", nfBoolean, u"1", u"1", u"1"},
        {u"t", nfBoolean, u"1", u"1", u"1"},
        {u"OFF", nfBoolean, u"0", u"0", u"0"},
        {u"US$1,234.50", nfDollar, u"1,234.50", u"1,234.50", u"1,234.50"},
        {u"$ 12 ", nfDollar, u"12", u"12", u"12"},
        {u"NumberLong(\"42\")", nfNumberLong, u"42", u"42", u"42"},
        {u"NumberLong('42')", nfNumberLong, u"42", u"42", u"42"},
        {u"NumberInt(7)", nfNumberInt, u"7", u"7", u"7"},
        {u"8", nfNumberInt, u"8", u"8", u"8"}, // another shape in the column is kept whole
        {u"'12.5'", nfNormal, u"12.5", u"12,5", u"12.5"},
        {u"\"It''s\"", nfNormal, u"It''s", u"It''s", u"It''s"},
        {u"''", nfNormal, u"", u"", u""},
        {u"", nfNormal, u"", u"", u""},
    };
    const TNumberFormatParser point(kEnglish);
    const TNumberFormatParser comma(kGerman);
    // The kind comes from the table, not from detection, so a text is also checked under a kind it
    // would not be detected as, such as '12.5' under nfUndefined.
    for (const TConvertCase &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(point.ToNumberText(text, c.Kind, QStringLiteral("DB")), QString::fromUtf16(c.PointDB))
            << text.toStdString();
        EXPECT_EQ(comma.ToNumberText(text, c.Kind, QStringLiteral("DB")), QString::fromUtf16(c.CommaDB))
            << text.toStdString();
        // SQL output ignores the locale, so both parsers must give the same text.
        EXPECT_EQ(point.ToNumberText(text, c.Kind, QStringLiteral("SQL")), QString::fromUtf16(c.Plain))
            << text.toStdString();
        EXPECT_EQ(comma.ToNumberText(text, c.Kind, QStringLiteral("SQL")), QString::fromUtf16(c.Plain))
            << text.toStdString();
    }
}

// Each text is passed under nfHex with target "DB". A decimal fraction, a value past 64 bits and
// the empty text all raise.
TEST(NumberFormatParserTest, TextsThatAreNoHexadecimalRaise)
{
    const TNumberFormatParser parser(kEnglish);
    const struct {
        const char16_t *Text;
        const char16_t *Message;
    } cases[] = {
        {u"12.5", u"'12.5' is not a valid integer value"},
        {u"FFFFFFFFFFFFFFFFF", u"'FFFFFFFFFFFFFFFFF' is not a valid integer value"},
        {u"", u"'' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        try {
            parser.ToNumberText(QString::fromUtf16(c.Text), TNumberFormat::nfHex, QStringLiteral("DB"));
            // This line is reached only if ToNumberText returned instead of throwing.
            ADD_FAILURE() << "no error for " << QString::fromUtf16(c.Text).toStdString();
        } catch (const EConvertError &e) {
            // The message quotes the text exactly as given, so an empty text shows as ''.
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.Message));
        }
    }
}

TEST(NumberFormatParserTest, FormatNamesForTheLog)
{
    // NumberFormatName returns the enumerator's own spelling, so log lines name the kind exactly
    // as the code does.
    EXPECT_EQ(NumberFormatName(TNumberFormat::nfNethedland), u"nfNethedland");
    EXPECT_EQ(NumberFormatName(TNumberFormat::nfNumberLong), u"nfNumberLong");
    EXPECT_EQ(NumberFormatName(TNumberFormat::nfNormal), u"nfNormal");
}

} // namespace
