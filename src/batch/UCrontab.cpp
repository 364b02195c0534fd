/*
 * Turns tasks into crontab entries and back, working on the crontab as plain text split into
 * lines. Each task is written as a marker comment holding the task as compact JSON, followed by a
 * job line built from Schedule, Guard and the command; reading uses only the marker lines, so the
 * job line is never parsed back. FindEntry and EntrySize locate an entry by task name so that
 * WithTask and WithoutTask can replace or drop it while leaving the other lines as they are.
 * Schedule checks the trigger before any text is produced.
 */
#include "batch/UCrontab.h"

#include "platform/UExceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>

namespace Crontab {

namespace {

// The QString form of TaskMarker, compared against the start of each line.
const QString Marker = QString::fromLatin1(TaskMarker);

// Indexed by the integer value of TTriggerKind, so the names must stay in the enum's order; the
// names, not the numbers, go into the JSON.
const char *KindNames[] = {"once", "daily", "weekly", "monthlydate", "monthlydow", "systemstart", "logon", "idle"};

QString KindName(TTriggerKind kind) { return QString::fromLatin1(KindNames[static_cast<int>(kind)]); }

TTriggerKind KindFromName(const QString &name)
{
    for (int i = 0; i < int(std::size(KindNames)); ++i)
        if (name == QLatin1String(KindNames[i]))
            return static_cast<TTriggerKind>(i);
    // An unknown name ends reading the whole crontab with EInvalidSession, not just that entry.
    throw EInvalidSession(QStringLiteral("Unknown trigger kind \"%1\" in the crontab.").arg(name));
}

// The numbers of the set bits, counted from `first`, joined by commas.
QString BitList(quint32 mask, int bits, int first)
{
    // Mask 0x22 over 7 bits from 0 gives "1,5"; the same mask counted from 1 gives "2,6".
    QStringList numbers;
    for (int bit = 0; bit < bits; ++bit)
        if (mask & (1u << bit))
            numbers << QString::number(bit + first);
    return numbers.join(u',');
}

QJsonObject ToJson(const TScheduledTask &task)
{
    const TTaskTrigger &t = task.Trigger;
    // Month days go out as qint64 so a set bit 31 survives as a positive JSON number; the time is
    // kept to the minute as "HH:mm".
    return QJsonObject{
        {"name", task.Name},
        {"creator", task.Creator},
        {"comment", task.Comment},
        {"application", task.ApplicationName},
        {"parameters", QJsonArray::fromStringList(task.Parameters)},
        {"workdir", task.WorkingDirectory},
        {"trigger",
         QJsonObject{{"kind", KindName(t.Kind)},
                     {"time", t.StartTime.toString(QStringLiteral("HH:mm"))},
                     {"date", t.BeginDate.toString(Qt::ISODate)},
                     {"interval", t.Interval},
                     {"weekdays", t.WeekDays},
                     {"monthdays", qint64(t.MonthDays)},
                     {"week", t.Week},
                     {"months", t.Months}}}};
}

TScheduledTask FromJson(const QJsonObject &json)
{
    // Missing keys take defaults: interval 1, week 1, all twelve months (0x0FFF), no weekdays or
    // month days and empty strings; a bad time or date gives an invalid QTime or QDate.
    TScheduledTask task;
    task.Name = json.value("name").toString();
    task.Creator = json.value("creator").toString();
    task.Comment = json.value("comment").toString();
    task.ApplicationName = json.value("application").toString();
    for (const QJsonValue &word : json.value("parameters").toArray())
        task.Parameters << word.toString();
    task.WorkingDirectory = json.value("workdir").toString();
    const QJsonObject t = json.value("trigger").toObject();
    task.Trigger.Kind = KindFromName(t.value("kind").toString());
    task.Trigger.StartTime = QTime::fromString(t.value("time").toString(), QStringLiteral("HH:mm"));
    task.Trigger.BeginDate = QDate::fromString(t.value("date").toString(), Qt::ISODate);
    task.Trigger.Interval = t.value("interval").toInt(1);
    task.Trigger.WeekDays = t.value("weekdays").toInt();
    task.Trigger.MonthDays = quint32(t.value("monthdays").toInteger());
    task.Trigger.Week = t.value("week").toInt(1);
    task.Trigger.Months = t.value("months").toInt(0x0FFF);
    return task;
}

// The task of a marker line; nullopt for any other line.
std::optional<TScheduledTask> TaskOfLine(const QString &line)
{
    // A marker line whose rest is not a JSON object counts as an ordinary line: it is kept but not
    // listed as a task.
    if (!line.startsWith(Marker))
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(line.mid(Marker.size()).toUtf8());
    if (!json.isObject())
        return std::nullopt;
    return FromJson(json.object());
}

// Cron takes "%" in a job as a line break.
QString CronCommand(const QString &command) { return QString(command).replace(u'%', QStringLiteral("\\%")); }

QStringList EntryLines(const TScheduledTask &task, const QString &command)
{
    // The job has to stay on one crontab line; a line break in the command would end the entry
    // early.
    if (command.contains(u'\n') || command.contains(u'\r'))
        throw EUsageError(QStringLiteral("The task \"%1\" cannot run a command of more than one line.").arg(task.Name));
    const QString guard = Guard(task.Trigger);
    // The command runs only when the guard succeeds; "%" is escaped after the guard is joined, so
    // the guard's own date formats are escaped too, e.g. "date +\%w".
    return {Marker + QString::fromUtf8(QJsonDocument(ToJson(task)).toJson(QJsonDocument::Compact)),
            Schedule(task.Trigger) + u' ' + CronCommand(guard.isEmpty() ? command : guard + " && { " + command + "; }")};
}

// The index of the task's marker line, -1 when it has none.
qsizetype FindEntry(const QStringList &lines, const QString &name)
{
    // Only the first matching marker counts, so of two entries with one name only the first is
    // replaced or removed.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto task = TaskOfLine(lines[i]);
        if (task && task->Name == name)
            return i;
    }
    return -1;
}

// The number of lines of the entry starting at `at`: the marker and its
// job line, unless someone removed the job line.
qsizetype EntrySize(const QStringList &lines, qsizetype at)
{
    // The next line is counted only when it is neither a marker nor blank, so an entry whose job
    // line was deleted takes one line and the following entry is not removed with it.
    return at + 1 < lines.size() && !lines[at + 1].startsWith(Marker) && !lines[at + 1].trimmed().isEmpty() ? 2 : 1;
}

} // namespace

QString Schedule(const TTaskTrigger &t)
{
    // Cron's first two fields are minute then hour: 09:30 gives "30 9".
    const QString minuteHour = QString::number(t.StartTime.minute()) + u' ' + QString::number(t.StartTime.hour());
    // Bits above the twelfth are dropped; bit 0 is January, cron month 1.
    const QString months = BitList(quint32(t.Months) & 0x0FFF, 12, 1);
    switch (t.Kind) {
    case TTriggerKind::OneTimeOnly:
        if (!t.BeginDate.isValid())
            throw EUsageError(QStringLiteral("A task that runs one time only needs its date."));
        // Cron has no year field, so only day and month go here; the job fires on that day every
        // year and Guard stops it in every year but the begin date's.
        return minuteHour + u' ' + QString::number(t.BeginDate.day()) + u' ' + QString::number(t.BeginDate.month()) +
               QStringLiteral(" *");
    case TTriggerKind::Daily:
        if (t.Interval != 1)
            throw EUsageError(QStringLiteral("cron cannot run a task every %1 days; choose every day.").arg(t.Interval));
        return minuteHour + QStringLiteral(" * * *");
    case TTriggerKind::Weekly:
        if (t.Interval != 1)
            throw EUsageError(QStringLiteral("cron cannot run a task every %1 weeks; choose every week.").arg(t.Interval));
        if ((t.WeekDays & 0x7F) == 0)
            throw EUsageError(QStringLiteral("Please choose at least one day of the week."));
        // Weekday bits give cron numbers 0 (Sunday) to 6.
        return minuteHour + QStringLiteral(" * * ") + BitList(quint32(t.WeekDays) & 0x7F, 7, 0);
    case TTriggerKind::MonthlyDate:
        if (t.MonthDays == 0 || months.isEmpty())
            throw EUsageError(QStringLiteral("Please choose at least one day and one month."));
        return minuteHour + u' ' + BitList(t.MonthDays, 31, 1) + u' ' + months + QStringLiteral(" *");
    case TTriggerKind::MonthlyDOW: {
        if ((t.WeekDays & 0x7F) == 0 || months.isEmpty() || t.Week < 1 || t.Week > 5)
            throw EUsageError(QStringLiteral("Please choose the week, at least one weekday and one month."));
        // Cron reads a day of the month and a weekday as either one, so the
        // days of the week go into the time fields and the weekday into
        // the guard.
        const QString days = t.Week == 5 ? QStringLiteral("22-31")
                                         : QStringLiteral("%1-%2").arg(t.Week * 7 - 6).arg(t.Week * 7);
        // Week 3 gives "15-21"; week 5 gives "22-31", the range holding every month's last
        // occurrence of a weekday, and the guard keeps only the final seven days.
        return minuteHour + u' ' + days + u' ' + months + QStringLiteral(" *");
    }
    case TTriggerKind::AtSystemStart:
        return QStringLiteral("@reboot");
    case TTriggerKind::AtLogon:
    case TTriggerKind::OnIdle:
        break;
    }
    // AtLogon and OnIdle fall through to this error.
    throw EUsageError(QStringLiteral("cron cannot start a task \"%1\".").arg(TriggerKindCaption(t.Kind)));
}

QString Guard(const TTaskTrigger &t)
{
    if (t.Kind == TTriggerKind::OneTimeOnly)
        return QStringLiteral("[ \"$(date +%Y)\" = %1 ]").arg(t.BeginDate.year());
    if (t.Kind == TTriggerKind::MonthlyDOW) {
        // Weekday bits 1 and 5 give the class "[15]", matched against date's %w digit, where 0 is
        // Sunday; week 5 adds GNU date's -d to check that a week later falls in another month.
        QString guard = QStringLiteral("date +%w | grep -qx '[%1]'").arg(BitList(quint32(t.WeekDays) & 0x7F, 7, 0).remove(u','));
        if (t.Week == 5)
            guard += QStringLiteral(" && [ \"$(date -d '+7 days' +%m)\" != \"$(date +%m)\" ]");
        return guard;
    }
    return {};
}

QList<TScheduledTask> Tasks(const QString &crontab)
{
    QList<TScheduledTask> tasks;
    // Splits on '\n' only; each marker line gives one task, duplicates included.
    for (const QString &line : crontab.split(u'\n'))
        if (auto task = TaskOfLine(line))
            tasks << *task;
    return tasks;
}

QString WithTask(const QString &crontab, const TScheduledTask &task, const QString &command)
{
    const QStringList entry = EntryLines(task, command);
    QStringList lines = crontab.split(u'\n');
    const qsizetype at = FindEntry(lines, task.Name);
    if (at >= 0) {
        // The old entry is replaced at its own index, so the task keeps its place among the other
        // lines.
        lines.remove(at, EntrySize(lines, at));
        for (qsizetype i = 0; i < entry.size(); ++i)
            lines.insert(at + i, entry[i]);
        return lines.join(u'\n');
    }
    // The text ends with a line break (cron ignores a last line without one).
    QString result = crontab;
    // Appending to "A" gives "A\n", then the marker, the job and a final '\n'.
    if (!result.isEmpty() && !result.endsWith(u'\n'))
        result += u'\n';
    return result + entry.join(u'\n') + u'\n';
}

QString WithoutTask(const QString &crontab, const QString &name)
{
    QStringList lines = crontab.split(u'\n');
    const qsizetype at = FindEntry(lines, name);
    // The text comes back unchanged, which Delete compares to skip writing.
    if (at < 0)
        return crontab;
    lines.remove(at, EntrySize(lines, at));
    return lines.join(u'\n');
}

} // namespace Crontab
