#include "RunFixture.h"

#include "engine/UConvertStatus.h"
#include "engine/UGridDataConverter.h"

#include <QFile>

// Every row read ends up written and committed, in the bad-row file, or
// reported as not kept: a failed commit, a lost connection or an update
// that matches nothing must never pass for converted rows. Memory sinks
// stand in for a transaction here; the same runs against PostgreSQL are in
// the e2e tests.
using TestSupport::ReadFile;

namespace {

// The first value of every CSV line of a bad-row file.
QStringList BadIds(const QString &path)
{
    QStringList ids;
    QString text = QString::fromUtf8(ReadFile(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts))
        ids << line.section(',', 0, 0).remove('"');
    return ids;
}

QStringList Ids(const QList<QStringList> &rows)
{
    QStringList ids;
    for (const QStringList &row : rows)
        ids << row.value(0);
    return ids;
}

QStringList Range(int first, int last)
{
    QStringList ids;
    for (int i = first; i <= last; ++i)
        ids << QString::number(i);
    return ids;
}

} // namespace

using RowAccounting = RunFixture;

TEST_F(RowAccounting, AFailedCommitSendsItsTransactionToTheBadFileAndTheNextOneStartsAfresh)
{
    struct Case
    {
        const char *name;
        int failingCommit;
        QStringList kept, bad;
    } cases[] = {
        // Commit 2 holds rows 11 to 20; the rows after it commit as usual.
        {"in the middle", 2, Range(1, 10) + Range(21, 25), Range(11, 20)},
        // Commit 3 is the final one, of rows 21 to 25.
        {"at the end", 3, Range(1, 20), Range(21, 25)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        outputer.Lines.clear();
        batch.Calls.clear();
        Table("t1") = MemoryRows::NumberedTable(25);
        Sink("s1") = MemoryRows::Sink();
        NumberedSink("s1").CommitEvery = 10;
        Sink("s1").FailingCommits = {c.failingCommit};
        auto session = OneItemSession("t1", "s1");
        Run(*session, true);

        EXPECT_EQ(Ids(Sink("s1").Rows), c.kept);
        EXPECT_EQ(BadIds(dir.Path("bad/t1_bad.csv")), c.bad);
        const QString commitError = QStringLiteral("Commit Error, rows %1 to %2: their transaction could not be "
                                                   "committed; its %3 rows are in the bad-row file.\r\ncommit refused")
                                        .arg(c.bad.first(), c.bad.last())
                                        .arg(c.bad.size());
        EXPECT_TRUE(outputer.Lines.contains(commitError)) << outputer.Lines.join('\n').toStdString();
        EXPECT_TRUE(outputer.Lines.contains(QStringLiteral("%1 records    Elapsed: 00:00:00.  %2 rows can not convert.")
                                                .arg(c.kept.size())
                                                .arg(c.bad.size())))
            << outputer.Lines.join('\n').toStdString();
        EXPECT_TRUE(outputer.Lines.contains(QStringLiteral("Total Convert Records: %1").arg(c.kept.size())));
        EXPECT_EQ(batch.Statuses(), QStringList({"status Partly"}));
        EXPECT_EQ(c.kept.size() + c.bad.size(), 25);
    }
}

TEST_F(RowAccounting, ALostTargetConnectionStopsTheItemWithoutBadRows)
{
    Table("t1") = MemoryRows::NumberedTable(25);
    NumberedSink("s1").CommitEvery = 10;
    Sink("s1").LostConnectionValue = "name15";
    auto session = OneItemSession("t1", "s1", 3);
    Run(*session, true);

    EXPECT_EQ(Ids(Sink("s1").Rows), Range(1, 10));
    EXPECT_FALSE(QFile::exists(dir.Path("bad/t1_bad.csv"))) << "good rows are no bad rows";
    const int failedAt = outputer.Lines.indexOf("Convert Failed");
    ASSERT_GE(failedAt, 0) << outputer.Lines.join('\n').toStdString();
    EXPECT_EQ(outputer.Lines.mid(failedAt + 1, 2),
              QStringList({"ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                           "Connection Lost, at: Row 15\r\nThe connection to the target database was lost; the item "
                           "stops. 10 rows of the item are kept in the target. Rows 11 to 15 were read but not kept; "
                           "they are not in the bad-row file.\r\ntarget connection gone"}));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 10"));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Failed"}));
    // The error limit of 3 never came into it: a lost connection is no row error.
    EXPECT_EQ(executor.Converter().Status().ErrorCount, 0);
}

TEST_F(RowAccounting, ALostSourceConnectionKeepsTheRowsReadAndSaysTheRestWereNotRead)
{
    Table("t1") = MemoryRows::NumberedTable(25);
    Table("t1").LostConnectionAfterRow = 12;
    NumberedSink("s1").CommitEvery = 10;
    auto session = OneItemSession("t1", "s1");
    Run(*session, true);

    EXPECT_EQ(Ids(Sink("s1").Rows), Range(1, 12));
    EXPECT_FALSE(QFile::exists(dir.Path("bad/t1_bad.csv")));
    EXPECT_TRUE(outputer.Lines.contains("Connection Lost, at: Row 12\r\nThe connection to the source was lost; the "
                                        "item stops and the rows after this one were not read. 12 rows of the item "
                                        "are kept in the target.\r\nsource connection gone"))
        << outputer.Lines.join('\n').toStdString();
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 12"));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Failed"}));
}

TEST_F(RowAccounting, RowsThatMatchNothingAreCountedApart)
{
    Table("t1") = MemoryRows::NumberedTable(6);
    NumberedSink("s1").UnmatchedValues = {"name2", "name5"};
    auto session = OneItemSession("t1", "s1");
    Run(*session, true);
    EXPECT_EQ(Ids(Sink("s1").Rows), QStringList({"1", "3", "4", "6"}));
    EXPECT_TRUE(outputer.Lines.contains("4 records    Elapsed: 00:00:00")) << outputer.Lines.join('\n').toStdString();
    EXPECT_TRUE(outputer.Lines.contains("2 rows matched no row of the target"));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 4"));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Success"}));
}

// A shared destination commits after each item, so that a failure in a later
// item cannot take an earlier item's rows with it.
TEST_F(RowAccounting, ASharedDestinationCommitsEachItemsRowsBeforeTheNextItem)
{
    Table("a") = MemoryRows::NumberedTable(5);
    Table("b") = MemoryRows::NumberedTable(5);
    NumberedSink("s").CommitEvery = 100;
    Sink("s").FailingCommits = {2}; // the final commit, of item b's rows
    auto session = ManyToOneSession({"a", "b"}, "s");
    Run(*session, true);
    EXPECT_EQ(Ids(Sink("s").Rows), Range(1, 5));
    EXPECT_FALSE(QFile::exists(dir.Path("bad/a_bad.csv")));
    EXPECT_EQ(BadIds(dir.Path("bad/b_bad.csv")), Range(1, 5));
    EXPECT_EQ(batch.Statuses(), QStringList({"status Success", "status Partly"}));
    EXPECT_TRUE(outputer.Lines.contains("Total Convert Records: 5"));
}

// A source that does not exist reads as empty; the run goes on with the
// other items but does not end as a plain success (the command line's exit
// code tells a scheduler).
TEST_F(RowAccounting, AMissingSourceDoesNotEndTheRunAsASuccess)
{
    Table("a") = MemoryRows::NumberedTable(1);
    Table("b") = MemoryRows::NumberedTable(1);
    Table("b").Missing = true;
    NumberedSink("s");
    auto session = ManyToOneSession({"a", "b"}, "s");
    Run(*session);
    EXPECT_EQ(executor.Outcome(), TRunOutcome::RowsRefused);
    EXPECT_EQ(Ids(Sink("s").Rows), QStringList({"1"}));
    Table("b").Missing = false;
    Run(*session);
    EXPECT_EQ(executor.Outcome(), TRunOutcome::Success);
}
