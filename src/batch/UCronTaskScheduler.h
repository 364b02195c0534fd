#pragma once

#include "batch/UTaskScheduler.h"

// Scheduled tasks in the user's crontab, through the crontab command of
// Debian's cron package. A task's job runs its program under an exclusive
// lock of the task: a run that finds the previous one still running writes
// that into the task's run log and ends. The state folder keeps per task
// the lock, the start time of the last run, its exit code and that log.
class TCronTaskScheduler : public TTaskScheduler
{
public:
    // `crontabCommand`: the crontab program; `stateFolder`: where the
    // tasks' run state is kept (created when missing).
    explicit TCronTaskScheduler(QString stateFolder = DefaultTaskStateFolder(),
                                QString crontabCommand = QStringLiteral("crontab"));

    // "tasks" in the application data folder.
    static QString DefaultTaskStateFolder();

    QString TargetComputer() const override;
    QList<TTriggerKind> OfferedKinds() const override;
    QList<TScheduledTask> Tasks() const override;
    void Save(const TScheduledTask &task) override;
    void Delete(const QString &name) override;
    void RunNow(const QString &name) override;
    QString Status(const QString &name) const override;
    QDateTime NextRunTime(const QString &name, const QDateTime &after) const override;
    QDateTime LastRunTime(const QString &name) const override;
    QString TriggerText(const TTaskTrigger &trigger) const override;

    std::optional<int> LastExitCode(const QString &name) const override;
    // The run log: the lines of runs that ended because the previous one
    // was still running.
    QString RunLogFile(const QString &name) const;
    // The shell command line the task's job runs.
    QString RunCommand(const TScheduledTask &task) const;

    // The whole crontab text ("" when the user has none).
    QString ReadCrontab() const;
    void WriteCrontab(const QString &text) const;

private:
    QString StateFile(const QString &name, const QString &suffix) const;

    QString FStateFolder;
    QString FCrontab;
};

// The next time at or after `after` (to the minute, exclusive) the trigger
// fires; invalid when it has no time ("When my computer starts") or none is
// left.
QDateTime NextTriggerTime(const TTaskTrigger &trigger, const QDateTime &after);
