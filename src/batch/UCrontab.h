#pragma once

#include "batch/UTaskScheduler.h"

#include <QList>
#include <QString>

// Scheduled tasks as entries of a crontab text. Each task is one entry of
// two lines: a marker comment that holds the whole task (name, creator,
// comment, program, parameters, trigger) as one line of JSON, then the job
// line made from it. Every other line of the crontab is kept as it is.
namespace Crontab {

// The start of the marker line.
inline constexpr const char *TaskMarker = "# Quillmere task ";

// The five time fields ("30 2 * * 1,5") or "@reboot". Raises EUsageError
// for a trigger cron cannot keep exactly (an interval of more than one day
// or week, no weekday, no month, a kind cron has no time for).
QString Schedule(const TTaskTrigger &trigger);
// A shell test that keeps the job to the runs cron cannot tell by its time
// fields (the year of "One time only", the weekday of "The" week); empty
// when none is needed.
QString Guard(const TTaskTrigger &trigger);

// The tasks of the crontab text, in their order.
QList<TScheduledTask> Tasks(const QString &crontab);
// The crontab with the task's entry replaced (in its place) or added at the
// end; `command` is the shell command line the job runs.
QString WithTask(const QString &crontab, const TScheduledTask &task, const QString &command);
// The crontab without the task's entry.
QString WithoutTask(const QString &crontab, const QString &name);

} // namespace Crontab
