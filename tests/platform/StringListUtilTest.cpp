/*
 * Checks the helpers for name=value string lists and for comma-delimited text. Name lookup ignores
 * case and skips entries without an equals sign. Delimited text round-trips, with quoting where an
 * item needs it.
 */
#include "platform/UStringListUtil.h"

#include <gtest/gtest.h>

using namespace StringListUtil;

TEST(StringListUtil, NameValueLookupIgnoresCaseAndEntriesWithoutEquals)
{
    // "session" has no '=' and is skipped. The value is not trimmed, and only the first '='
    // splits, so "a=b=c" gives "b=c".
    QStringList list{"session", "Session=/a.uld", "LOGFILE= /tmp/x.log ", "a=b=c"};
    EXPECT_EQ(ValueOf(list, "SESSION"), "/a.uld");
    EXPECT_EQ(ValueOf(list, "logfile"), " /tmp/x.log ");
    EXPECT_EQ(ValueOf(list, "a"), "b=c");
    EXPECT_EQ(ValueOf(list, "missing"), "");
    // SetValue finds "LOGFILE" without regard to case and rewrites the whole entry with the name
    // as passed.
    SetValue(list, "logFile", "y");
    EXPECT_EQ(list[2], "logFile=y");
}

TEST(StringListUtil, DelimitedTextRoundTrip)
{
    struct Case
    {
        QStringList items;
        QString text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"first name", "x,y", "say \"hi\"", ""}, "\"first name\",\"x,y\",\"say \"\"hi\"\"\","},
        {{QString::fromUtf8("名前"), "_id"}, QString::fromUtf8("名前,_id")},
    };
    // Items that hold a blank, comma or quote are quoted, with inner quotes doubled. An empty last
    // item leaves a trailing comma.
    for (const Case &c : cases) {
        EXPECT_EQ(DelimitedText(c.items), c.text);
        EXPECT_EQ(SplitDelimited(c.text), c.items) << c.text.toStdString();
    }
}

TEST(StringListUtil, UnquotedBlanksSeparateItemsOnRead)
{
    // Unquoted blanks split items just like commas, blanks next to a comma add nothing, and ",,"
    // gives one empty item.
    EXPECT_EQ(SplitDelimited("a b, c ,,d"), QStringList({"a", "b", "c", "", "d"}));
    EXPECT_EQ(SplitDelimited(""), QStringList());
    // An unterminated quote takes the rest of the text as the item.
    EXPECT_EQ(SplitDelimited("\"unterminated"), QStringList({"unterminated"}));
}
