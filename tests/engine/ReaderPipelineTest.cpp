/*
 * Tests the reader wrappers that sit over a source reader: a column selector, a row window, and an
 * adapter that builds selectors. WatchedReader records each Open, OpenFirst and ColumnValue call
 * reaching the inner memory reader, so a test sees which calls a wrapper passes on. Before each
 * test the fixture fills a 12-row numbered table named t and points the inner reader at it. Each
 * wrapper is then opened or queried directly, without a run.
 */
#include "RunFixture.h"

#include "engine/UPartColumnDataReader.h"
#include "engine/UPartColumnDataReaderAdapter.h"
#include "engine/UPartRowDataReader.h"

namespace {

// A memory reader that notes how it is opened and asked for values.
class WatchedReader : public MemoryRows::TMemoryReader
{
public:
    QStringList Calls;
    void OpenFirst(int n) override
    {
        Calls << "OpenFirst";
        TMemoryReader::OpenFirst(n);
    }
    void Open() override
    {
        Calls << "Open";
        TMemoryReader::Open();
    }
    const QString &ColumnValue(int index) override
    {
        Calls << "ColumnValue " + QString::number(index);
        return TMemoryReader::ColumnValue(index);
    }
};

} // namespace

class ReaderPipeline : public RunFixture
{
protected:
    WatchedReader inner;

    void SetUp() override
    {
        // The base setup runs first, so the table is filled in the fixture's own state.
        RunFixture::SetUp();
        Table("t") = MemoryRows::NumberedTable(12);
        inner.SetTable("t");
    }
};

TEST_F(ReaderPipeline, AColumnSelectorMapsColumnsAndLeavesMissingOnesEmpty)
{
    // The map lists inner column indexes by output position: output 0 reads inner column 2, output
    // 1 has no source (-1), and output 2 reads inner column 0.
    TPartColumnDataReader selector(&inner, {2, -1, 0});
    selector.Open();
    EXPECT_EQ(selector.ColumnCount(), 3);
    EXPECT_EQ(selector.ColumnName(0), "qty");
    EXPECT_EQ(selector.ColumnName(1), "");
    // Calls made while opening are dropped, so only value reads are compared.
    inner.Calls.clear();
    EXPECT_EQ(selector.FilteredValue(0), "10");
    EXPECT_EQ(selector.FilteredValue(1), "");
    EXPECT_EQ(selector.ColumnValue(2), "1");
    EXPECT_EQ(inner.Calls, QStringList({"ColumnValue 2", "ColumnValue 0"}));  // never asked for -1
    EXPECT_EQ(selector.GetDescription(), "FilterDataReader class TPartColumnDataReader\r\n DataReader class "
                                         "TMemoryReader\r\n Desc: From memory: t");
}

TEST_F(ReaderPipeline, OpenFirstThroughAFilterOpensTheInnerReaderFully)
{
    TPartColumnDataReader selector(&inner, {0});
    selector.OpenFirst(10);
    // OpenFirst(10) reaches the inner reader as a full Open, not as an OpenFirst.
    EXPECT_EQ(inner.Calls, QStringList({"Open"}));
}

TEST_F(ReaderPipeline, RowWindowTotals)
{
    struct Case
    {
        // The window covers source rows start to start+count-1, cut at the inner total. Start 6
        // and count 10 over 12 rows gives rows 6 to 12, that is 7. Over 6 rows it gives 1, over 4
        // rows 0, and a count of 0 gives 0.
        int start, count, innerTotal, total;
    } cases[] = {
        {6, 10, 12, 7}, {6, 3, 12, 3}, {6, 10, 4, 0}, {1, 0, 12, 0}, {6, 10, 6, 1},
        // A source that cannot tell its total leaves the window's unknown:
        // the window then counts its own rows.
        {6, 10, -1, -1}, {1, 10, -1, -1},
    };
    for (const Case &c : cases) {
        // The same table is reused across cases, so its total is reset each time before a window
        // is built.
        Table("t").Total = c.innerTotal;
        TPartRowDataReader window(&inner, c.start, c.count);
        EXPECT_EQ(window.CalcTotalRows(), c.total) << c.start << " " << c.count << " " << c.innerTotal;
    }
}

TEST_F(ReaderPipeline, ARowWindowNumbersItsRowsFromItsStart)
{
    TPartRowDataReader window(&inner, 6, 10);
    window.Open();
    // Index 1 is the window's first row, which is source row 6, as the inner RecNo shows.
    window.GotoIndex(1);
    EXPECT_EQ(inner.RecNo(), 6);
    EXPECT_EQ(window.RecNo(), 1);
    EXPECT_EQ(window.ColumnValue(0), "6");
    EXPECT_EQ(window.GetPositionText(), " Row 6");  // the position in the source
    window.Next();
    EXPECT_EQ(window.RecNo(), 2);
}

TEST_F(ReaderPipeline, TheAdapterKeepsOneSelectorAndNeverTheInnerReader)
{
    auto adapter = std::make_unique<TPartColumnDataReaderAdapter>();
    TDataReader *first = adapter->GetReader(&inner, {0});
    TDataReader *second = adapter->GetReader(&inner, {1, 2});
    EXPECT_EQ(second->ColumnCount(), 2);
    EXPECT_NE(first, nullptr);
    // Destroying the adapter must leave the inner reader usable, which the Open and the value read
    // below check.
    adapter.reset();
    inner.Open();  // still alive
    EXPECT_EQ(inner.ColumnValue(1), "name1");
}
