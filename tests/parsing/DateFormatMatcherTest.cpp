/*
 * Checks which date format a matcher proposes for one column of sample rows. The base matcher
 * never proposes a format. A subclass that enables itself and accepts the column name gets its
 * parser's detected column format. The file matcher proposes a format only when every value that
 * is present parses under it. Each matcher wraps a parser given by pointer, and its format choices
 * are that parser's; a matcher built without a parser has no choices.
 */
#include "ParsingTestSupport.h"
#include "parsing/UFileDateFormatMatcher.h"
#include "parsing/UOracleDateFormatParser.h"

#include <gtest/gtest.h>

namespace
{

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A matcher that applies to columns whose name ends in "_at", as a
// table-backed matcher would ask its table.
class TNamedColumnMatcher : public TDateFormatMatcher
{
public:
    using TDateFormatMatcher::TDateFormatMatcher;
    // Overriding these two hooks is enough to get suggestions from the same parser that the base
    // matcher leaves unused, as the next test shows against the first.
    bool IsEnabled() const override { return true; }
    bool IsDateColumn(const QString &name) const override { return name.endsWith(u"_at"); }
};

TEST(DateFormatMatcherTest, BaseMatcherProposesNothing)
{
    TOracleDateFormatParser parser(kEnglish);
    TDateFormatMatcher matcher(&parser);
    // Even a date column with a clean ISO value gets an empty suggestion from the base class.
    EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("created_at"), 0, {{"2021-03-04"}}), QString());
    EXPECT_EQ(matcher.GetFormatChoices(), parser.FormatChoices());
    EXPECT_TRUE(TDateFormatMatcher().GetFormatChoices().isEmpty());
}

TEST(DateFormatMatcherTest, SuggestsTheColumnFormatForDateColumns)
{
    TOracleDateFormatParser parser(kEnglish);
    TNamedColumnMatcher matcher(&parser);
    const TSampleRows rows = {{"x", "2021-03-04"}, {"y", "N/A"}};
    EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("created_at"), 1, rows), u"YYYY-MM-DD");
    EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("name"), 1, rows), QString());
    // A default-constructed matcher has no parser, so even a date column name yields an empty
    // suggestion.
    EXPECT_EQ(TNamedColumnMatcher().SuggestFormat(QStringLiteral("created_at"), 1, rows), QString());
}

TEST(DateFormatMatcherTest, FileMatcherProposesOnlyWritableFormats)
{
    TOracleDateFormatParser parser(kEnglish);
    TFileDateFormatMatcher matcher(&parser);
    const struct {
        TSampleRows Rows;
        QString Expected;
    } cases[] = {
        {{{"2021-03-04"}}, QStringLiteral("YYYY-MM-DD")},
        {{{"2021-03-04T05:06:07Z"}, {""}}, QStringLiteral("YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"")},
        {{{"2021-03-04"}, {"N/A"}}, QStringLiteral("YYYY-MM-DD")}, // N/A is no value
        {{{"2021-03-04"}, {"junk"}}, QString()},                 // not every value is a date
        {{{"44256"}}, QString()},
        {{{"0.5"}}, QString()},
        {{{"202103"}}, QString()},
        {{{""}}, QString()},
        {{}, QString()},
    };
    // Excel serials, fractions and six-digit numbers give nothing here, although the base parser
    // detects 44256 as Excel Date. Empty or absent values also give an empty string rather than a
    // fallback mask.
    for (const auto &c : cases)
        EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("any"), 0, c.Rows), c.Expected);
}

} // namespace
