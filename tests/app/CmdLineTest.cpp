#include "TestSupport.h"
#include "app/UApp.h"
#include "app/UConvertApp.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "engine/UOutputer.h"
#include "app/UQuillmere.h"
#include "engine/USessionExecutor.h"
#include "app/USessionObjectFactory.h"
#include "session/UTaskSession.h"
#include "app/UVantorelCmdLineProcessor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// Records what the command line asks of the session object factory.
struct RecordingFactory : TSessionObjectFactory
{
    QStringList calls;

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
        bool Execute() override
        {
            owner->calls << QString("Execute session=%1 outputer=%2")
                                .arg(Session() != nullptr)
                                .arg(Outputer() ? Outputer()->OutputFile() : "none");
            Outputer()->WriteLine("run line");
            return true;
        }
        void Stop() override {}
    };

    bool IsSessionFile(const QString &fileName) const override
    {
        return fileName.endsWith(".uld") || fileName.endsWith(".ula");
    }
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
    std::unique_ptr<TOutputer> CreateCmdOutputer(const QString &, const QString &logFile) override
    {
        calls << "CreateCmdOutputer";
        auto o = std::make_unique<Outputer>();
        o->SetOutputFile(logFile);
        return o;
    }
};

QStringList LogLines(const QString &path)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(ReadFile(path)).split("\r\n", Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf("] ") + 2);  // without the timestamp
    return lines;
}

} // namespace

class CmdLineTest : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    QString log = dir.Path("run.log");
    RecordingFactory factory;

    QStringList Run(const QStringList &args)
    {
        TVantorelCmdLineProcessor processor(args, &factory);
        processor.Execute();
        return LogLines(log);
    }
};

TEST_F(CmdLineTest, RunsTheSessionThroughTheFactoryIntoTheLog)
{
    const QString session = dir.Path("job.uld");
    WriteFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    const QStringList lines = Run({"SESSION= " + session + " ", "LogFile=" + log});
    EXPECT_EQ(lines, QStringList({"[info]\t" + session, "run line"}));
    EXPECT_EQ(factory.calls, QStringList({"LoadSession", "CreateCmdOutputer", "CreateExecutor",
                                          "Execute session=1 outputer=" + log}));
}

TEST_F(CmdLineTest, MissingOrInvalidSessionFilesAreLoggedAndNotRun)
{
    const QString missing = dir.Path("missing.uld");
    EXPECT_EQ(Run({"session=" + missing, "logfile=" + log}),
              QStringList({"[error]\tsession file: " + missing + " not exists."}));

    QFile::remove(log);
    const QString upper = dir.Path("job.ULD");  // extensions are compared case-sensitively
    WriteFile(upper, "[Convert]\r\n");
    EXPECT_EQ(Run({"session=" + upper, "logfile=" + log}),
              QStringList({"[info]\t" + upper, "[error]\tinvalid session file: " + upper}));
    EXPECT_TRUE(factory.calls.isEmpty());
}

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
    TVantorelCmdLineProcessor processor({"session=" + session, "logfile=" + dir.Path("no/dir/x.log")}, &factory);
    EXPECT_TRUE(processor.Execute());
    EXPECT_EQ(factory.calls.size(), 4);
}

TEST_F(CmdLineTest, ArgumentsWithoutEqualsStayButAreNeverLookedUp)
{
    TVantorelCmdLineProcessor processor({"session", "logfile"}, &factory);
    EXPECT_TRUE(processor.Execute());
    EXPECT_EQ(processor.Params().size(), 2);
    EXPECT_EQ(processor.SessionFile(), "");
    EXPECT_TRUE(factory.calls.isEmpty());
}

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

TEST(Application, ProcessEntryRunsHeadlessAndReturnsZero)
{
    TestSupport::TempDir dir;
    const QString log = dir.Path("cmd.log");
    EXPECT_EQ(QuillmereMain("quillmere", {"session=" + dir.Path("none.uld"), "logfile=" + log}), 0);
    // The factories exist now: without logon arguments or a "SourceDB"
    // section the run stops at the logon and the session is not run.
    EXPECT_EQ(LogLines(log), QStringList({"[error]\tCan not logon Source DB, no cmd params, no ini values."}));
    EXPECT_FALSE(TApp::HasInstance());
}
