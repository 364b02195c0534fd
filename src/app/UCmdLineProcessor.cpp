/*
 * Runs the command line in a fixed order set by Execute. It answers --help and --version, parses
 * the name=value arguments and sets up logging to a file or the console. It then rejects malformed
 * arguments, warns of unknown ones and calls Process. NoteExitCode only lets the exit code rise,
 * so the worst outcome of the run decides it. The shared "cmdline" logger only borrows the file
 * and console appenders this processor owns; DetachAppenders takes them off before they are
 * replaced or freed.
 */
#include "app/UCmdLineProcessor.h"

#include "app/UCmdLineHelp.h"
#include "platform/UConsole.h"
#include "platform/UConsoleLogAppender.h"
#include "platform/UExceptions.h"
#include "platform/UFileLogAppender.h"
#include "platform/ULog.h"
#include "platform/UStringListUtil.h"

#include <QFile>

namespace {

// Compared exactly after trimming, so "--HELP" is not a help switch.
bool IsHelpSwitch(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("/?") || argument == QLatin1String("-?");
}

bool IsVersionSwitch(const QString &argument) { return argument == QLatin1String("--version"); }

void Print(FILE *stream, const QString &text)
{
    // Converted to the local 8-bit encoding and flushed at once, so the text appears even if the
    // process ends right after.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

// Problems go to a console on standard error and help or version text to standard output, until
// SetConsole replaces them.
TCmdLineProcessor::TCmdLineProcessor(QStringList arguments, TSessionObjectFactory *sessionFactory)
    : FArguments(std::move(arguments)), FSessionFactory(sessionFactory), FLogger(&GetLogger(QStringLiteral("cmdline"))),
      FConsole(std::make_unique<TConsole>(stderr)), FOutput(stdout)
{
}

TCmdLineProcessor::~TCmdLineProcessor() { DetachAppenders(); }

void TCmdLineProcessor::SetConsole(std::unique_ptr<TConsole> errors, FILE *output)
{
    // A console appender refers to the old console, which the move frees, so appenders come off
    // first.
    DetachAppenders();
    FConsole = std::move(errors);
    FOutput = output;
}

void TCmdLineProcessor::DetachAppenders()
{
    // The "cmdline" logger outlives this processor and only borrows its
    // appenders: take them off it before they are freed.
    if (FAppender)
        FLogger->RemoveAppender(FAppender.get());
    if (FConsoleAppender)
        FLogger->RemoveAppender(FConsoleAppender.get());
    FAppender.reset();
    FConsoleAppender.reset();
}

void TCmdLineProcessor::NoteExitCode(TExitCode code)
{
    // A code with a larger value replaces a smaller one, never the reverse. Example: RowsRefused
    // then RunFailed ends as RunFailed, and a later RowsRefused leaves it as RunFailed.
    if (static_cast<int>(code) > static_cast<int>(FExitCode))
        FExitCode = code;
}

bool TCmdLineProcessor::Execute()
{
    if (!CanExecute())
        return false;
    // A help or version request ends the run here with success; nothing is parsed or processed.
    if (AnswersInfoRequest())
        return true;
    if (!ParseParams())
        return false;
    // A malformed argument stops the run with UsageError before Process, while unknown names only
    // draw warnings.
    if (!CheckParams()) {
        NoteExitCode(TExitCode::UsageError);
        return false;
    }
    WarnOfUnknownParams();
    bool processed = false;
    try {
        processed = Process();
    } catch (const std::exception &e) {
        FLogger->Error(ExceptionMessage(e));
    }
    if (!processed)
        NoteExitCode(TExitCode::RunFailed);
    // Only Success and RowsRefused count as a successful run.
    return FExitCode == TExitCode::Success || FExitCode == TExitCode::RowsRefused;
}

bool TCmdLineProcessor::AnswersInfoRequest()
{
    const QString usage = UsageText();
    const QString version = VersionText();
    // The first help or version switch in argument order wins. Each is answered only when its text
    // is non-empty.
    for (const QString &argument : FArguments) {
        const QString trimmed = argument.trimmed();
        if (!usage.isEmpty() && IsHelpSwitch(trimmed)) {
            Print(FOutput, usage);
            return true;
        }
        if (!version.isEmpty() && IsVersionSwitch(trimmed)) {
            Print(FOutput, version);
            return true;
        }
    }
    return false;
}

bool TCmdLineProcessor::ParseParams()
{
    // With no arguments nothing is set up, and Execute returns false without noting a code.
    if (FArguments.isEmpty())
        return false;
    FParams = FArguments;
    FLogFile = ParamValue(QStringLiteral("logfile"));

    // Appenders from an earlier parse are removed before new ones are attached.
    DetachAppenders();
    FAppender = std::make_unique<TFileLogAppender>(FLogFile);
    FAppender->SetInfoLevel();
    if (!FLogFile.isEmpty()) {
        // An unwritable log would make every later log call fail; say so on
        // the console and run without it rather than lose the run.
        QFile probe(FLogFile);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString message = QStringLiteral("Cannot write log file \"%1\": %2").arg(FLogFile, probe.errorString());
            FConsole->WriteLine(message);
            GetLogger().Error(message);
            // Clearing the name also makes the console appender below take over the run's output.
            FLogFile.clear();  // the run's outputer would fail on it too
            FAppender->SetFileName(QString());
        }
    }
    FLogger->AddAppender(FAppender.get());
    // The console appender is added only without a log file, so messages are not written twice.
    if (FLogFile.isEmpty()) {
        FConsoleAppender = std::make_unique<TConsoleLogAppender>(*FConsole);
        FConsoleAppender->SetInfoLevel();
        FLogger->AddAppender(FConsoleAppender.get());
    }
    return true;
}

bool TCmdLineProcessor::CheckParams()
{
    for (const QString &param : FParams) {
        // An argument whose name part is empty or all blanks is rejected, and checking stops at
        // the first one.
        if (!StringListUtil::NameOf(param).trimmed().isEmpty())
            continue;
        QString text = QStringLiteral("The argument \"%1\" is not name=value; nothing was run.").arg(param);
        if (!UsageText().isEmpty())
            text += QStringLiteral(" --help lists the arguments.");
        ReportArgumentProblem(LogLevel::Error, text);
        return false;
    }
    return true;
}

void TCmdLineProcessor::WarnOfUnknownParams()
{
    const QStringList known = KnownParamNames();
    // When no known names are given, no argument is warned of.
    if (known.isEmpty())
        return;
    for (const QString &param : FParams) {
        // Not trimmed: "session =x" is not read as "session" either.
        const QString name = StringListUtil::NameOf(param);
        if (known.contains(name, Qt::CaseInsensitive))
            continue;
        QString text = QStringLiteral("Unknown argument \"%1\" is ignored.").arg(name);
        const QString closest = ClosestName(name, known);
        if (!closest.isEmpty())
            text += QStringLiteral(" Did you mean \"%1\"?").arg(closest);
        text += QStringLiteral(" Known arguments: ") + known.join(QStringLiteral(", ")) + u'.';
        ReportArgumentProblem(LogLevel::Warn, text);
    }
}

void TCmdLineProcessor::ReportArgumentProblem(LogLevel level, const QString &text)
{
    FLogger->Log(level, text);
    // Without a log file the console appender already shows the message. With a log file it is
    // also written to the console, so it is not hidden in the file.
    if (!FLogFile.isEmpty())
        FConsole->WriteLine(LogLevelText(level) + u'\t' + text);
}

QString TCmdLineProcessor::ParamValue(const QString &name) const
{
    // The value is trimmed: a value written as " x.log " becomes "x.log".
    return StringListUtil::ValueOf(FParams, name).trimmed();
}
