/*
 * Checks the terminal progress line in two ways. LineText is fed fixed statuses and elapsed times.
 * A progress object draws into a temporary file behind a TConsole, under a manual clock, and the
 * bytes written are then read back. A run fixture variant sends the command line's log outputer to
 * such a console to show which lines reach it with and without a log file.
 */
#include "RunFixture.h"

#include "engine/UConvertStatus.h"
#include "engine/UTerminalProgress.h"
#include "platform/UConsole.h"

#include <cstdio>

namespace {

// Flushes and rewinds first, since the file is read back through the same handle that wrote it,
// then reads to the end.
QString Written(FILE *file)
{
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromLocal8Bit(bytes);
}

TConvertStatus Status(int total, int written, int bad)
{
    TConvertStatus status;
    status.TotalRows = total;
    status.ProcessedRows = written;
    status.ErrorCount = bad;
    // A fixed start tick, so elapsed times come only from the value each case passes.
    status.StartTick = 1000;
    return status;
}

} // namespace

TEST(TerminalProgress, TheLineTellsItemRowsRateAndTimes)
{
    struct Case
    {
        QString item;
        TConvertStatus status;
        double elapsed;
        QString line;
    } cases[] = {
        {"[2/5] orders", Status(4000, 1497, 3), 2000,
         "[2/5] orders: 1500/4000 read, 1497 written, 3 bad, 750 rows/s, 00:00:02 elapsed, 00:00:03 left"},
        {"orders", Status(-1, 120, 0), 1000, "orders: 120 read, 120 written, 0 bad, 120 rows/s, 00:00:01 elapsed"},
        {"orders", Status(10, 0, 0), 0, "orders: 0/10 read, 0 written, 0 bad, 0 rows/s, 00:00:00 elapsed, 00:00:00 left"},
        {"", Status(0, 0, 0), 500, "0 read, 0 written, 0 bad, 0 rows/s, 00:00:00 elapsed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTerminalProgress::LineText(c.item, c.status, c.elapsed), c.line);
}

TEST(TerminalProgress, RedrawsAtMostFourTimesASecondAndClearsAtTheEnd)
{
    FILE *file = std::tmpfile();
    TestSupport::ManualClock clock;
    {
        TConsole console(file, true);
        TTerminalProgress progress(console);
        progress.SetItem("t", 0, 1);
        TConvertStatus status = Status(100, 0, 0);
        status.StartTick = TConvertStatus::Now();
        progress.Start(status);  // drawn at once
        for (int row = 1; row <= 50; ++row) {
            status.ProcessedRows = row;
            // 50 steps of 4 ms reach 200 ms, which is under the quarter second between drawings,
            // so none of these calls draws.
            clock.Advance(4);  // 50 rows in 200 ms: no redraw
            progress.Progress(status);
        }
        // At 250 ms the line is drawn again with 50 rows in 0.25 s, which is 200 rows/s. End then
        // writes only the prefix that clears the line.
        clock.Advance(50);  // 250 ms after the first drawing
        progress.Progress(status);
        progress.End();
    }
    EXPECT_EQ(Written(file), "\r\x1b[Kt: 0/100 read, 0 written, 0 bad, 0 rows/s, 00:00:00 elapsed, 00:00:00 left"
                             "\r\x1b[Kt: 50/100 read, 50 written, 0 bad, 200 rows/s, 00:00:00 elapsed, 00:00:00 left"
                             "\r\x1b[K");
    std::fclose(file);
}

TEST(TerminalProgress, ALongItemIsShortenedAndNumberedInAManyItemRun)
{
    FILE *file = std::tmpfile();
    {
        TestSupport::ManualClock clock;
        TConsole console(file, true);
        TTerminalProgress progress(console);
        // The newline becomes a space and the text is cut to fit with "...". The index is
        // zero-based, so 1 of 3 prints as [2/3].
        progress.SetItem("a very long query text\nthat would crowd out the figures of the line", 1, 3);
        progress.Start(Status(100, 0, 0));
    }
    EXPECT_TRUE(Written(file).startsWith("\r\x1b[K[2/3] a very long query text that would cro...: 0/100 read"))
        << Written(file).toStdString();
    std::fclose(file);
}

namespace {

// The command line's outputer writing to a console kept in a file.
struct ConsoleRun : RunFixture
{
    // Each test gets its own temporary file as the console, and the destructor closes it.
    FILE *file = std::tmpfile();
    TConsole console{file, false};
    TLogConvertOutputer logOutputer;

    ~ConsoleRun() override { std::fclose(file); }

    QStringList ConsoleLines(TConvertSession &session)
    {
        logOutputer.SetConsole(&console);
        executor.SetSession(&session);
        executor.SetOutputer(&logOutputer);
        executor.Execute();
        // Splitting on newlines without empty parts turns the console output into the lines that
        // were written.
        return Written(file).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(ConsoleRun, WithoutALogFileTheLinesGoToTheConsoleWithTheFirstRowErrorsOnly)
{
    Table("t1") = MemoryRows::NumberedTable(10);
    // Seven of ten rows are refused. The console shows only the first kConsoleRowErrors of them,
    // then one line saying the rest are not shown, and the bad-file line still appears.
    NumberedSink("s1").RefusedValues = {"name1", "name2", "name3", "name4", "name5", "name6", "name7"};
    auto session = OneItemSession("t1", "s1");
    const QStringList lines = ConsoleLines(*session);
    EXPECT_EQ(lines.filter("Set Value Error").size(), TLogConvertOutputer::kConsoleRowErrors);
    EXPECT_EQ(lines.filter("refused value").size(), TLogConvertOutputer::kConsoleRowErrors);
    EXPECT_EQ(lines.filter("More row errors of this item are not shown here").size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression("Please see the Bad File: .*t1_bad.csv\\.$")).size(), 1);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({"3 records    Elapsed: 00:00:00.  7 rows can not convert.", "Total Convert Records: 3",
                           "End Convert"}));
}

TEST_F(ConsoleRun, WithALogFileTheConsoleStaysQuiet)
{
    Table("t1") = MemoryRows::NumberedTable(3);
    NumberedSink("s1").RefusedValues = {"name1"};
    auto session = OneItemSession("t1", "s1");
    // With an output file set, nothing reaches the console. The log file holds the total of 2
    // rows, since one of the three rows was refused.
    logOutputer.SetOutputFile(dir.Path("run.log"));
    EXPECT_EQ(ConsoleLines(*session), QStringList());
    EXPECT_TRUE(QString::fromUtf8(TestSupport::ReadFile(dir.Path("run.log"))).contains("Total Convert Records: 2"));
}
