#pragma once

#include "app/UExitCode.h"
#include "platform/ULogAppender.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

class TConsole;
class TConsoleLogAppender;
class TFileLogAppender;
class TLogger;
class TSessionObjectFactory;

// Reads name=value arguments and opens the command-line log named by
// "logfile" on the "cmdline" logger (without one, the log goes to standard
// error). Answers --help and --version, refuses arguments that are not
// name=value and warns of names it does not know. Subclasses say what to do
// in Process and set the exit code of what they ran.
class TCmdLineProcessor
{
public:
    TCmdLineProcessor(QStringList arguments, TSessionObjectFactory *sessionFactory);
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor &) = delete;
    TCmdLineProcessor &operator=(const TCmdLineProcessor &) = delete;

    // False when nothing was run, the arguments were wrong or the run failed;
    // ExitCode tells which.
    bool Execute();
    virtual bool CanExecute() const { return true; }
    // Takes the arguments and opens the command-line log; a second call
    // replaces the log the first opened.
    bool ParseParams();
    TExitCode ExitCode() const { return FExitCode; }

    // Trimmed value of an argument, its name compared without regard to case.
    QString ParamValue(const QString &name) const;
    const QStringList &Params() const { return FParams; }
    const QString &LogFile() const { return FLogFile; }

    // Where messages without a log file, the progress line and the answers
    // to --help go; standard error and standard output unless a test gives
    // others. Only before Execute or ParseParams.
    void SetConsole(std::unique_ptr<TConsole> errors, FILE *output);

protected:
    virtual bool Process() { return false; }
    // The texts of --help and --version; empty: the switch is not answered.
    virtual QString UsageText() const { return {}; }
    virtual QString VersionText() const { return {}; }
    // The argument names this command line reads; empty: no check.
    virtual QStringList KnownParamNames() const { return {}; }

    // Keeps the worse of the code so far and this one.
    void NoteExitCode(TExitCode code);

    TLogger &CmdLog() const { return *FLogger; }
    TConsole &Console() const { return *FConsole; }
    TSessionObjectFactory *SessionFactory() const { return FSessionFactory; }

private:
    // --help, -h, /? or --version among the arguments: prints the answer.
    bool AnswersInfoRequest();
    // False after reporting an argument that is not name=value.
    bool CheckParams();
    void WarnOfUnknownParams();
    // A message about the arguments themselves: to the log, and to standard
    // error also when the log is a file.
    void ReportArgumentProblem(LogLevel level, const QString &text);
    void DetachAppenders();

    QStringList FArguments;
    QStringList FParams;
    QString FLogFile;
    TSessionObjectFactory *FSessionFactory;
    TLogger *FLogger;
    std::unique_ptr<TConsole> FConsole;
    FILE *FOutput;
    std::unique_ptr<TFileLogAppender> FAppender;
    std::unique_ptr<TConsoleLogAppender> FConsoleAppender;
    TExitCode FExitCode = TExitCode::Success;
};
