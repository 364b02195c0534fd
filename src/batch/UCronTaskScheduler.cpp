/*
 * Keeps scheduled tasks in the user's crontab by running the crontab program through RunProgram
 * and handing its text to the Crontab functions to parse and rewrite. Save and Delete each read
 * the whole table, change one entry and write it all back. Each task's job line is the shell
 * command from RunCommand, which runs the program under flock and leaves per-task files in the
 * state folder, named by a digest of the task name. Status, LastRunTime and LastExitCode only read
 * those files and the lock, while NextTriggerTime works from the trigger alone.
 */
#include "batch/UCronTaskScheduler.h"

#include "batch/UBatchFileWriter.h"
#include "batch/UCrontab.h"
#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>

namespace {

// Runs the crontab program; returns its exit code, standard output and error.
struct TRun
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Waits up to 30 s for the start and 60 s for the end; a program that does not end is killed and
// waited for before the error is raised, so no process is left behind. The input is written and
// the write channel closed, which gives the program its end of input, as crontab reading "-"
// needs. An abnormal end such as a crash gives ExitCode -1.
TRun RunProgram(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(30000))
        throw EInOutError(QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString()));
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        throw EInOutError(QStringLiteral("\"%1\" did not end.").arg(program));
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace

TCronTaskScheduler::TCronTaskScheduler(QString stateFolder, QString crontabCommand)
    : FStateFolder(std::move(stateFolder)), FCrontab(std::move(crontabCommand))
{
}

QString TCronTaskScheduler::DefaultTaskStateFolder() { return AppPaths::AppDataFolder() + QStringLiteral("tasks"); }

QString TCronTaskScheduler::TargetComputer() const { return QSysInfo::machineHostName(); }

QList<TTriggerKind> TCronTaskScheduler::OfferedKinds() const
{
    return {TTriggerKind::OneTimeOnly, TTriggerKind::Daily,       TTriggerKind::Weekly,
            TTriggerKind::MonthlyDate, TTriggerKind::MonthlyDOW, TTriggerKind::AtSystemStart};
}

QString TCronTaskScheduler::ReadCrontab() const
{
    // "crontab -l" prints the current table; any exit other than 0 is an error unless the message
    // says the user has none.
    const TRun run = RunProgram(FCrontab, {QStringLiteral("-l")});
    if (run.ExitCode == 0)
        return QString::fromUtf8(run.Out);
    // "no crontab for <user>": an empty one.
    if (run.Err.contains("no crontab for"))
        return {};
    throw EInOutError(QStringLiteral("Cannot read the crontab: %1").arg(QString::fromLocal8Bit(run.Err).trimmed()));
}

void TCronTaskScheduler::WriteCrontab(const QString &text) const
{
    // Nothing left: the user has no crontab again, as before the first task.
    if (text.isEmpty()) {
        // "crontab -r" removes the table; a missing table counts as success, so writing "" twice
        // in a row does not fail.
        const TRun removal = RunProgram(FCrontab, {QStringLiteral("-r")});
        if (removal.ExitCode == 0 || removal.Err.contains("no crontab for"))
            return;
        throw EInOutError(QStringLiteral("Cannot write the crontab: %1").arg(QString::fromLocal8Bit(removal.Err).trimmed()));
    }
    // "-" makes crontab read the new table from standard input, replacing the old one whole.
    const TRun run = RunProgram(FCrontab, {QStringLiteral("-")}, text.toUtf8());
    if (run.ExitCode != 0)
        throw EInOutError(QStringLiteral("Cannot write the crontab: %1").arg(QString::fromLocal8Bit(run.Err).trimmed()));
}

QList<TScheduledTask> TCronTaskScheduler::Tasks() const { return Crontab::Tasks(ReadCrontab()); }

QString TCronTaskScheduler::StateFile(const QString &name, const QString &suffix) const
{
    // Task names may hold anything; the files are named by a digest.
    const QByteArray id = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    // The first 24 hex digits (96 bits) of the SHA-256 of the name, plus the suffix: a name such
    // as "a/b" still gives a plain file name, and the same name maps to the same .start, .exit,
    // .log and .lock files on every call.
    return QDir(FStateFolder).filePath(QString::fromLatin1(id) + suffix);
}

QString TCronTaskScheduler::RunLogFile(const QString &name) const { return StateFile(name, QStringLiteral(".log")); }

QString TCronTaskScheduler::RunCommand(const TScheduledTask &task) const
{
    // Each word goes through ShellQuote on its own before the words are joined with spaces.
    QStringList program{ShellQuote(task.ApplicationName)};
    for (const QString &word : task.Parameters)
        program << ShellQuote(word);
    // flock ends at once with 75 when the previous run holds the lock; the
    // run that gets it notes its start before the program replaces it.
    const QString run =
        QStringLiteral("flock -n -E 75 %1 /bin/sh -c 'date +%s > \"$0\"; exec \"$@\"' %2 %3; rc=$?; "
                       "if [ $rc -eq 75 ]; then echo \"$(date '+%F %T') %4\" >> %5; else echo $rc > %6; fi")
            .arg(ShellQuote(StateFile(task.Name, QStringLiteral(".lock"))),
                 ShellQuote(StateFile(task.Name, QStringLiteral(".start"))), program.join(u' '),
                 QStringLiteral("The previous run is still running; this run ends."),
                 ShellQuote(RunLogFile(task.Name)), ShellQuote(StateFile(task.Name, QStringLiteral(".exit"))));
    // The inner shell gets the .start file as $0 and the program words as $@, so exec replaces it
    // with the program and flock's exit code is the program's own; any code but 75 then overwrites
    // the .exit file. With a working directory, a failed cd skips the whole run and leaves the
    // state files as they were.
    return task.WorkingDirectory.isEmpty() ? run
                                           : QStringLiteral("cd %1 && { %2; }").arg(ShellQuote(task.WorkingDirectory), run);
}

void TCronTaskScheduler::Save(const TScheduledTask &task)
{
    // A blank name is refused before the crontab is read; the folder is made first so the job's
    // flock and redirections have somewhere to write, and a trigger that Schedule refuses raises
    // inside WithTask before anything is written.
    if (task.Name.trimmed().isEmpty())
        throw EUsageError(QStringLiteral("Please enter the task name."));
    if (!QDir().mkpath(FStateFolder))
        throw EInOutError(QStringLiteral("Cannot create \"%1\"").arg(FStateFolder));
    WriteCrontab(Crontab::WithTask(ReadCrontab(), task, RunCommand(task)));
}

void TCronTaskScheduler::Delete(const QString &name)
{
    // The table is rewritten only when the entry existed; the four state files are removed either
    // way, so deleting an unknown name still clears files left under that name.
    const QString before = ReadCrontab();
    const QString after = Crontab::WithoutTask(before, name);
    if (after != before)
        WriteCrontab(after);
    for (const char *suffix : {".start", ".exit", ".log", ".lock"})
        QFile::remove(StateFile(name, QString::fromLatin1(suffix)));
}

void TCronTaskScheduler::RunNow(const QString &name)
{
    const auto task = Find(name);
    if (!task)
        throw EUsageError(QStringLiteral("There is no task \"%1\".").arg(name));
    QDir().mkpath(FStateFolder);
    // Runs the same command line as the cron job, detached, so it shares the task's lock with
    // scheduled runs: started while one holds it, it logs that and ends. Cron's "%" escaping is
    // not applied here because sh reads the line directly.
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), RunCommand(*task)}))
        throw EInOutError(QStringLiteral("Cannot start the task \"%1\".").arg(name));
}

QString TCronTaskScheduler::Status(const QString &name) const
{
    // "Has not run" until both the lock and the start file exist; a run of the job makes both,
    // flock the one and the inner shell the other.
    if (!QFile::exists(StateFile(name, QStringLiteral(".lock"))) ||
        !QFile::exists(StateFile(name, QStringLiteral(".start"))))
        return QStringLiteral("Has not run");
    // A probe on the same lock running "true": 75 means another process holds it, so the task is
    // running; otherwise the probe takes the lock and releases it at once.
    const TRun probe = RunProgram(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"), QStringLiteral("75"),
                                                            StateFile(name, QStringLiteral(".lock")), QStringLiteral("true")});
    return probe.ExitCode == 75 ? QStringLiteral("Running") : QStringLiteral("Ready");
}

std::optional<int> TCronTaskScheduler::LastExitCode(const QString &name) const
{
    QFile file(StateFile(name, QStringLiteral(".exit")));
    // A missing or unreadable file gives nullopt, as does content that is not a whole number; the
    // file holds the shell's $? of the last finished run.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int code = file.readAll().trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

QDateTime TCronTaskScheduler::LastRunTime(const QString &name) const
{
    QFile file(StateFile(name, QStringLiteral(".start")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool ok = false;
    // The file holds epoch seconds from "date +%s"; non-numeric content gives an invalid time,
    // like a missing file.
    const qint64 seconds = file.readAll().trimmed().toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
}

QDateTime TCronTaskScheduler::NextRunTime(const QString &name, const QDateTime &after) const
{
    const auto task = Find(name);
    // An unknown name gives an invalid time; Find reads the crontab on each call.
    return task ? NextTriggerTime(task->Trigger, after) : QDateTime();
}

QDateTime NextTriggerTime(const TTaskTrigger &t, const QDateTime &after)
{
    // Kinds with no clock time never have a next time.
    if (t.Kind == TTriggerKind::AtSystemStart || t.Kind == TTriggerKind::AtLogon || t.Kind == TTriggerKind::OnIdle)
        return {};
    const QDate first = after.date();
    // Eight years hold every combination of weekday, day and month.
    for (int offset = 0; offset < 366 * 8; ++offset) {
        const QDate day = first.addDays(offset);
        const QDateTime at(day, t.StartTime);
        // Strictly after `after`: with a start of 09:00 and `after` at 09:00 on the first day,
        // that day is skipped, so a run that has just fired is not found again.
        if (at <= after)
            continue;
        // Month bit 0 is January; weekday bit 0 is Sunday, since dayOfWeek gives 7 for Sunday and
        // 7 % 7 is 0, the numbering cron uses.
        const bool month = t.Months & (1 << (day.month() - 1));
        const bool weekDay = t.WeekDays & (1 << (day.dayOfWeek() % 7));
        bool fires = false;
        // Daily and Weekly ignore Months and no kind reads Interval, the same as the crontab line
        // Schedule makes.
        switch (t.Kind) {
        case TTriggerKind::OneTimeOnly: fires = day == t.BeginDate; break;
        case TTriggerKind::Daily: fires = true; break;
        case TTriggerKind::Weekly: fires = weekDay; break;
        case TTriggerKind::MonthlyDate: fires = month && (t.MonthDays & (1u << (day.day() - 1))); break;
        case TTriggerKind::MonthlyDOW:
            // Weeks 1 to 4 are days 1-7, 8-14, 15-21 and 22-28: day 10 gives (10 - 1) / 7 + 1 = 2.
            // Week 5 is the last such weekday, the one whose date a week later lies in the next
            // month.
            fires = month && weekDay &&
                    (t.Week == 5 ? day.addDays(7).month() != day.month() : (day.day() - 1) / 7 + 1 == t.Week);
            break;
        default: break;
        }
        if (fires)
            return at;
        // A one-time trigger stops once the search passes its date instead of scanning all eight
        // years.
        if (t.Kind == TTriggerKind::OneTimeOnly && day > t.BeginDate)
            break;
    }
    return {};
}

QString TCronTaskScheduler::TriggerText(const TTaskTrigger &t) const
{
    const QString time = t.StartTime.toString(QStringLiteral("HH:mm"));
    QStringList weekDays;
    for (int bit = 0; bit < 7; ++bit)
        if (t.WeekDays & (1 << bit))
            weekDays << QLocale::c().dayName(bit == 0 ? 7 : bit, QLocale::ShortFormat);
    QStringList months;
    for (int bit = 0; bit < 12; ++bit)
        if (t.Months & (1 << bit))
            months << QLocale::c().monthName(bit + 1, QLocale::ShortFormat);
    // All twelve months read "every month"; otherwise the short names are listed, such as "Jan,
    // Jul".
    const QString monthText = months.size() == 12 ? QStringLiteral("every month") : months.join(QStringLiteral(", "));
    switch (t.Kind) {
    case TTriggerKind::OneTimeOnly: return QStringLiteral("At %1 on %2").arg(time, t.BeginDate.toString(Qt::ISODate));
    case TTriggerKind::Daily: return QStringLiteral("At %1 every day").arg(time);
    case TTriggerKind::Weekly: return QStringLiteral("At %1 every %2 of every week").arg(time, weekDays.join(QStringLiteral(", ")));
    case TTriggerKind::MonthlyDate: {
        QStringList days;
        for (int bit = 0; bit < 31; ++bit)
            if (t.MonthDays & (1u << bit))
                days << QString::number(bit + 1);
        return QStringLiteral("At %1 on day %2 of %3").arg(time, days.join(QStringLiteral(", ")), monthText);
    }
    case TTriggerKind::MonthlyDOW: {
        static const char *weeks[] = {"first", "second", "third", "fourth", "last"};
        // Week is clamped to 1..5 so any value indexes the array; 5 reads "last".
        return QStringLiteral("At %1 on the %2 %3 of %4")
            .arg(time, QString::fromLatin1(weeks[std::clamp(t.Week, 1, 5) - 1]), weekDays.join(QStringLiteral(", ")),
                 monthText);
    }
    case TTriggerKind::AtSystemStart: return QStringLiteral("Run at system startup");
    // AtLogon and OnIdle, which OfferedKinds leaves out, fall back to their caption.
    default: return TriggerKindCaption(t.Kind);
    }
}
