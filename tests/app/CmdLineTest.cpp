/*
 * Drives TVantorelCmdLineProcessor with argument lists and checks what it logs, prints and
 * returns. RecordingFactory records each factory call in order and hands back minimal session,
 * outputer and executor objects; their run writes one line and ends with a chosen outcome.
 * CapturedConsole routes the processor's standard error and output into temporary files, and
 * LogLines reads a log file back without timestamps. The later tests cover the help text, name
 * suggestions, logon-argument detection and the application singletons.
 */
#include "TestSupport.h"
#include "app/UApp.h"
#include "app/UCmdLineHelp.h"
#include "app/UConvertApp.h"
#include "app/UQuillmere.h"
#include "app/USessionObjectFactory.h"
#include "app/UVantorelCmdLineProcessor.h"
#include "engine/UOutputer.h"
#include "engine/USessionExecutor.h"
#include "platform/UConsole.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "session/UTaskSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// Records what the command line asks of the session object factory.
struct RecordingFactory : TSessionObjectFactory
{
    // Appended in call order and never cleared, so in a fixture test it holds the calls of every
    // run made so far.
    QStringList calls;
    TRunOutcome outcome = TRunOutcome::Success;  // what the runs end with

    struct Session : TTaskSession
    {
        bool IsSame(const TTaskSession &) const override { return false; }
        void SaveToFile(const QString &) override {}
        bool IsEmpty() const override { return false; }
        std::unique_ptr<TTaskSession> CreateEmptyCopy() const override { return nullptr; }
        QString GetDescription() const override { return {}; }
    };
    struct Outputer : TOutputer
    {
        void Attach() override {}
    };
    struct Executor : TSessionExecutor
    {
        RecordingFactory *owner;
        explicit Executor(RecordingFactory *o) : owner(o) {}
        // Records whether a session was handed over and which file the outputer writes to, writes
        // "run line" through that outputer, then reports the factory's chosen outcome; returning
        // true leaves the exit code to that outcome.
        bool Execute() override
        {
            owner->calls << QString("Execute session=%1 outputer=%2")
                                .arg(Session() != nullptr)
                                .arg(Outputer() ? Outputer()->OutputFile() : "none");
            Outputer()->WriteLine("run line");
            SetOutcome(owner->outcome);
            return true;
        }
        void Stop() override {}
    };

    // The comparison is case-sensitive, so job.ULD is not a session file here; the tests use this
    // to reach the invalid-session path.
    bool IsSessionFile(const QString &fileName) const override
    {
        return fileName.endsWith(".uld") || fileName.endsWith(".ula");
    }
    // The file's contents are never read; every load yields a new Session.
    std::unique_ptr<TTaskSession> LoadSession(const QString &f) override
    {
        calls << "LoadSession";
        return std::make_unique<Session>();
    }
    std::unique_ptr<TSessionExecutor> CreateExecutor(const QString &) override
    {
        calls << "CreateExecutor";
        return std::make_unique<Executor>(this);
    }
    // The outputer writes to the logfile argument, which is why the Execute record ends with the
    // log path.
    std::unique_ptr<TOutputer> CreateCmdOutputer(const QString &, const QString &logFile) override
    {
        calls << "CreateCmdOutputer";
        auto o = std::make_unique<Outputer>();
        o->SetOutputFile(logFile);
        return o;
    }
};

// Splits on CRLF, drops empty lines and keeps the text after the first "] "; a line without it
// loses only its first character, since indexOf gives -1.
QStringList LogLines(const QString &path)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(ReadFile(path)).split("\r\n", Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf("] ") + 2);  // without the timestamp
    return lines;
}

} // namespace

// Standard error and standard output of a processor, kept in files.
struct CapturedConsole
{
    // Both files are opened at construction and closed in the destructor, so a CapturedConsole
    // must outlive any processor attached to it.
    FILE *errors = std::tmpfile();
    FILE *output = std::tmpfile();
    ~CapturedConsole()
    {
        std::fclose(errors);
        std::fclose(output);
    }
    // The processor owns the TConsole for errors but only borrows the two FILE pointers.
    void AttachTo(TCmdLineProcessor &processor, bool terminal = false)
    {
        processor.SetConsole(std::make_unique<TConsole>(errors, terminal), output);
    }
    // Flushes and rewinds first, so each call returns everything written so far, from the start,
    // decoded as local 8-bit text.
    static QString Text(FILE *file)
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, static_cast<qsizetype>(n));
        return QString::fromLocal8Bit(bytes);
    }
    QString Errors() const { return Text(errors); }
    QString Output() const { return Text(output); }
};

// Each test gets a fresh temporary directory, factory and console; Run and ExitCodeOf build a new
// processor on every call but share these.
class CmdLineTest : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    QString log = dir.Path("run.log");
    RecordingFactory factory;
    CapturedConsole console;

    // Returns only what reached the log path, so the arguments must include logfile= with that
    // path for any lines to show up.
    QStringList Run(const QStringList &args)
    {
        TVantorelCmdLineProcessor processor(args, &factory);
        console.AttachTo(processor);
        processor.Execute();
        return LogLines(log);
    }
    TExitCode ExitCodeOf(const QStringList &args)
    {
        TVantorelCmdLineProcessor processor(args, &factory);
        console.AttachTo(processor);
        processor.Execute();
        return processor.ExitCode();
    }
};

// The upper-case name and the spaces around the value show that names match without regard to case
// and that values are trimmed: the info line carries the bare path.
TEST_F(CmdLineTest, RunsTheSessionThroughTheFactoryIntoTheLog)
{
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    const QStringList lines = Run({"SESSION= " + session + " ", "LogFile=" + log});
    EXPECT_EQ(lines, QStringList({"[info]\t" + session, "run line"}));
    EXPECT_EQ(factory.calls, QStringList({"LoadSession", "CreateCmdOutputer", "CreateExecutor",
                                          "Execute session=1 outputer=" + log}));
}

// A missing file gets one error and no info line, and no factory method is called.
TEST_F(CmdLineTest, MissingOrInvalidSessionFilesAreLoggedAndNotRun)
{
    const QString missing = dir.Path("missing.uld");
    EXPECT_EQ(Run({"session=" + missing, "logfile=" + log}),
              QStringList({"[error]\tsession file: " + missing + " not exists."}));

    // Removed so that the second run's lines are read without the first run's.
    QFile::remove(log);
    const QString upper = dir.Path("job.ULD");  // extensions are compared case-sensitively
    WriteFile(upper, "[Convert]\r\n");
    EXPECT_EQ(Run({"session=" + upper, "logfile=" + log}),
              QStringList({"[info]\t" + upper, "[error]\tinvalid session file: " + upper}));
    // Holds across both runs: neither the missing file nor the rejected one reaches LoadSession.
    EXPECT_TRUE(factory.calls.isEmpty());
}

// No console is attached and no logfile is given; the run still makes all four calls, and the
// directory gains no file.
TEST_F(CmdLineTest, WithoutLogfileNothingIsWritten)
{
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[Convert]\r\n");
    TVantorelCmdLineProcessor processor({"session=" + session}, &factory);
    EXPECT_TRUE(processor.Execute());
    EXPECT_EQ(factory.calls.size(), 4);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList({"job.uld"}));
}

TEST_F(CmdLineTest, UnwritableLogfileDoesNotStopTheRun)
{
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[Convert]\r\n");
    // The log path lies in a directory that does not exist.
    TVantorelCmdLineProcessor processor({"session=" + session, "logfile=" + dir.Path("no/dir/x.log")}, &factory);
    EXPECT_TRUE(processor.Execute());
    EXPECT_EQ(factory.calls.size(), 4);
}

// Both arguments are still kept in Params, yet neither sets the session file. The factory stays
// untouched, and the one error goes to standard error.
TEST_F(CmdLineTest, ArgumentsWithoutEqualsAreAUsageErrorAndNothingRuns)
{
    TVantorelCmdLineProcessor processor({"session", "logfile"}, &factory);
    console.AttachTo(processor);
    EXPECT_FALSE(processor.Execute());
    EXPECT_EQ(processor.ExitCode(), TExitCode::UsageError);
    EXPECT_EQ(processor.Params().size(), 2);
    EXPECT_EQ(processor.SessionFile(), "");
    EXPECT_TRUE(factory.calls.isEmpty());
    EXPECT_EQ(console.Errors(), "[error]\tThe argument \"session\" is not name=value; nothing was run. --help lists "
                                "the arguments.\n");
}

// Only the factory's outcome changes between cases, and each ExitCodeOf call builds a new
// processor. A bare argument next to a valid session still makes a usage error, a misspelt name
// only warns, and help answers Success even though a run would have failed.
TEST_F(CmdLineTest, ExitCodeTellsHowTheRunEnded)
{
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[Convert]\r\n");
    const QString upper = dir.Path("job.ULD");
    WriteFile(upper, "[Convert]\r\n");
    struct Case
    {
        const char *what;
        TRunOutcome outcome;
        QStringList args;
        TExitCode expected;
    } cases[] = {
        {"success", TRunOutcome::Success, {"session=" + session}, TExitCode::Success},
        {"rows refused", TRunOutcome::RowsRefused, {"session=" + session}, TExitCode::RowsRefused},
        {"run failed", TRunOutcome::Failed, {"session=" + session}, TExitCode::RunFailed},
        {"missing session", TRunOutcome::Success, {"session=" + dir.Path("none.uld")}, TExitCode::RunFailed},
        {"upper-case extension", TRunOutcome::Success, {"session=" + upper}, TExitCode::RunFailed},
        {"usage error", TRunOutcome::Success, {"session=" + session, "x"}, TExitCode::UsageError},
        {"only a typo", TRunOutcome::Success, {"sesion=" + session}, TExitCode::Success},  // logs on only
        {"help", TRunOutcome::Failed, {"session=" + session, "--help"}, TExitCode::Success},
    };
    for (const Case &c : cases) {
        factory.outcome = c.outcome;
        EXPECT_EQ(ExitCodeOf(c.args), c.expected) << c.what;
    }
}

// Exactly one line is expected: a duplicated appender would write "one line" twice, and the
// message logged after the processor is gone must not reach the file.
TEST(CmdLine, ParsingTheArgumentsAgainKeepsOneCommandLineLog)
{
    // The second parse used to free the first log appender while the
    // "cmdline" logger still held it.
    TestSupport::TempDir dir;
    const QString log = dir.Path("run.log");
    {
        TVantorelCmdLineProcessor processor({"logfile=" + log}, nullptr);
        ASSERT_TRUE(processor.ParseParams());
        ASSERT_TRUE(processor.ParseParams());
        GetLogger("cmdline").Info("one line");
    }
    GetLogger("cmdline").Info("after the processor");
    EXPECT_EQ(LogLines(log), QStringList({"[info]\tone line"}));
}

// With no logfile, the error goes to standard error and no log file appears.
TEST_F(CmdLineTest, WithoutLogfileTheLogGoesToStandardError)
{
    const QString missing = dir.Path("missing.uld");
    Run({"session=" + missing});
    EXPECT_EQ(console.Errors(), "[error]\tsession file: " + missing + " not exists.\n");
    EXPECT_FALSE(QFile::exists(log));

    // With a log file standard error stays quiet.
    CapturedConsole quiet;
    TVantorelCmdLineProcessor processor({"session=" + missing, "logfile=" + log}, &factory);
    quiet.AttachTo(processor);
    processor.Execute();
    EXPECT_EQ(quiet.Errors(), "");
    EXPECT_EQ(LogLines(log), QStringList({"[error]\tsession file: " + missing + " not exists."}));
}

// HOST and mongo_port raise no warning, so the log holds only the line for sesion.
TEST_F(CmdLineTest, UnknownArgumentsAreWarnedWithTheKnownNames)
{
    const QStringList lines = Run({"sesion=job.uld", "logfile=" + log, "HOST=h", "mongo_port=1"});
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    const QString expected = "[warn]\tUnknown argument \"sesion\" is ignored. Did you mean \"session\"? Known "
                             "arguments: " + KnownArgumentNames(CmdLineHelp()).join(", ") + ".";
    EXPECT_EQ(lines[0], expected);
    // About the invocation, so also on standard error although a log file is given.
    EXPECT_EQ(console.Errors(), expected + "\n");
    // Each name must appear as a whole list entry, after ": " or ", " and before "," or ".", not
    // merely inside another name.
    for (const char *name : {"session", "logfile", "Host", "Port", "oracle_username", "postgres_password", "dbtype"})
        EXPECT_TRUE(lines[0].contains(QRegularExpression(QString("[:,] ") + name + "[,.]"))) << name;
}

// The last case puts --version after a session argument. Each answer goes to standard output only,
// and across all four cases the factory is never called.
TEST_F(CmdLineTest, HelpAndVersionAreAnsweredOnStandardOutputAndNothingRuns)
{
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"/?"},
                                    QStringList{"session=x.uld", "--version"}}) {
        CapturedConsole captured;
        TVantorelCmdLineProcessor processor(args, &factory);
        captured.AttachTo(processor);
        EXPECT_TRUE(processor.Execute());
        EXPECT_EQ(processor.ExitCode(), TExitCode::Success);
        const QString out = captured.Output();
        if (args.last() == "--version")
            EXPECT_TRUE(out.startsWith("Quillmere ")) << out.toStdString();
        else
            EXPECT_EQ(out, FormatHelp(CmdLineHelp()));
        EXPECT_EQ(captured.Errors(), "");
    }
    EXPECT_TRUE(factory.calls.isEmpty());
}

// Every help line must fit within 79 columns; the fragments check the arguments, the exit codes 0
// to 3, the environment variables and the examples.
TEST(CmdLineHelp, ListsTheArgumentsExitCodesAndFilesWithinSeventyNineColumns)
{
    const QString help = FormatHelp(CmdLineHelp());
    for (const QString &line : help.split('\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();
    for (const char *text : {"  session=FILE", "  logfile=FILE", "  Host=HOST", "  Password=PASSWORD",
                             "  oracle_username=USER", "  oracle_database=DB", "  postgres_server=HOST",
                             "\nExit codes:\n  0  Success", "\n  1  Finished with refused rows",
                             "\n  2  Failed: a logon failed", "\n  3  Usage error", "QUILLMERE_MONGO_PASSWORD",
                             "QUILLMERE_TARGET_PASSWORD", "\"SourceDB\"", "_bad.csv", "\nExamples:\n  quillmere "})
        EXPECT_TRUE(help.contains(text)) << text;

    // KnownArgumentNames comes from the same help data. Names are checked without regard to case,
    // and environment variables are not among them.
    const QStringList names = KnownArgumentNames(CmdLineHelp());
    for (const char *name : {"session", "logfile", "dbtype", "Host", "mongo_host", "mongo_tlscafile", "username",
                             "password", "database", "mode", "unicode", "oracle_unicode", "postgres_port"})
        EXPECT_TRUE(names.contains(name, Qt::CaseInsensitive)) << name;
    EXPECT_FALSE(names.contains("QUILLMERE_MONGO_PASSWORD"));  // not an argument
}

// Up to two edits are allowed, with case ignored: --session is two insertions, oracle-mode one
// substitution, SESSIONS a case change plus one deletion. xyzzy and server are too far off and
// give an empty string.
TEST(CmdLineHelp, ClosestNameAllowsTwoEditsWithoutRegardToCase)
{
    const QStringList known{"session", "logfile", "Host", "Port", "oracle_mode"};
    struct Case
    {
        const char *typed;
        const char *closest;
    } cases[] = {
        {"sesion", "session"}, {"SESSIONS", "session"}, {"logfle", "logfile"}, {"--session", "session"},
        {"hots", "Host"},      {"oracle-mode", "oracle_mode"}, {"xyzzy", ""},  {"server", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClosestName(c.typed, known), c.closest) << c.typed;
}

// A name containing database or server, in any case, counts as a logon argument; an argument
// without "=" has no name and never counts. Parsing needs no factory.
TEST(CmdLine, LogonArgumentsAreNamesContainingDatabaseOrServer)
{
    struct Case
    {
        QStringList args;
        bool fromArgs;
    } cases[] = {
        {{"Host=h", "Port=1"}, false},
        {{"SERVER=h"}, true},
        {{"oracle_database=orcl"}, true},
        {{"mydatabasename=x"}, true},
        {{"database"}, false},  // no "=": no name
    };
    for (const Case &c : cases) {
        TVantorelCmdLineProcessor processor(c.args, nullptr);
        ASSERT_TRUE(processor.ParseParams());
        EXPECT_EQ(processor.HasLogonParams(), c.fromArgs) << c.args.join(' ').toStdString();
    }
}

// ParseParams alone does not take the session file; only after Execute do section lookups see it,
// and the section sourcedb answers for SourceDB.
TEST(CmdLine, SessionHasSectionLooksNamesUpWithoutRegardToCase)
{
    TestSupport::TempDir dir;
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[sourcedb]\r\nHost=x\r\n[Convert]\r\n");
    TVantorelCmdLineProcessor processor({"session=" + session}, nullptr);
    processor.ParseParams();
    EXPECT_FALSE(processor.SessionHasSection("SourceDB"));  // no session file taken yet
    processor.Execute();
    EXPECT_TRUE(processor.SessionHasSection("SourceDB"));
    EXPECT_FALSE(processor.SessionHasSection("TargetDB"));
}

// Before any construction, both accessors throw with their own messages. The arguments decide the
// mode: with {"junk"} the app is in command-line mode, and with none it is not. FreeInstance
// between the two lets the second call build a new instance.
TEST(Application, ModeFollowsArgumentsAndAccessorsReportAbsence)
{
    EXPECT_FALSE(TApp::HasInstance());
    try {
        TApp::Instance();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "TApp not create.");
    }
    try {
        TVantorel::Instance();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "TVantorel not create.");
    }
    EXPECT_FALSE(IsGUIMode());

    TApp *app = TQuillmere::Instance("/opt/Quillmere.exe", {"junk"});
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(TQuillmere::Instance("/other", {}), app);  // a second construction returns the first
    EXPECT_TRUE(app->IsCmdLineMode());
    EXPECT_EQ(app->AppName(), "Quillmere");
    EXPECT_EQ(&TConvertApp::Instance(), app);
    EXPECT_FALSE(IsGUIMode());
    EXPECT_TRUE(app->GetSystemInfo().contains("\r\nSystem Decimal Separator: "));
    app->Run();  // a command-line run with nothing to do ends quietly
    TApp::FreeInstance();

    app = TQuillmere::Instance("/opt/quillmere", {});
    EXPECT_FALSE(app->IsCmdLineMode());
    TApp::FreeInstance();
}

// QuillmereMain builds the application, runs it, frees the instance before returning and hands
// back the exit code as an int.
TEST(Application, ProcessEntryRunsHeadlessAndReturnsTheExitCode)
{
    TestSupport::TempDir dir;
    const QString log = dir.Path("cmd.log");
    EXPECT_EQ(QuillmereMain("quillmere", {"session=" + dir.Path("none.uld"), "logfile=" + log}),
              static_cast<int>(TExitCode::RunFailed));
    // The factories exist now: without logon arguments or a "SourceDB"
    // section the run stops at the logon and the session is not run.
    EXPECT_EQ(LogLines(log), QStringList({"[error]\tCan not logon Source DB, no cmd params, no ini values."}));
    EXPECT_FALSE(TApp::HasInstance());
}
