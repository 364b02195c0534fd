/*
 * Holds the parts shared by schedulers: trigger captions, the parameter list of a task's program
 * and lookup by name over Tasks().
 */
#include "batch/UTaskScheduler.h"

QString TriggerKindCaption(TTriggerKind kind)
{
    switch (kind) {
    case TTriggerKind::OneTimeOnly: return QStringLiteral("One time only");
    case TTriggerKind::Daily: return QStringLiteral("Daily");
    case TTriggerKind::Weekly: return QStringLiteral("Weekly");
    case TTriggerKind::MonthlyDate:
    case TTriggerKind::MonthlyDOW: return QStringLiteral("Monthly");
    case TTriggerKind::AtSystemStart: return QStringLiteral("When my computer starts");
    case TTriggerKind::AtLogon: return QStringLiteral("When I log on");
    case TTriggerKind::OnIdle: return QStringLiteral("When Idle");
    }
    return {};
}

QStringList TaskParameters(const QString &application, const QString &ownExecutable, const QStringList &typed,
                           const QString &taskName)
{
    // When the task runs this program, the task name becomes its last parameter: typed {"-x"} for
    // task "N" gives {"-x", "N"}; any other program gets the typed words only.
    return application == ownExecutable ? typed + QStringList{taskName} : typed;
}

std::optional<TScheduledTask> TTaskScheduler::Find(const QString &name) const
{
    // Calls Tasks() on each lookup and returns the first task with exactly that name.
    for (const TScheduledTask &task : Tasks())
        if (task.Name == name)
            return task;
    return std::nullopt;
}
