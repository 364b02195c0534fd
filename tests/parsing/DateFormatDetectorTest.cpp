/*
 * Checks TDateFormatDetector, which gives a text the format name of the first entry in its ordered
 * table that accepts it as a real date, or "Cannot Detect". The first table proves each of the 88
 * entries reachable; the others pin what Detect strips or folds (spaces, quotes, case), which
 * reading the order settles, refusal of impossible dates and broken UTF-16, and that long crafted
 * texts return with the same answer as short ones.
 */
#include "ParsingTestSupport.h"
#include "parsing/UDateFormatDetector.h"

#include <QSet>
#include <gtest/gtest.h>

namespace
{

// A text to detect and the format name expected for it, both UTF-16 literals read with
// QString::fromUtf16.
struct TDetectCase {
    const char16_t *Text;
    const char16_t *Format;
};

// One text per table entry that the entry, and no entry before it, accepts.
const TDetectCase kEveryEntry[] = {
    {u"04/Mar/2021:05:06:07 +0200", u"dd/mon/yyyy:hh24:mi:ss TZR"},
    {u"Mar 4 2021 5:06PM", u"mon dd yyyy hh:miAM"},
    {u"03/04/2020", u"mm/dd/yyyy"},
    {u"2021.03.04", u"yyyy.mm.dd"},
    {u"25/04/2020", u"dd/mm/yyyy"},
    {u"04.03.2021", u"dd.mm.yyyy"},
    {u"04-03-2021", u"dd-mm-yyyy"},
    {u"4 Mar 2021", u"dd mon yyyy"},
    {u"Mar 4, 2021", u"mon dd, yyyy"},
    {u"05:06:07", u"hh24:mi:ss"},
    {u"Mar 4 2021 5:06:07:089PM", u"mon dd yyyy hh:mi:ss:fffAM"},
    {u"12-25-2021", u"mm-dd-yyyy"},
    {u"2021/03/04", u"yyyy/mm/dd"},
    {u"19991231", u"yyyymmdd"},
    {u"20210304050607", u"yyyymmddhh24miss"},
    {u"4 Mar 2021 05:06:07:089", u"dd mon yyyy hh24:mi:ss:fff"},
    {u"05:06:07:089", u"hh24:mi:ss:fff"},
    {u"05:06:07 PM", u"hh24:mi:ss AM"},
    {u"2021-03-04 05:06:07", u"yyyy-mm-dd hh24:mi:ss"},
    {u"2021-03-04 05:06", u"yyyy-mm-dd hh24:mi"},
    {u"20210304 05:06:07", u"yyyymmdd hh24:mi:ss"},
    {u"2021-03-04 05:06:07.1", u"yyyy-mm-dd hh24:mi:ss.f"},
    {u"2021-03-04 05:06:07.12", u"yyyy-mm-dd hh24:mi:ss.ff"},
    {u"2021-03-04 05:06:07.123", u"yyyy-mm-dd hh24:mi:ss.fff"},
    {u"2021-03-04T05:06:07.089", u"yyyy-mm-ddThh24:mi:ss.fff"},
    {u"2021.03.04 05:06:07.089", u"yyyy.mm.dd hh24:mi:ss.fff"},
    {u"2021 03 04 05:06:07", u"yyyy mm dd hh24:mi:ss"},
    {u"12/31/99", u"mm/dd/yy"},
    {u"21.03.04", u"yy.mm.dd"},
    {u"31/12/99", u"dd/mm/yy"},
    {u"31.12.99", u"dd.mm.yy"},
    {u"31-12-99", u"dd-mm-yy"},
    {u"4 Mar 21", u"dd mon yy"},
    {u"Mar 4, 21", u"mon dd, yy"},
    {u"12-25-21", u"mm-dd-yy"},
    {u"99/12/31", u"yy/mm/dd"},
    {u"991231", u"yymmdd"},
    {u"202103", u"yyyymm"},
    {u"2021-03", u"yyyy-mm"},
    {u"03/04/21 05:06:07 PM", u"mm/dd/yy hh:mi:ss AM"},
    {u"2021-03-04", u"yyyy-mm-dd"},
    {u"03/04/2021 05:06:07", u"dd/mm/yyyy hh24:mi:ss"},
    {u"03.04.2021 05.06.07", u"mm.dd.yyyy hh24.mi.ss"},
    {u"2021/03/04 05:06", u"yyyy/mm/dd hh24:mi"},
    {u"04/03/2021 05:06", u"dd/mm/yyyy hh24:mi"},
    {u"04-Mar-21", u"dd-mon-yy"},
    {u"2021/03/04 PM 05:06:07", u"yyyy/mm/dd AM hh:mi:ss"},
    {u"2021-03-04 PM 05:06:07", u"yyyy-mm-dd AM hh:mi:ss"},
    {u"2021-03-04-05.06.07.123456", u"yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {u"2021-03-04 05:06:07.123456", u"yyyy-mm-dd hh24:mi:ss.ffffff"},
    {u"2021-03-04 05:06:07.1234567", u"yyyy-mm-dd hh24:mi:ss.fffffff"},
    {u"2021-03-04 05:06:07.123456789", u"yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {u"2021-03-04 05:06:07.1234567 +02:00", u"yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {u"2021-03-04 05:06:07.123456+02:00", u"yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {u"Thu, 04 Mar 2021", u"dy, dd mon yyyy"},
    {u"Thu, 04 Mar 2021 05:06:07 +0200", u"dy, dd mon yyyy hh24:mi:ss TZR"},
    {u"Thu Mar 04 2021 05:06:07 GMT+0200", u"dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {u"Thu Mar 04 05:06:07 +0200 2021", u"dy mon dd hh24:mi:ss TZR yyyy"},
    {u"ISODate(\"2021-03-04T05:06:07Z\")", u"ISODate"},
    {u"2021-03-04 05:06:07+02:00", u"yyyy-mm-dd hh24:mi:ssTZR"},
    {u"2021-03-04 05:06:07Z", u"yyyy-mm-dd hh24:mi:ssZ"},
    {u"2021-03-04T05:06:07Z", u"yyyy-mm-ddThh24:mi:ssZ"},
    {u"2021-03-04T05:06:07.089Z", u"yyyy-mm-ddThh24:mi:ss.fffZ"},
    {u"2021-03-04T05:06:07.123456Z", u"yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {u"2021-03-04T05:06:07.123456", u"yyyy-mm-ddThh24:mi:ss.ffffff"},
    {u"2021-03-04T05:06:07", u"yyyy-mm-ddThh24:mi:ss"},
    {u"2021-03-04T05:06:07+02:00", u"yyyy-mm-ddThh24:mi:ssTZR"},
    {u"2021-03-04T05:06:07.089+02:00", u"yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {u"04.03.2021.", u"dd.mm.yyyy."},
    {u"04.03.2021. 05:06:07", u"dd.mm.yyyy. hh24:mi:ss"},
    {u"04.03.2021 05:06:07", u"dd.mm.yyyy hh24:mi:ss"},
    {u"2021/03/04 05:06:07", u"yyyy/mm/dd hh24:mi:ss"},
    {u"03/04/21 05:06:07", u"mm/dd/yy hh24:mi:ss"},
    {u"25-03-21 05:06", u"dd-mm-yy hh24:mi"},
    {u"03/04/2021 05:06:07 PM", u"mm/dd/yyyy hh:mi:ss AM"},
    {u"25/03/2021 05:06:07 PM", u"dd/mm/yyyy hh:mi:ss AM"},
    {u"03/04/21 05:06 PM", u"mm/dd/yy hh:mi AM"},
    {u"04/03/2021 05.06", u"dd/mm/yyyy hh24.mi"},
    {u"2021_03_04_05:06:07", u"yyyy_mm_dd_hh24:mi:ss"},
    {u"2021_03_04 05:06:07", u"yyyy_mm_dd hh24:mi:ss"},
    {u"2021_03_04 05_06_07", u"yyyy_mm_dd hh24_mi_ss"},
    {u"2021:03:04", u"yyyy:mm:dd"},
    {u"2021:03:04 05:06:07", u"yyyy:mm:dd hh24:mi:ss"},
    {u"2021:03:04 05:06:07+02:00", u"yyyy:mm:dd hh24:mi:ssTZR"},
    {u"2021-03-04 05:06:07 UTC", u"yyyy-mm-dd hh24:mi:ss UTC"},
    {u"0.5", u"Excel Time"},
    {u"44256", u"Excel Date"},
    {u"44256.25", u"Excel DateTime"},
};

// The readings the table order settles, and what Detect does to the text
// before matching.
const TDetectCase kNormalising[] = {
    {u"03/04/2020", u"mm/dd/yyyy"}, // month first wins while both read
    {u"25/04/2020", u"dd/mm/yyyy"},
    {u"44256", u"Excel Date"},
    {u"19991231", u"yyyymmdd"}, // eight digits from 19 or 20 with a valid month and day
    {u"29991231", u"Cannot Detect"},
    {u"19991331", u"Cannot Detect"},
    {u"991231", u"yymmdd"},
    {u"2021-13-04", u"Cannot Detect"},
    {u"13/13/2021", u"Cannot Detect"},
    {u"2021-03-04t05:06:07.089z", u"yyyy-mm-ddThh24:mi:ss.fffZ"},
    {u"  '2021-03-04'  ", u"yyyy-mm-dd"},
    {u"\"2021-03-04\"", u"yyyy-mm-dd"},
    {u"\"'2021-03-04'\"", u"yyyy-mm-dd"},
    {u"\t2021-03-04\r\n", u"yyyy-mm-dd"},
    {u"'2021-03-04", u"yyyy-mm-dd"},           // an unpaired quote takes the rest
    {u"'2021-03-04' trailing", u"yyyy-mm-dd"}, // the quoted part alone counts
    {u"isodate(\"x\")", u"ISODate"},
    {u"ISODate", u"ISODate"},
    {u"mar 4, 2021", u"mon dd, yyyy"},
    {u"|0/03/2021", u"Cannot Detect"}, // "[1|2]" admits a bar, but "|0" is no day
    {u"2021x03x04 05:06:07.089", u"yyyy.mm.dd hh24:mi:ss.fff"},
    {u"123456", u"Cannot Detect"},
    {u"0.", u"Excel Time"},
    {u"", u"Cannot Detect"},
    {u"   ", u"Cannot Detect"},
    {u"\"", u"Cannot Detect"},
    {u"''", u"Cannot Detect"},
    {u"N/A", u"Cannot Detect"},
    {u"٢٠٢١-٠٣-٠٤", u"Cannot Detect"}, // only ASCII digits are digits
    {u"２０２１-03-04", u"Cannot Detect"},
    {u"4 März 2021", u"dd mon yyyy"},
    {u"4 \xD800 2021", u"Cannot Detect"}, // broken UTF-16 is refused, not trusted
};

class DateFormatDetectorTest : public ::testing::Test
{
protected:
    TDateFormatDetector Detector;

    // Runs a half-open range of cases and prints the text on failure, since the expected format
    // alone does not say which case failed.
    void ExpectCases(const TDetectCase *begin, const TDetectCase *end)
    {
        for (const TDetectCase *c = begin; c != end; ++c)
            EXPECT_EQ(Detector.Detect(QString::fromUtf16(c->Text)), QString::fromUtf16(c->Format))
                << "text: " << QString::fromUtf16(c->Text).toStdString();
    }
};

TEST_F(DateFormatDetectorTest, EveryEntryRecognisesItsOwnShape)
{
    ExpectCases(std::begin(kEveryEntry), std::end(kEveryEntry));

    // The cases reach every one of the 88 entries.
    ASSERT_EQ(Detector.Entries().size(), 88u);
    // Every FormatName in Entries() must appear among the expected answers, so an entry added
    // without a case fails here, and the size check above pins the count.
    QSet<QString> covered;
    for (const TDetectCase &c : kEveryEntry)
        covered.insert(QString::fromUtf16(c.Format));
    for (const TDateFormatEntry &entry : Detector.Entries())
        EXPECT_TRUE(covered.contains(entry.FormatName)) << entry.FormatName.toStdString();
}

TEST_F(DateFormatDetectorTest, OrderQuotesCaseAndBadInput)
{
    ExpectCases(std::begin(kNormalising), std::end(kNormalising));
}

// Texts of a date's shape that are no real date name no format; a later
// entry that reads them as a real date still does.
const TDetectCase kImpossibleDates[] = {
    {u"2021-02-31", u"Cannot Detect"},
    {u"2021-02-29", u"Cannot Detect"},
    {u"2020-02-29", u"yyyy-mm-dd"},
    {u"2021-00-00", u"Cannot Detect"},
    {u"00/00/2021", u"Cannot Detect"},
    {u"31/04/2021", u"Cannot Detect"},
    {u"2021-03-04 24:00:00", u"Cannot Detect"},
    {u"2021-03-04T24:00:00.000Z", u"Cannot Detect"},
    {u"20000100", u"Cannot Detect"},
    {u"20000229", u"yyyymmdd"},
    {u"19000229", u"Cannot Detect"}, // 1900 was no leap year
    {u"0000-03-04", u"Cannot Detect"},
    {u"02/30/2021", u"Cannot Detect"},
    {u"12/31/2021", u"mm/dd/yyyy"},
};

TEST_F(DateFormatDetectorTest, OnlyRealDatesNameAFormat)
{
    ExpectCases(std::begin(kImpossibleDates), std::end(kImpossibleDates));
}

TEST_F(DateFormatDetectorTest, EntryOrderIsKept)
{
    // Precedence depends on order, so fixed indices are pinned: "03/04/2020" must reach mm/dd/yyyy
    // before dd/mm/yyyy does.
    const auto &entries = Detector.Entries();
    EXPECT_EQ(entries.front().FormatName, u"dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(entries[58].FormatName, u"ISODate");
    EXPECT_EQ(entries[72].FormatName, u"mm/dd/yy hh24:mi:ss");
    EXPECT_EQ(entries[73].FormatName, u"dd-mm-yy hh24:mi");
    EXPECT_EQ(entries[74].FormatName, u"mm/dd/yyyy hh:mi:ss AM");
    EXPECT_EQ(entries.back().FormatName, u"Excel DateTime");
    for (const TDateFormatEntry &entry : entries) {
        // Each entry's expression must compile, and no '%' may remain in any Pattern.
        EXPECT_TRUE(entry.Regex.isValid()) << entry.Pattern.toStdString();
        EXPECT_FALSE(entry.Pattern.contains(u'%')) << entry.Pattern.toStdString();
    }
}

// Reads the day first, as its name says, so what it detects is what the
// target reads.
TEST_F(DateFormatDetectorTest, Entry74ReadsDayMonthYear)
{
    // "31-12-99" reads as day 31, month 12, so dd-mm-yy hh24:mi accepts it; "99-12-31" would need
    // day 99, so no entry accepts it.
    EXPECT_EQ(Detector.Detect(QStringLiteral("31-12-99 23:59")), u"dd-mm-yy hh24:mi");
    EXPECT_EQ(Detector.Detect(QStringLiteral("99-12-31 23:59")), u"Cannot Detect");
}

// Long texts shaped to tempt every expression into backtracking must still
// come back, with the answer a short text of the same shape gets.
TEST_F(DateFormatDetectorTest, LongTextsEndWithoutHanging)
{
    // Each case is 10000 characters or about as long, enough that an expression with runaway
    // backtracking would not return in the test's time.
    const int n = 10000;
    const struct {
        QString Text;
        const char16_t *Format;
    } cases[] = {
        {QString(n, u'1'), u"Cannot Detect"},
        {QString(n, u'a'), u"Cannot Detect"},
        {QStringLiteral("a ").repeated(n / 2), u"Cannot Detect"},
        {QStringLiteral("1 ").repeated(n / 2), u"Cannot Detect"},
        {QStringLiteral("1:").repeated(n / 2), u"Cannot Detect"},
        {QStringLiteral("1/").repeated(n / 2), u"Cannot Detect"},
        {QStringLiteral("Mar 4 2021 5:06") + QString(n, u'x') + u'1', u"Cannot Detect"},
        {QStringLiteral("04/") + QString(n, u'/') + QStringLiteral("/2021:05:06:07 +0200"),
         u"dd/mon/yyyy:hh24:mi:ss TZR"},
        {QStringLiteral("Thu ") + QString(n, u' ') + QStringLiteral("Mar"), u"Cannot Detect"},
        {QStringLiteral("0.") + QString(n, u'5'), u"Excel Time"},
        {QStringLiteral("2021-03-04 05:06:07") + QString(n, u' ') + u'x', u"Cannot Detect"},
        {QStringLiteral("ISODate(") + QString(n, u'"'), u"ISODate"},
        {QString(n, u'\''), u"Cannot Detect"},
    };
    // Only the first 30 characters are printed, keeping failure messages short.
    for (const auto &c : cases)
        EXPECT_EQ(Detector.Detect(c.Text), QString::fromUtf16(c.Format)) << c.Text.left(30).toStdString();
}

} // namespace
