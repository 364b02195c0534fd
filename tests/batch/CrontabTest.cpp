/*
 * Drives the Crontab helpers as plain text. Schedule and Guard turn a TTaskTrigger into cron time
 * fields plus a shell test for what cron cannot express. WithTask and WithoutTask edit a crontab's
 * text, and Tasks parses scheduled tasks back out of it. NextTriggerTime and TaskParameters are
 * checked alongside.
 */
#include "TestSupport.h"
#include "batch/UCronTaskScheduler.h"
#include "batch/UCrontab.h"
#include "platform/UExceptions.h"

#include <gtest/gtest.h>

// Scheduled tasks as crontab entries: what cron is told, what reads back,
// and that nobody else's lines change.
namespace {

// The parameters hold a single quote, a percent sign and $HOME, and the comment holds a line
// break, so writing and reading back must keep each of them.
TScheduledTask Task(const QString &name, TTriggerKind kind)
{
    TScheduledTask task;
    task.Name = name;
    task.ApplicationName = QStringLiteral("/opt/quillmere/bin/quillmere");
    task.Parameters = {QStringLiteral("session=/data/it's 100% $HOME/sales.uld"), QStringLiteral("logfile=/data/s.log")};
    task.WorkingDirectory = QStringLiteral("/data");
    task.Comment = QStringLiteral("Type your comments here...\nsecond line");
    task.Creator = QStringLiteral("bob");
    task.Trigger.Kind = kind;
    task.Trigger.StartTime = QTime(2, 30);
    task.Trigger.BeginDate = QDate(2027, 1, 5);
    return task;
}

// The lines are a comment, a variable assignment, a job with a trailing comment, a blank line and
// an @-schedule, and each must stay byte for byte.
const QString Others = QStringLiteral("# backups of somebody else\nMAILTO=ops@example.com\n"
                                      "15 3 * * * /usr/local/bin/backup --all  # keep\n\n@hourly echo hi\n");

} // namespace

TEST(Crontab, EachKindCronCanKeepHasItsTimeFieldsAndGuard)
{
    struct Case
    {
        TTriggerKind kind;
        int weekDays = 0;
        quint32 monthDays = 0;
        int week = 1;
        int months = 0x0FFF;
        QString schedule, guard;
    };
    // Bit n of WeekDays is cron weekday n counted from Sunday, so 1|2|64 gives 0,1,6. Bit n of
    // MonthDays is day n+1 and bit n of Months is month n+1, so 1|2048 gives months 1,12. Week 2
    // is days 8-14; week 5 is the last, 22-31, guarded so that seven days later falls in another
    // month. A one-time run pins day and month and guards the year, which cron has no field for.
    const Case cases[] = {
        {TTriggerKind::OneTimeOnly, 0, 0, 1, 0x0FFF, "30 2 5 1 *", "[ \"$(date +%Y)\" = 2027 ]"},
        {TTriggerKind::Daily, 0, 0, 1, 0x0FFF, "30 2 * * *", ""},
        {TTriggerKind::Weekly, 1 | 2 | 64, 0, 1, 0x0FFF, "30 2 * * 0,1,6", ""},
        {TTriggerKind::MonthlyDate, 0, 1u | (1u << 14) | (1u << 30), 1, 1 | 2048, "30 2 1,15,31 1,12 *", ""},
        {TTriggerKind::MonthlyDOW, 2, 0, 2, 0x0FFF, "30 2 8-14 1,2,3,4,5,6,7,8,9,10,11,12 *", "date +%w | grep -qx '[1]'"},
        {TTriggerKind::MonthlyDOW, 32, 0, 5, 4, "30 2 22-31 3 *",
         "date +%w | grep -qx '[5]' && [ \"$(date -d '+7 days' +%m)\" != \"$(date +%m)\" ]"},
        {TTriggerKind::AtSystemStart, 0, 0, 1, 0x0FFF, "@reboot", ""},
    };
    for (const Case &c : cases) {
        TTaskTrigger trigger;
        trigger.Kind = c.kind;
        trigger.StartTime = QTime(2, 30);
        trigger.BeginDate = QDate(2027, 1, 5);
        trigger.WeekDays = c.weekDays;
        trigger.MonthDays = c.monthDays;
        trigger.Week = c.week;
        trigger.Months = c.months;
        EXPECT_EQ(Crontab::Schedule(trigger), c.schedule);
        EXPECT_EQ(Crontab::Guard(trigger), c.guard);
    }
}

// Two-day intervals, a weekly trigger with no weekday and a logon trigger have no exact cron form,
// so Schedule throws EUsageError rather than writing an approximation.
TEST(Crontab, ATriggerCronCannotKeepIsRefusedNotBent)
{
    TTaskTrigger everyTwoDays;
    everyTwoDays.Interval = 2;
    TTaskTrigger noWeekday;
    noWeekday.Kind = TTriggerKind::Weekly;
    TTaskTrigger logon;
    logon.Kind = TTriggerKind::AtLogon;
    for (const TTaskTrigger &t : {everyTwoDays, noWeekday, logon})
        EXPECT_THROW(Crontab::Schedule(t), EUsageError);
}

TEST(Crontab, ATaskReadsBackWholeAndLeavesEveryOtherLineAsItWas)
{
    const TScheduledTask nightly = Task(QStringLiteral("Nightly \"sales\" 100%"), TTriggerKind::Weekly);
    TScheduledTask weekly = nightly;
    weekly.Trigger.WeekDays = 2 | 32;
    const QString command = QStringLiteral("echo 50% done");
    const QString with = Crontab::WithTask(Others, weekly, command);
    EXPECT_TRUE(with.startsWith(Others));
    const QStringList added = with.mid(Others.size()).split(u'\n');
    // WithTask appends a marker line and the job line after the untouched text; the third entry is
    // the empty string after the final line break.
    ASSERT_EQ(added.size(), 3); // marker, job, and the final line break
    // Cron reads % in a command as a line break, so the percent sign is escaped with a backslash.
    EXPECT_EQ(added[1], QStringLiteral("30 2 * * 1,5 echo 50\\% done"));
    EXPECT_EQ(Crontab::Tasks(with), QList<TScheduledTask>{weekly});

    // Replacing keeps its place; a second task goes after it.
    TScheduledTask daily = Task(QStringLiteral("Other"), TTriggerKind::Daily);
    // The daily task is added after the weekly one, then the weekly one is replaced with another
    // command; Tasks must still list weekly first.
    const QString both = Crontab::WithTask(Crontab::WithTask(with, daily, command), weekly, QStringLiteral("true"));
    EXPECT_EQ(Crontab::Tasks(both), (QList<TScheduledTask>{weekly, daily}));
    // Removing both tasks must give back exactly the other lines, with no marker or blank line
    // left behind.
    EXPECT_EQ(Crontab::WithoutTask(Crontab::WithoutTask(both, weekly.Name), daily.Name), Others);
    EXPECT_EQ(Crontab::WithoutTask(Crontab::WithTask(QString(), daily, command), daily.Name), QString());
    EXPECT_EQ(Crontab::WithoutTask(Others, QStringLiteral("missing")), Others);
    EXPECT_THROW(Crontab::WithTask(Others, daily, QStringLiteral("a\nb")), EUsageError);
}

TEST(Crontab, TheNextRunTimeFollowsTheTrigger)
{
    // The 2:30 start has already passed on Sunday the 13th, so the next run is Monday the 14th.
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 0)); // a Sunday
    TTaskTrigger t;
    t.StartTime = QTime(2, 30);
    EXPECT_EQ(NextTriggerTime(t, now), QDateTime(QDate(2026, 12, 14), QTime(2, 30)));
    t.Kind = TTriggerKind::Weekly;
    t.WeekDays = 8; // Wednesday
    EXPECT_EQ(NextTriggerTime(t, now), QDateTime(QDate(2026, 12, 16), QTime(2, 30)));
    t.Kind = TTriggerKind::MonthlyDOW;
    // Week 5 with the Monday bit means the last Monday of December 2026, the 28th.
    t.Week = 5;
    t.WeekDays = 2; // the last Monday
    EXPECT_EQ(NextTriggerTime(t, now), QDateTime(QDate(2026, 12, 28), QTime(2, 30)));
    // A one-time date before now has no next run, and a start-up trigger has no clock time at all.
    t.Kind = TTriggerKind::OneTimeOnly;
    t.BeginDate = QDate(2026, 12, 12);
    EXPECT_FALSE(NextTriggerTime(t, now).isValid());
    t.Kind = TTriggerKind::AtSystemStart;
    EXPECT_FALSE(NextTriggerTime(t, now).isValid());
}

TEST(TaskParameters, OwnExecutableGetsTheTaskNameAnyOtherProgramItsParametersAlone)
{
    // With the application's own executable the task name is appended to the parameters; any other
    // program gets the parameters unchanged.
    const QString own = QStringLiteral("/opt/quillmere/bin/quillmere");
    EXPECT_EQ(TaskParameters(own, own, {QStringLiteral("/a")}, QStringLiteral("Nightly")),
              (QStringList{QStringLiteral("/a"), QStringLiteral("Nightly")}));
    EXPECT_EQ(TaskParameters(QStringLiteral("/data/sales.sh"), own, {QStringLiteral("/a")}, QStringLiteral("Nightly")),
              QStringList{QStringLiteral("/a")});
}
