/*
 * Runs memory tables through the convert session executor and checks the per-row loop through what
 * the outputers recorded and what the sinks received. Each test fills the MemoryRows tables and
 * sinks, builds a one-item or many-to-one session with the fixture, calls Run, and then compares
 * the log lines, the batch outputer's calls, the sink's rows and calls, the converter's status and
 * the bad-row file. Several tests run the same session twice to show that a stop, a stuck reader
 * or an earlier bad file does not carry into the next run. The process-events hook is static, so
 * tests that set it clear it again.
 */
#include "RunFixture.h"

#include "engine/UBadFileCreator.h"
#include "engine/UConvertStatus.h"
#include "engine/UGridDataConverter.h"

#include <QFile>

using TestSupport::ReadFile;

namespace {
// Where the run writes a table's rejected rows: a file named after the table in the bad folder,
// which SetUp empties and creates before each test.
QString BadFile(const TestSupport::TempDir &dir, const QString &table) { return dir.Path("bad/" + table + "_bad.csv"); }
} // namespace

using RowLoop = RunFixture;

// Three rows with no errors: the log has exactly these six lines, the sink is begun and ended
// once, and no bad file appears, because it is only made when a row fails.
TEST_F(RowLoop, OneItemRunWritesExactlyTheStartEndAndTotalLines)
{
    Table("t1") = MemoryRows::NumberedTable(3);
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1");
    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(outputer.Lines, QStringList({"Start Convert", "From memory: t1", "To memory: s1",
                                           "3 records    Elapsed: 00:00:00", "Total Convert Records: 3",
                                           "End Convert"}));
    EXPECT_EQ(Sink("s1").Rows.size(), 3);
    EXPECT_EQ(Sink("s1").Rows[2], QStringList({"3", "name3", "30"}));
    EXPECT_EQ(Sink("s1").Calls, QStringList({"BeforeWork", "AfterWork"}));
    EXPECT_EQ(Table("t1").Closes, 2);  // once after sampling, once after the run
    EXPECT_FALSE(QFile::exists(BadFile(dir, "t1")));
}

// The limit is 3 and the refused names fall on rows 2, 4, 6, 8 and 9. Row 8 gives the fourth
// error, which exceeds the limit, so the loop stops before row 9. Rows 1, 3, 5 and 7 were written,
// which gives 4 records and a Partly status.
TEST_F(RowLoop, ErrorLimitStopsAtTheErrorAfterTheLimitAndTheItemIsPartly)
{
    Table("t1") = MemoryRows::NumberedTable(10);
    NumberedSink("s1").RefusedValues = {"name2", "name4", "name6", "name8", "name9"};
    auto session = OneItemSession("t1", "s1", 3);
    Run(*session, true);

    const QString bad = BadFile(dir, "t1");
    EXPECT_EQ(outputer.Lines, QStringList({
                                  "Start Convert",
                                  "Set Value Error, at  Row 2, Col: 1 [name], Value: name2\r\nrefused value name2",
                                  "Set Value Error, at  Row 4, Col: 1 [name], Value: name4\r\nrefused value name4",
                                  "Set Value Error, at  Row 6, Col: 1 [name], Value: name6\r\nrefused value name6",
                                  "Set Value Error, at  Row 8, Col: 1 [name], Value: name8\r\nrefused value name8",
                                  "Maxinum error count (3) exceeded. ",
                                  "On record index 9, Please see the Bad File: " + bad + ".",
                                  "From memory: t1",
                                  "To memory: s1",
                                  "4 records    Elapsed: 00:00:00.  4 rows can not convert.",
                                  "Total Convert Records: 4",
                                  "End Convert",
                              }));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Partly"}));
    EXPECT_EQ(Sink("s1").Rows.size(), 4);
}

// An allowed-error count of 0 sets no limit, so all 1000 refused rows are counted and the run
// reaches the end. The bad file holds one line ending per refused row.
TEST_F(RowLoop, WithoutALimitAThousandBadRowsRunToTheEnd)
{
    Table("t1") = MemoryRows::NumberedTable(1000);
    NumberedSink("s1").WriteFailValues = {"0"};
    for (int i = 1; i <= 1000; ++i)
        Sink("s1").RefusedValues << "name" + QString::number(i);
    auto session = OneItemSession("t1", "s1", 0);
    Run(*session);

    const TConvertStatus &status = executor.Converter().Status();
    EXPECT_EQ(status.ErrorCount, 1000);
    EXPECT_EQ(status.ProcessedRows, 0);
    EXPECT_EQ(status.Message, "");
    EXPECT_TRUE(outputer.Lines.contains("0 records    Elapsed: 00:00:00.  1000 rows can not convert."));
    const QByteArray bytes = ReadFile(BadFile(dir, "t1"));
    EXPECT_EQ(bytes.count("\r\n"), 1000);
}

TEST_F(RowLoop, UnknownTotalIsReadUntilTheSourceEnds)
{
    Table("t1") = MemoryRows::NumberedTable(25);
    // A total of -1 leaves the row count unknown. The loop then reads until the source has no more
    // rows and records the count it reached as TotalRows.
    Table("t1").Total = -1;
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    EXPECT_EQ(Sink("s1").Rows.size(), 25);
    EXPECT_EQ(executor.Converter().Status().TotalRows, 25);  // learnt at the end
    EXPECT_TRUE(outputer.Lines.contains("25 records    Elapsed: 00:00:00"));
}

// Five items of five rows go into one sink. Seven rows in the sink means item 1 is done and item 2
// has written two rows. Stopping there leaves item 1 Success, item 2 Partly and items 3 to 5 never
// run.
TEST_F(RowLoop, StopDuringItemTwoOfFiveReportsTheTotalsBlock)
{
    QStringList tables;
    for (int i = 1; i <= 5; ++i) {
        tables << "t" + QString::number(i);
        Table(tables.last()) = MemoryRows::NumberedTable(5);
    }
    NumberedSink("s");
    auto session = ManyToOneSession(tables, "s");
    TIterativeConverter::SetProcessEventsHook([this] {
        if (Sink("s").Rows.size() == 7)  // the second row of item 2
            executor.Stop();
    });
    Run(*session, true);

    const QStringList tail = outputer.Lines.mid(outputer.Lines.indexOf("End Convert"));
    EXPECT_EQ(tail, QStringList({"End Convert", "Total 5 files", "Converted 2 files", "Succeeded 1 files",
                                 "Failed (partly) 1 files", "Failed (partly) files:", "t2"}));
    EXPECT_TRUE(outputer.Lines.contains("Stopped"));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 7"));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Success", "status Partly"}));
    // The shared sink began once and was ended although its last item never ran.
    EXPECT_EQ(Sink("s").Calls, QStringList({"BeforeWork", "AfterWork"}));

    // The stop flag is cleared: the executor can run the session again.
    MemoryRows::Sinks()["s"].Rows.clear();
    // The hook is cleared before the second run so it cannot stop that run again. Getting all 25
    // rows shows that Execute reset the stop.
    TIterativeConverter::SetProcessEventsHook({});
    outputer.Lines.clear();
    Run(*session);
    EXPECT_EQ(Sink("s").Rows.size(), 25);
}

// A stop that comes while the item's source still opens (a window run
// stops from another thread) holds: the item converts no row.
TEST_F(RowLoop, AStopWhileTheSourceOpensStopsTheItemBeforeItsFirstRow)
{
    Table("t") = MemoryRows::NumberedTable(5);
    NumberedSink("s");
    auto session = OneItemSession("t", "s");
    // The stop arrives inside the source's open, before any row is read. The next run opens
    // without it and converts all five rows.
    Table("t").OnOpen = [this] { executor.Stop(); };
    Run(*session);

    EXPECT_TRUE(Sink("s").Rows.isEmpty());
    EXPECT_TRUE(outputer.Lines.contains("Stopped"));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 0"));
    EXPECT_EQ(executor.Outcome(), TRunOutcome::Failed);

    // The next run starts without the stop.
    Table("t").OnOpen = {};
    outputer.Lines.clear();
    Run(*session);
    EXPECT_EQ(Sink("s").Rows.size(), 5);
}

TEST_F(RowLoop, AReaderThatFailsToOpenFailsItsItemAndTheNextStillRuns)
{
    Table("t1") = MemoryRows::NumberedTable(2);
    Table("t2") = MemoryRows::NumberedTable(3);
    NumberedSink("s");
    auto session = ManyToOneSession({"t1", "t2"}, "s");
    // The open error fails item t1 before it begins the shared sink. Item t2 still runs, begins
    // the sink and writes its three rows.
    Table("t1").OpenError = "I/O error 32";
    Run(*session, true);

    const int failedAt = outputer.Lines.indexOf("Convert Failed");
    ASSERT_GE(failedAt, 0);
    EXPECT_EQ(outputer.Lines.mid(failedAt, 4),
              QStringList({"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                           "I/O error 32", "Please close data file if it is opened in other application."}));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Failed", "status Success"}));
    EXPECT_EQ(Sink("s").Rows.size(), 3);
    // The first item failed before beginning the shared sink: the second begins it.
    EXPECT_EQ(Sink("s").Calls, QStringList({"BeforeWork", "AfterWork"}));
    EXPECT_TRUE(outputer.Lines.contains("Failed (partly) 1 files"));
}

TEST_F(RowLoop, AConfigurationFailureNamesTheIndexAndTheRunGoesOn)
{
    Table("t1") = MemoryRows::NumberedTable(1);
    Table("t2") = MemoryRows::NumberedTable(1);
    Table("t3") = MemoryRows::NumberedTable(1);
    NumberedSink("s");
    auto session = ManyToOneSession({"t1", "t2", "t3"}, "s");
    // Making item 2 current samples its source, so the open error fires while the item is being
    // configured. Configuration errors report the zero-based item index, 1, both in the exception
    // text and in the failed-files list.
    Table("t2").OpenError = "boom";  // making item 2 current samples it
    Table("t2").FailWhileSampling = true;
    Run(*session);
    const int failedAt = outputer.Lines.indexOf("Convert Failed");
    ASSERT_GE(failedAt, 0);
    EXPECT_EQ(outputer.Lines.mid(failedAt, 3),
              QStringList({"Convert Failed", "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception",
                           "boom"}));
    EXPECT_EQ(outputer.Lines.last(2), QStringList({"Failed (partly) files:", "Item on index: 1"}));
    EXPECT_EQ(Sink("s").Rows.size(), 2);
}

TEST_F(RowLoop, WriteErrorsGoToTheBadFileAsSourceRowsOrAsTheWritersErrorRow)
{
    Table("t1") = MemoryRows::NumberedTable(3);
    // When the sink cannot write row 2, the log shows every column with its length. The bad file
    // gets that source row as quoted CSV.
    NumberedSink("s1").WriteFailValues = {"name2"};
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    EXPECT_TRUE(outputer.Lines.contains("Write Data Error, at:  Row 2\r\nCol: 0  Value: 2  Length: 1\r\n"
                                        "Col: 1  Value: name2  Length: 5\r\nCol: 2  Value: 20  Length: 2\r\n"
                                        "\r\ncannot write name2"));
    EXPECT_EQ(ReadFile(BadFile(dir, "t1")), "\xEF\xBB\xBF\"2\",\"name2\",\"20\"\r\n");

    // With ErrorRow set, the bad file holds the writer's own error row instead. The second run
    // rewrites the file, so only that one line remains.
    Sink("s1").ErrorRow = true;
    Sink("s1").Rows.clear();
    Run(*session);
    EXPECT_EQ(ReadFile(BadFile(dir, "t1")), "\xEF\xBB\xBF" "ERROR ROW 2;name2;20\r\n");
}

TEST_F(RowLoop, ReadErrorsAreCountedButNotWritten)
{
    Table("t1") = MemoryRows::NumberedTable(4);
    // The fetch after row 2 fails, so the error is reported at row 3. Read errors only count
    // toward the error total and never create a bad file.
    Table("t1").FailingNextAtRow = {2};
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    // Row 3 could not be fetched; rows 1, 3 (after the skip) and 4 arrive.
    EXPECT_TRUE(outputer.Lines.contains("Read Data Error, at:  Row 3\r\ncannot fetch after row 2"));
    EXPECT_EQ(executor.Converter().Status().ErrorCount, 1);
    EXPECT_FALSE(QFile::exists(BadFile(dir, "t1")));

    outputer.Lines.clear();
    Table("t1").FailingNextAtRow.clear();
    // A bad value in column 2 of every row gives one read error per row, 4 in all.
    Table("t1").FailingColumns = {2};
    Run(*session);
    EXPECT_EQ(executor.Converter().Status().ErrorCount, 4);
    EXPECT_TRUE(outputer.Lines.contains("Read Data Error, at:  Row 1\r\nbad value in column 2"));
}

TEST_F(RowLoop, AReaderStuckOnAFailingRowEndsTheLoopInsteadOfSpinning)
{
    Table("t1") = MemoryRows::NumberedTable(4);
    Table("t1").Total = -1;
    // The total is unknown and the reader keeps failing at the same row. The loop must end on that
    // failure instead of retrying, which leaves 2 rows, 1 error and a Partly status.
    Table("t1").FailingNextAtRow = {2};
    Table("t1").StuckNext = true;
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1", 0);
    Run(*session, true);
    EXPECT_EQ(Sink("s1").Rows.size(), 2);
    EXPECT_EQ(executor.Converter().Status().ErrorCount, 1);
    EXPECT_EQ(batch.Statuses(), QStringList({"status Partly"}));
}

TEST_F(RowLoop, ARowWindowConvertsOnlyItsRows)
{
    // Each case is a table size, a skip and a load count, with the ids expected in the sink.
    // Skipping 5 of 12 rows and loading 10 yields only the 7 rows that remain. A load count of 0
    // converts nothing.
    struct Case
    {
        int rows, skip, load;
        QStringList ids;
    } cases[] = {
        {12, 5, 10, {"6", "7", "8", "9", "10", "11", "12"}},
        {12, 5, 3, {"6", "7", "8"}},
        {12, 5, 0, {}},  // nothing, not the five skipped rows
        {12, 0, 2, {"1", "2"}},
    };
    for (const Case &c : cases) {
        Table("t1") = MemoryRows::NumberedTable(c.rows);
        NumberedSink("s1").Rows.clear();
        auto session = OneItemSession("t1", "s1");
        session->RowsSelectOptions().LoadRowsType = "Part";
        session->RowsSelectOptions().SkipRows = c.skip;
        session->RowsSelectOptions().LoadRows = c.load;
        Run(*session);
        QStringList ids;
        for (const QStringList &row : Sink("s1").Rows)
            ids << row[0];
        EXPECT_EQ(ids, c.ids) << c.skip << "/" << c.load;
    }
}

TEST_F(RowLoop, SkippingAllRowsFailsTheItemWithTheSkipMessage)
{
    Table("t1") = MemoryRows::NumberedTable(5);
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1");
    // The window type is written in capitals here and still turns on the window. Skipping 5 of 5
    // rows leaves nothing to read, so the item fails with the skip message.
    session->RowsSelectOptions().LoadRowsType = "PART";
    session->RowsSelectOptions().SkipRows = 5;
    session->RowsSelectOptions().LoadRows = 3;
    Run(*session, true);
    EXPECT_TRUE(outputer.Lines.contains("Error: Skip rows (5) >= Total rows (5)"));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Failed"}));
}

TEST_F(RowLoop, AWriterWithFewerColumnsThanTheReaderFailsTheItem)
{
    Table("t1") = MemoryRows::NumberedTable(2);
    // The sink has two fields but the numbered table has three columns. The column check fails the
    // item before any row is written.
    Sink("s1").Fields = {"id", "name"};
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    EXPECT_TRUE(outputer.Lines.contains("ReadColumnCount: 3 > WriteColumnCount: 2, SourceOptions.SelectedColumnCount: 3, "
                                        "SourceOptions.OriginColumnCount: 3. "));
    EXPECT_TRUE(Sink("s1").Rows.isEmpty());
    EXPECT_EQ(Table("t1").Opens, Table("t1").Closes);  // the failed item still closed its reader
}

TEST_F(RowLoop, AStructOnlyItemRunsNoRowsAndSucceeds)
{
    Table("t1") = MemoryRows::NumberedTable(3);
    // A structure-only sink makes the item write no rows. The item still ends as Success and
    // reports 0 rows to the batch outputer.
    NumberedSink("s1").StructOnly = true;
    auto session = OneItemSession("t1", "s1");
    Run(*session, true);
    EXPECT_TRUE(Sink("s1").Rows.isEmpty());
    EXPECT_EQ(batch.Statuses(), QStringList({"status Success"}));
    EXPECT_TRUE(batch.Calls.contains("rows 0"));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 0"));
}

TEST_F(RowLoop, ManyToOnePreparesTheSharedWriterOnceAndEndsItAfterTheLastItem)
{
    for (const char *t : {"a", "b", "c"})
        Table(t) = MemoryRows::NumberedTable(2);
    NumberedSink("s");
    auto session = ManyToOneSession({"a", "b", "c"}, "s");
    Run(*session, true);
    // The shared destination is prepared once for all three items. The batch outputer sees begin
    // and the item count first, then source, status, rows and dest for each item, then end with
    // the 6 rows in total.
    EXPECT_EQ(Dest(*session).Prepares, 1);
    EXPECT_EQ(Sink("s").Calls, QStringList({"BeforeWork", "AfterWork"}));
    EXPECT_EQ(Sink("s").Rows.size(), 6);
    EXPECT_EQ(batch.Calls.first(2), QStringList({"begin", "count 3"}));
    EXPECT_EQ(batch.Calls.last(), "end 6");
    EXPECT_EQ(batch.Calls.mid(2, 4), QStringList({"source a", "status Success", "rows 2", "dest s"}));
    const auto &choice = static_cast<MemoryRows::TMemoryChoiceOptions &>(
        static_cast<TNItemSourceSetOptions &>(session->SourceSetOptions()).Choice());
    EXPECT_EQ(choice.Succeeded, QStringList({"a", "b", "c"}));
}

TEST_F(RowLoop, AnExecutorWithoutAConvertSessionReportsAndReturnsFalse)
{
    // No session is set, so Execute writes one line through the outputer and returns false.
    executor.SetOutputer(&outputer);
    EXPECT_FALSE(executor.Execute());
    EXPECT_EQ(outputer.Lines, QStringList({"TConvertSessionExecutor.Execute: no convert session to run"}));
}

TEST_F(RowLoop, TheRunOutcomeIsTheWorstOfItsItems)
{
    std::unique_ptr<TConvertSession> session;
    struct Case
    {
        const char *what;
        std::function<void()> prepare;  // after t1 and t2 into s are set up
        TRunOutcome expected;
    } cases[] = {
        {"clean", [] {}, TRunOutcome::Success},
        {"refused rows, no limit", [] { Sink("s").RefusedValues = {"name2"}; }, TRunOutcome::RowsRefused},
        {"error limit exceeded",
         [&] {
             Sink("s").RefusedValues = {"name1", "name2", "name3"};
             // With 2 errors allowed, the third refused row exceeds the limit, which makes the
             // outcome Failed rather than RowsRefused.
             session->MiscOptions().ErrorsToAllow = 2;
         },
         TRunOutcome::Failed},
        {"an item failed", [] { Table("t2").OpenError = "gone"; }, TRunOutcome::Failed},
        {"stopped", [this] { TIterativeConverter::SetProcessEventsHook([this] { executor.Stop(); }); },
         TRunOutcome::Failed},
    };
    for (const Case &c : cases) {
        // Each case starts from empty tables and sinks, so nothing carries over from the case
        // before.
        MemoryRows::Reset(dir.Path("bad"));
        Table("t1") = MemoryRows::NumberedTable(4);
        Table("t2") = MemoryRows::NumberedTable(4);
        NumberedSink("s");
        session = ManyToOneSession({"t1", "t2"}, "s");
        c.prepare();
        Run(*session);
        // The stopped case installs the hook, so it is cleared after every run before the outcome
        // is checked.
        TIterativeConverter::SetProcessEventsHook({});
        EXPECT_EQ(executor.Outcome(), c.expected) << c.what;
    }
}
