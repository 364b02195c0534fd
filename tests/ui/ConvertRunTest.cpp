#include "SessionFixture.h"

#include "engine/UConvertSessionExecutor.h"
#include "engine/UIterativeConverter.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "session/UConvertSession.h"
#include "ui/UConvertRunner.h"
#include "ui/URunDisplay.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <atomic>

// A run off the window thread: what the target and the bad-row file hold,
// what the page's controls show, and a stop while the source keeps the run
// waiting.

namespace {

// The documents of "docs": n and note, with n = "x" for the ones in `bad`.
std::function<QString(int)> DocsWithBadNumbers(QList<int> bad)
{
    return [bad](int n) {
        return bad.contains(n) ? QStringLiteral(R"({"n": "x%1", "note": "note %1"})").arg(n)
                               : QStringLiteral(R"({"n": %1, "note": "note %1"})").arg(n);
    };
}

QStringList MemoLines(const QPlainTextEdit &memo) { return memo.toPlainText().split('\n'); }

struct RunControls
{
    QProgressBar Bar;
    QLabel Status, Percent, Message;
    QPlainTextEdit Memo;

    explicit RunControls(TConvertRunner &runner)
    {
        runner.Display().Bind(&Bar, &Status, &Percent, &Message);
        runner.Output().Bind(&Memo);
    }
};

} // namespace

class ConvertRunUiTest : public SessionUiTest
{
protected:
    void TearDown() override
    {
        TIterativeConverter::SetProcessEventsHook({});
        SessionUiTest::TearDown();
    }
};

// The rows pymongo reads arrive in the target, the refused ones in the
// bad-row file; the controls show the end of the run, and a second run from
// the same runner starts afresh.
TEST_F(ConvertRunUiTest, ARunCopiesTheDocumentsAndShowsItsProgress)
{
    StartServer(300, DocsWithBadNumbers({5, 250}));
    CreateTable("run_copy");
    std::unique_ptr<TConvertSession> session = LoadSession("copy.uld", SessionText("run_copy"));
    TConvertRunner runner;
    RunControls controls(runner);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(runner.Start(*session, nullptr));
        EXPECT_TRUE(runner.IsRunning());
        runner.WaitForEnd();
        EXPECT_FALSE(runner.IsRunning());

        const QStringList expected = E2E::PymongoRows(FServer->Port, "docs", {"n:int", "note:text"}, "{}", "n")
                                         .filter(QRegularExpression("^\\d+\\|"));
        ASSERT_EQ(expected.size(), 298);
        QStringList once = E2E::PgRows("select n, note from run_copy order by n");
        if (run == 2)
            once = E2E::PgRows("select n, note from run_copy group by n, note having count(*) = 2 order by n");
        EXPECT_EQ(once, expected);
        EXPECT_EQ(E2E::PgValue("select count(*) from run_copy"), QString::number(298 * run));

        // The log file gathers both runs; this run's part starts at its "Start Convert".
        const QStringList lines = E2E::LogLines(FDir.Path("run_copy.log"));
        const QString log = lines.mid(lines.lastIndexOf("Start Convert")).join('\n');
        const QStringList bad = E2E::BadFileRows(log);
        EXPECT_EQ(bad.size(), 2) << log.toStdString();
        EXPECT_TRUE(bad.value(0).contains("\"x5\"")) << bad.join('\n').toStdString();
        EXPECT_TRUE(bad.value(1).contains("\"x250\"")) << bad.join('\n').toStdString();

        // The memo holds this run's lines only, as the log does.
        const QStringList memo = MemoLines(controls.Memo);
        EXPECT_EQ(memo.first(), "Start Convert");
        EXPECT_EQ(memo.last(), "End Convert");
        EXPECT_EQ(memo.count("Start Convert"), 1);
        EXPECT_TRUE(memo.contains("Total Convert Records: 298"));
        EXPECT_EQ(controls.Bar.value(), 298);
        EXPECT_EQ(controls.Percent.text(), "99 %");
        EXPECT_TRUE(controls.Status.text().startsWith("298 records,    Elapsed: ")) << controls.Status.text().toStdString();
        EXPECT_TRUE(controls.Message.text().startsWith("Error, please see log.")) << controls.Message.text().toStdString();
    }
}

// Stop while the source holds back its next batch (each get-more is
// answered only after two minutes): the wait is broken off, the rows read
// are committed or in the bad-row file, the output ends with "Stopped", and
// the next run connects again and reads everything.
TEST_F(ConvertRunUiTest, StopEndsARunThatWaitsOnASlowSource)
{
    StartServer(1000, DocsWithBadNumbers({7, 90}));
    CreateTable("run_stop");
    std::unique_ptr<TConvertSession> session = LoadSession("stop.uld", SessionText("run_stop"));
    E2E::MongoAdminCommand(FServer->Port, "'configureFailPoint', 'failCommand', mode='alwaysOn', "
                                          "data={'failCommands': ['getMore'], 'blockConnection': True, "
                                          "'blockTimeMS': 120000}");
    // The first batch is 111 documents; after the last of them the row loop
    // asks for the next batch, which does not come.
    std::atomic<int> rows{0};
    TIterativeConverter::SetProcessEventsHook([&rows] { ++rows; });

    TConvertRunner runner;
    RunControls controls(runner);
    ASSERT_TRUE(runner.Start(*session, nullptr));
    ASSERT_TRUE(WaitFor([&] { return rows == 111; }));
    runner.Stop();
    // Well before the server would answer.
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
    TIterativeConverter::SetProcessEventsHook({});
    EXPECT_TRUE(runner.WasStopped());

    const QString log = E2E::LogLines(FDir.Path("run_stop.log")).join('\n');
    EXPECT_TRUE(log.contains("\nStopped\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("Convert Failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 109")) << log.toStdString();
    EXPECT_EQ(E2E::PgValue("select count(*) from run_stop"), "109");
    EXPECT_EQ(E2E::BadFileRows(log).size(), 2);
    EXPECT_EQ(MemoLines(controls.Memo).count("Stopped"), 1);
    // The broken-off wait took the connection with it.
    EXPECT_FALSE(MongoObjectFactory()->GetConnection().HasOpenWire());

    E2E::MongoAdminCommand(FServer->Port, "'configureFailPoint', 'failCommand', mode='off'");
    E2E::PgValue("truncate run_stop");
    ASSERT_TRUE(runner.Start(*session, nullptr));
    runner.WaitForEnd();
    EXPECT_FALSE(runner.WasStopped());
    EXPECT_EQ(E2E::PgValue("select count(*) from run_stop"), "998");
    EXPECT_EQ(MemoLines(controls.Memo).last(), "End Convert");
}
