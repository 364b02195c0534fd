/*
 * Tests the progress texts and the outputers that report a run. Free functions format elapsed
 * time, estimate remaining time and choose how many rows pass between redraws. FakeDisplay and
 * FakeLines record what the GUI monitor and the outputers push to the display and line list, so
 * tests read fields instead of widgets. The log outputer is checked on its end line, on
 * time-stamped lines in its file, and on a whole run through the executor.
 * TProgressConvertOutputer is given controls and a status and attached before Start; the status's
 * End then brings the summary.
 */
#include "RunFixture.h"

#include "engine/UConvertStatus.h"
#include "engine/UGUIProgressMonitor.h"
#include "platform/ULog.h"
#include "engine/UProgressBatchOutputer.h"
#include "engine/UProgressConvertOutputer.h"
#include "engine/UProgressDisplay.h"

using TestSupport::ReadFile;

namespace {

// Keeps the last value set on each control. StatusChanges counts status writes, so a test can tell
// how often a monitor redrew.
class FakeDisplay : public TProgressDisplay
{
public:
    int Maximum = 0;
    int Position = 0;
    QString Status, Percent, Message;
    int StatusChanges = 0;

    int BarMaximum() const override { return Maximum; }
    void SetBarMaximum(int m) override { Maximum = m; }
    void SetBarPosition(int p) override { Position = p; }
    QString StatusText() const override { return Status; }
    void SetStatusText(const QString &t) override
    {
        Status = t;
        ++StatusChanges;
    }
    void SetPercentText(const QString &t) override { Percent = t; }
    void SetMessageText(const QString &t) override { Message = t; }
};

class FakeLines : public TOutputLineList
{
public:
    QStringList Lines;
    // Clear empties the recorded lines, which is how the reset done by Start is observed.
    void Clear() override { Lines.clear(); }
    void Add(const QString &line) override { Lines << line; }
};

// The log outputer's handlers, reachable from a test.
class OpenLogOutputer : public RecordingOutputer
{
public:
    using TLogConvertOutputer::DoEnd;
};

} // namespace

// Seconds round half to even: 2500 ms gives 2 and 3500 gives 4. 59600 ms rounds to 60 seconds
// without carrying into the minutes, hence 00:00:60.
TEST(ProgressText, FormatElapsedRoundsSecondsToEven)
{
    struct Case
    {
        double ms;
        QString text;
    } cases[] = {
        {0, "00:00:00"},        {4000.4, "00:00:04"}, {2500, "00:00:02"}, {3500, "00:00:04"},
        {59600, "00:00:60"},    {61000, "00:01:01"},  {3723000, "01:02:03"}, {36000000, "10:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatElapsed(c.ms), c.text) << c.ms;
}

TEST(ProgressText, RemainingTimeAndUpdateStep)
{
    EXPECT_EQ(EstimateRemaining(0, 10, 100), 0);
    EXPECT_EQ(EstimateRemaining(5, 0, 100), 0);
    // With 5 of 10 rows done after 100, the other 5 take as long again, giving 100. No rows done,
    // or a total of 0, gives 0.
    EXPECT_EQ(EstimateRemaining(5, 10, 100), 100);
    EXPECT_EQ(EstimateRemaining(5, -1, 100), 0);  // unknown total: nothing to estimate

    struct Case
    {
        int total, step;
    } cases[] = {{-1, 1}, {50, 1}, {99, 1}, {100, 1}, {250, 3}, {10000, 100}, {10001, 100}, {50000, 100}};
    for (const Case &c : cases)
        EXPECT_EQ(ProgressUpdateStep(c.total), c.step) << c.total;
}

TEST(LogConvertOutputer, EndLineCountsRecordsElapsedAndErrors)
{
    TestSupport::ManualClock clock;
    OpenLogOutputer outputer;
    TConvertStatus status;
    status.ProcessedRows = 500;
    status.ErrorCount = 3;
    status.SourceDesc = "From: c";
    status.DestDesc = "To: t";
    // With the manual clock in place, a start tick 4000 back yields exactly 00:00:04.
    status.StartTick = TConvertStatus::Now() - 4000;
    outputer.DoEnd(status);
    EXPECT_EQ(outputer.Lines,
              QStringList({"From: c", "To: t", "500 records    Elapsed: 00:00:04.  3 rows can not convert."}));

    outputer.Lines.clear();
    status.ErrorCount = 0;
    status.DestDesc.clear();
    // With DestDesc empty, neither description line is written, though SourceDesc is still set.
    // With no errors, the end line has no period and no error sentence.
    outputer.DoEnd(status);
    EXPECT_EQ(outputer.Lines, QStringList({"500 records    Elapsed: 00:00:04"}));
}

TEST(LogConvertOutputer, LinesGoTimeStampedIntoTheLogFile)
{
    TestSupport::TempDir dir;
    TLogConvertOutputer outputer;
    outputer.SetOutputFile(dir.Path("cmd.log"));
    outputer.WriteLine("Start Convert");
    const QString text = QString::fromUtf8(ReadFile(dir.Path("cmd.log")));
    // Only the bracket around the time stamp is checked, since the stamp holds the current time.
    EXPECT_TRUE(text.startsWith('[')) << text.toStdString();
    EXPECT_TRUE(text.endsWith("] Start Convert\r\n"));
}

TEST(GUIProgressMonitor, RedrawsOnlyAtTheUpdateStep)
{
    FakeDisplay display;
    TGUIProgressMonitor monitor;
    monitor.SetControls(&display);
    monitor.SetTotal(250);
    monitor.SetUpdateStep(ProgressUpdateStep(250));
    // SetTotal and SetControls may already write the status, so the counter is zeroed before
    // progress starts.
    display.StatusChanges = 0;
    for (int n = 1; n <= 10; ++n)
        monitor.Progress(n);
    EXPECT_EQ(display.StatusChanges, 3);  // 3, 6 and 9
    EXPECT_EQ(display.Position, 9);
    // 9 of 250 is 3.6 %, shown rounded as 4 %.
    EXPECT_EQ(display.Percent, "4 %");
    EXPECT_TRUE(display.Status.startsWith("9 records / 250 records    Elapsed: 00:00:")) << display.Status.toStdString();
    EXPECT_TRUE(display.Status.contains("    Remaining: "));
}

TEST(GUIProgressMonitor, AnUnknownTotalShowsAGrowingBar)
{
    FakeDisplay display;
    TGUIProgressMonitor monitor;
    monitor.SetControls(&display);
    monitor.SetTotal(-1);
    EXPECT_TRUE(monitor.IsIndeterminate());
    EXPECT_EQ(display.Maximum, 0);
    monitor.Progress(40);
    // An unknown total keeps the maximum one above the position, so the growing bar never shows as
    // full. Finish then sets both to the final count.
    EXPECT_EQ(display.Maximum, 41);
    EXPECT_EQ(display.Position, 40);
    EXPECT_TRUE(display.Status.startsWith("40 records / > 40 records    Elapsed: "));
    EXPECT_TRUE(display.Status.endsWith("Remaining: 00:00:00"));
    monitor.Finish(55);
    EXPECT_EQ(display.Maximum, 55);
    EXPECT_EQ(display.Position, 55);
}

TEST(ProgressConvertOutputer, RestartClearsAndTheEndShowsTheSummary)
{
    TestSupport::ManualClock clock;
    FakeDisplay display;
    FakeLines lines;
    TProgressConvertOutputer outputer;
    outputer.SetControls(&display, &lines);
    TConvertStatus status;
    outputer.SetStatus(&status);
    // Attach comes after SetControls and SetStatus and before Start, which clears the old lines
    // and message.
    outputer.Attach();
    lines.Lines = {"old"};
    display.Message = "old";
    outputer.Start();
    EXPECT_TRUE(lines.Lines.isEmpty());
    EXPECT_EQ(display.Message, "");

    status.TotalRows = 10;
    status.Start();
    status.ProcessedRows = 8;
    status.ErrorCount = 2;
    status.SourceDesc = "S";
    status.DestDesc = "D";
    status.LastError = "x";
    status.Message = "Maxinum error count (1) exceeded. ";
    status.End();
    // Start and End fall on the same manual clock tick, so the elapsed time is zero. The display
    // shows this same summary as its status.
    EXPECT_EQ(lines.Lines, QStringList({"8 records,    Elapsed: 00:00:00.    S,    D.    2 rows can not convert."}));
    EXPECT_EQ(display.Status, lines.Lines.first());
    EXPECT_EQ(display.Message, "Error, please see log.    Maxinum error count (1) exceeded. ");
    // 8 of 10 rows processed gives 80 %. The error count plays no part.
    EXPECT_EQ(display.Percent, "80 %");
}

TEST(ProgressBatchOutputer, FailedItemsDoNotAdvanceTheBar)
{
    FakeDisplay display;
    TProgressBatchOutputer outputer("collections");
    outputer.SetControls(&display);
    outputer.BeginBatch();
    outputer.SetItemCount(4);
    for (const char *status : {"Success", "Failed", "Partly", "Success"}) {
        outputer.SetItemSource("c");
        outputer.SetItemStatus(status);
        outputer.SetItemDest("t");
    }
    outputer.EndBatch(1234);
    // Only Success and Partly items advance the bar, so three of four count. The EndBatch argument
    // shows as the total records.
    EXPECT_EQ(display.Position, 3);
    EXPECT_EQ(display.Maximum, 4);
    EXPECT_TRUE(display.Status.startsWith("3 collections / 4 collections"));
    EXPECT_TRUE(display.Status.endsWith("    Total Records: 1234"));
}

TEST_F(RunFixture, TheLogOutputerReportsAWholeRunIntoItsFile)
{
    Table("t1") = MemoryRows::NumberedTable(2);
    NumberedSink("s1");
    auto session = OneItemSession("t1", "s1");
    TLogConvertOutputer log;
    log.SetOutputFile(dir.Path("run.log"));
    executor.SetSession(session.get());
    executor.SetOutputer(&log);
    EXPECT_TRUE(executor.Execute());
    QStringList lines;
    for (const QString &line : QString::fromUtf8(ReadFile(dir.Path("run.log"))).split("\r\n", Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf("] ") + 2);
    EXPECT_EQ(lines, QStringList({"Start Convert", "From memory: t1", "To memory: s1",
                                  "2 records    Elapsed: 00:00:00", "Total Convert Records: 2", "End Convert"}));
}
