/*
 * End-to-end checks of TCronTaskScheduler against the user's real crontab and a shell. The first
 * test schedules a one-time conversion run and waits for cron to finish it, then checks the exit
 * code, status, log and copied rows. The second starts the same run command twice at once and
 * checks that the second run refuses to start. The third starts a task with RunNow and follows its
 * status. CrontabRestorer puts the crontab back when each test body returns, so it is built before
 * any WriteCrontab.
 */
#include "E2ESupport.h"
#include "batch/UCronTaskScheduler.h"
#include "batch/ULogonBatchFileCreator.h"
#include "platform/UExceptions.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

// A session scheduled in the user's crontab runs by itself under the real
// cron daemon that scripts/test starts, and the crontab is given back as it
// was when the task goes.
using namespace E2E;

namespace {

// Waits up to `seconds` for `done`, checking every second.
bool WaitFor(int seconds, const std::function<bool()> &done)
{
    // The condition is checked once per second.
    for (int i = 0; i < seconds; ++i) {
        if (done())
            return true;
        QThread::sleep(1);
    }
    // A final check after the last sleep still counts a condition that became true during that
    // sleep; with `seconds` at 0 this is the only check.
    return done();
}

// Gives the user's crontab back as it was, also when a check fails.
struct CrontabRestorer
{
    // The crontab is read here, so it must be built before anything writes the crontab; tests
    // declare it after the scheduler, so it is destroyed first while the reference is still valid.
    explicit CrontabRestorer(const TCronTaskScheduler &scheduler) : Scheduler(scheduler), Original(scheduler.ReadCrontab()) {}
    ~CrontabRestorer() { Scheduler.WriteCrontab(Original); }
    const TCronTaskScheduler &Scheduler;
    const QString Original;
};

} // namespace

TEST(ScheduledTaskRun, ATaskForTheNextMinuteRunsTheSessionAndLeavesOtherLinesAlone)
{
    if (!HavePostgres() || TestSupport::PeerSetting("QM_CRON_PID").isEmpty())
        GTEST_SKIP() << "no PostgreSQL peer or cron daemon";
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"));
    const CrontabRestorer restorer(scheduler);
    const QString original = restorer.Original;
    // Somebody else's lines, which must survive.
    const QString others = original + "# kept by the scheduled-task test\n17 4 1 1 * /bin/true 'a%b'\n";
    scheduler.WriteCrontab(others);

    TestSupport::WriteFile(dir.Path("seed.json"),
                           R"({"shop": {"orders": [{"orderNo": 7, "note": "cron"}, {"orderNo": 8, "note": "ran"}]}})");
    MongoServer server("6.0", dir.Path("seed.json"), {"--auth", "--user", "shop:reader:night-pw"}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty()) << "MongoDB test server did not start";
    PgValue("drop table if exists cron_orders");
    PgValue("create table cron_orders (order_no integer, note text)");
    // The apostrophe, space and `$x` in the folder name make the batch file and cron command
    // survive shell quoting.
    const QString folder = dir.Path("night's run $x");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString session = folder + "/sales.uld";
    TestSupport::WriteFile(session, OrdersToTableSession("cron_orders"));
    TMongoLogonOption mongo;
    SetShopReaderLogon(mongo, server.Port, "reader", "night-pw");
    TPostgresDBLogonOption pg;
    SetPgPeerLogon(pg);
    TLogonBatchFileCreator creator(&mongo, &pg);
    TLogonBatchOptions options = creator.NewOptionsForSession(session);
    options.Executable = QM_QUILLMERE_EXE;
    options.WriteBatchFile();

    // The next minute, or the one after when this one is nearly over.
    QDateTime at = QDateTime::currentDateTime().addSecs(60);
    // StartTime drops the seconds. At 10:00:50, `at` is 10:01:50, and minute 10:01 would begin
    // only 10 s away, so it moves to 10:02. At 10:00:10 the task gets 10:01, which is 50 s away.
    if (at.time().second() > 45)
        at = at.addSecs(60);
    TScheduledTask task;
    task.Name = "Nightly sales 'test'";
    task.ApplicationName = options.BatchFile;
    task.Parameters = TaskParameters(task.ApplicationName, QM_QUILLMERE_EXE, {}, task.Name);
    task.Creator = "test";
    task.Comment = "runs once";
    task.Trigger.Kind = TTriggerKind::OneTimeOnly;
    task.Trigger.StartTime = QTime(at.time().hour(), at.time().minute());
    task.Trigger.BeginDate = at.date();
    scheduler.Save(task);

    ASSERT_EQ(scheduler.Find(task.Name), task);
    EXPECT_EQ(scheduler.Status(task.Name), "Has not run");
    // The expected time has zero seconds, matching cron's minute steps.
    EXPECT_EQ(scheduler.NextRunTime(task.Name, QDateTime::currentDateTime()), QDateTime(at.date(), task.Trigger.StartTime));

    // The worst case waits about 75 s for the chosen minute, plus cron's check and the run itself.
    const bool ran = WaitFor(200, [&] { return scheduler.LastExitCode(task.Name).has_value(); });
    // The log is read before the checks, so each failure message can show it.
    const QString log = LogLines(options.LogFile).join('\n');
    EXPECT_TRUE(ran) << "cron did not run the task; crontab:\n" << scheduler.ReadCrontab().toStdString();
    EXPECT_EQ(scheduler.LastExitCode(task.Name), 0) << log.toStdString();
    EXPECT_EQ(scheduler.Status(task.Name), "Ready");
    EXPECT_TRUE(scheduler.LastRunTime(task.Name).isValid());
    EXPECT_TRUE(log.contains("Total Convert Records: 2")) << log.toStdString();
    EXPECT_EQ(PgRows("select order_no, note from cron_orders order by order_no"), (QStringList{"7|cron", "8|ran"}));

    scheduler.Delete(task.Name);
    // Delete removes only the task's line, so the crontab equals the text written before Save, `%`
    // line included.
    EXPECT_EQ(scheduler.ReadCrontab(), others);
}

TEST(ScheduledTaskRun, ARunThatFindsThePreviousOneStillRunningLogsThatAndEnds)
{
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"));
    // The task is never saved here, so the state folder is made by hand.
    QDir().mkpath(dir.Path("state"));
    TScheduledTask task;
    task.Name = "slow";
    task.ApplicationName = "/bin/sh";
    const QString marks = dir.Path("marks");
    // Under `sh -c`, `$0` is the first argument after the script, here the marks path. Each run
    // that really starts the command appends one line.
    task.Parameters = {"-c", "echo started >> \"$0\"; sleep 3", marks};
    // The job's command line as cron would run it, twice at once.
    const QString command = scheduler.RunCommand(task);
    QProcess first;
    first.start("/bin/sh", {"-c", command});
    // The second run starts only once the first is inside its 3 s sleep, so the two surely
    // overlap.
    ASSERT_TRUE(WaitFor(20, [&] { return QFile::exists(marks); }));
    QProcess second;
    second.start("/bin/sh", {"-c", command});
    ASSERT_TRUE(second.waitForFinished(20000));
    ASSERT_TRUE(first.waitForFinished(20000));
    // A single line proves the second run never started the command.
    EXPECT_EQ(TestSupport::ReadFile(marks), "started\n");
    EXPECT_TRUE(TestSupport::ReadFile(scheduler.RunLogFile(task.Name))
                    .contains("The previous run is still running; this run ends."));
    EXPECT_EQ(scheduler.LastExitCode(task.Name), 0);
}

TEST(ScheduledTaskRun, RunNowStartsTheTaskAndTheStatusFollowsIt)
{
    // It writes the user's crontab, which only the test run's cron peer
    // makes safe to touch.
    if (TestSupport::PeerSetting("QM_CRON_PID").isEmpty())
        GTEST_SKIP() << "no cron daemon";
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"));
    const CrontabRestorer restorer(scheduler);
    TScheduledTask task;
    task.Name = "by hand";
    task.ApplicationName = "/bin/sh";
    const QString marks = dir.Path("marks");
    const QString go = dir.Path("go");
    // Runs until the test lets it end, then fails with 3.
    task.Parameters = {"-c", "echo ran > \"$0\"; while [ ! -e \"$1\" ]; do sleep 0.1; done; exit 3", marks, go};
    task.Trigger.StartTime = QTime(3, 0);
    scheduler.Save(task);
    EXPECT_EQ(scheduler.Status(task.Name), "Has not run");
    EXPECT_FALSE(scheduler.LastRunTime(task.Name).isValid());

    scheduler.RunNow(task.Name);
    ASSERT_TRUE(WaitFor(20, [&] { return QFile::exists(marks); }));
    EXPECT_EQ(scheduler.Status(task.Name), "Running");
    TestSupport::WriteFile(go, "");
    ASSERT_TRUE(WaitFor(20, [&] { return scheduler.LastExitCode(task.Name).has_value(); }));
    // Exit code 3 shows that the recorded code is the script's own, not a plain success.
    EXPECT_EQ(scheduler.LastExitCode(task.Name), 3);
    EXPECT_EQ(scheduler.Status(task.Name), "Ready");
    EXPECT_TRUE(scheduler.LastRunTime(task.Name).isValid());

    scheduler.Delete(task.Name);
    EXPECT_EQ(scheduler.ReadCrontab(), restorer.Original);
    // After Delete the name is unknown, so RunNow throws.
    EXPECT_THROW(scheduler.RunNow(task.Name), EUsageError);
}
