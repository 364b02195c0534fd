#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Scheduled tasks as the task windows see them, whatever scheduler keeps
// them. A backend offers only the trigger kinds it can keep exactly.
enum class TTriggerKind {
    OneTimeOnly,      // "One time only"
    Daily,            // "Daily"
    Weekly,           // "Weekly"
    MonthlyDate,      // "Monthly" on days of the month
    MonthlyDOW,       // "Monthly" on "The" week and weekday
    AtSystemStart,    // "When my computer starts"
    AtLogon,          // "When I log on"
    OnIdle,           // "When Idle"
};

// The caption the wizard offers a kind under; both monthly kinds are
// "Monthly".
QString TriggerKindCaption(TTriggerKind kind);

struct TTaskTrigger
{
    TTriggerKind Kind = TTriggerKind::Daily;
    QTime StartTime{0, 0};
    QDate BeginDate;        // the one date of "One time only"
    int Interval = 1;       // days or weeks between runs
    int WeekDays = 0;       // Sunday 1, Monday 2, ... Saturday 64
    quint32 MonthDays = 0;  // bit day-1
    int Week = 1;           // First 1 ... Fourth 4, Last 5
    int Months = 0x0FFF;    // January 1 ... December 2048

    bool operator==(const TTaskTrigger &) const = default;
};

struct TScheduledTask
{
    QString Name;
    QString ApplicationName;
    // The words the application is started with, each one argument.
    QStringList Parameters;
    QString WorkingDirectory;
    QString Comment;
    QString Creator;
    TTaskTrigger Trigger;

    bool operator==(const TScheduledTask &) const = default;
};

// The parameters a new task keeps: this program's own executable gets the
// typed parameters followed by the task name (the command line takes the
// task name from there), any other application the typed parameters alone.
QStringList TaskParameters(const QString &application, const QString &ownExecutable, const QStringList &typed,
                           const QString &taskName);

class TTaskScheduler
{
public:
    virtual ~TTaskScheduler() = default;

    virtual QString TargetComputer() const = 0;
    virtual QList<TTriggerKind> OfferedKinds() const = 0;
    virtual QList<TScheduledTask> Tasks() const = 0;
    virtual std::optional<TScheduledTask> Find(const QString &name) const;
    // Creates the task, or replaces the one of that name.
    virtual void Save(const TScheduledTask &task) = 0;
    // Nothing happens when there is no task of that name.
    virtual void Delete(const QString &name) = 0;
    // Starts the task now, beside its schedule.
    virtual void RunNow(const QString &name) = 0;
    // "Ready", "Running", "Has not run" and the like.
    virtual QString Status(const QString &name) const = 0;
    // Invalid when there is none ("Never").
    virtual QDateTime NextRunTime(const QString &name, const QDateTime &after) const = 0;
    virtual QDateTime LastRunTime(const QString &name) const = 0;
    // The exit code of the last finished run, so that a failed run can be
    // told from a good one; nullopt before the first or when the scheduler
    // does not keep it.
    virtual std::optional<int> LastExitCode(const QString &) const { return std::nullopt; }
    virtual QString TriggerText(const TTaskTrigger &trigger) const = 0;
};
