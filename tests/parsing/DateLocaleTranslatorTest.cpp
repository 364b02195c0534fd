/*
 * Checks the per-locale translator that turns a locale's month names and AM/PM words into the
 * English words that date masks read. Month names the locale writes become lowercase English
 * abbreviations, while other text is left as written. MonthNameToNumber replaces a recognised name
 * with its month number in any case. HasMonthName and HasAmPmWord match the locale's words only
 * exactly as the locale writes them. Each translator takes one QLocale at construction and is used
 * only through const calls.
 */
#include "ParsingTestSupport.h"
#include "parsing/UDateLocaleTranslator.h"

#include <gtest/gtest.h>

namespace
{

// Translated and Number are the two outputs of the same input text, so each case checks both
// calls.
struct TTranslateCase {
    QLocale Locale;
    const char16_t *Text;
    const char16_t *Translated; // TranslateMonthNames
    const char16_t *Number;     // MonthNameToNumber
};

TEST(DateLocaleTranslatorTest, MonthNames)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const TTranslateCase cases[] = {
        {english, u"Mar", u"mar", u"3"},
        {english, u"MAR", u"MAR", u"3"}, // numbers are found in any case
        {english, u"Dec", u"dec", u"12"},
        {english, u"March", u"march", u"3ch"}, // not a number: the caller takes month 1
        {english, u"", u"", u""},
        {french, u"mars", u"mar", u"3"},
        {french, u"déc.", u"dec", u"12"},
        {french, u"juil.", u"jul", u"7"},
        {french, u"Oct", u"Oct", u"10"}, // English names still give their number
        // "1月" is inside "11月" and "2月" inside "12月": the longer names go first.
        {chinese, u"11月", u"nov", u"11"},
        {chinese, u"12月", u"dec", u"12"},
        {chinese, u"1月", u"jan", u"1"},
    };
    // A translator is built per case because the locale differs between cases and is fixed at
    // construction.
    for (const TTranslateCase &c : cases) {
        const TDateLocaleTranslator translator(c.Locale);
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(translator.TranslateMonthNames(text), QString::fromUtf16(c.Translated)) << text.toStdString();
        EXPECT_EQ(translator.MonthNameToNumber(text), QString::fromUtf16(c.Number)) << text.toStdString();
    }
}

TEST(DateLocaleTranslatorTest, FindsWordsAsTheLocaleWritesThem)
{
    const TDateLocaleTranslator french(QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(french.HasMonthName(QStringLiteral("04 mars 2021")));
    EXPECT_FALSE(french.HasMonthName(QStringLiteral("04 MARS 2021"))); // case-sensitive
    EXPECT_FALSE(french.HasMonthName(QString()));

    const TDateLocaleTranslator chinese(QLocale(QLocale::Chinese, QLocale::China));
    // The China locale gives exactly one word for AM and one for PM, and the translation below
    // needs both.
    ASSERT_EQ(chinese.AmPmWords().size(), 2);
    EXPECT_TRUE(chinese.HasAmPmWord(QStringLiteral("5:06 下午")));
    EXPECT_FALSE(chinese.HasAmPmWord(QStringLiteral("5:06 PM")));
    // Each locale word is replaced where it stands, so one text may hold both words and the digits
    // between them stay untouched.
    EXPECT_EQ(chinese.TranslateAmPm(QStringLiteral("上午 5:06 下午")), u"AM 5:06 PM");

    const TDateLocaleTranslator english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(english.HasAmPmWord(QStringLiteral("5:06 PM")));
    // In English the locale's words already are the mask's words, so translation returns the text
    // unchanged.
    EXPECT_EQ(english.TranslateAmPm(QStringLiteral("5:06 PM")), u"5:06 PM");
    // There is one name per month.
    EXPECT_EQ(english.LocaleMonthNames().size(), 12);
}

} // namespace
