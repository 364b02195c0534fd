/*
 * Runs the built executable as a child process against a MongoDB test server seeded with thirty
 * orders and the PostgreSQL peer, then checks its exit code, log, standard error and standard
 * output. The fixture's SetUp starts an authenticating server and recreates cli_orders before each
 * test, and Session writes the session files the tests pass as session=. Within one test,
 * cli_orders keeps its rows from run to run, so row counts add up across runs. The CommandLineInfo
 * tests need neither peer.
 */
#include "E2ESupport.h"
#include "app/UExitCode.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The command line as an operator and a scheduler meet it: the real
// executable run against the test peers, its exit code, standard error and
// standard output.
using namespace E2E;

namespace {

// Runs the executable under a pseudo-terminal (script), whose output holds
// what standard error showed there.
Result RunOnTerminal(const QStringList &args)
{
    // Each word becomes a shell word for script's -c: it is wrapped in single quotes, and each
    // quote inside is written as '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    auto quote = [](const QString &text) { return "'" + QString(text).replace("'", R"('\'')") + "'"; };
    QStringList command{quote(QM_QUILLMERE_EXE)};
    for (const QString &arg : args)
        command << quote(arg);
    QProcess process;
    // -q quiet, -e pass on the child's exit code, -f flush at once; the typescript goes to
    // /dev/null, so the terminal's output reaches the test only through script's standard output.
    process.start("script", {"-qefc", command.join(' '), "/dev/null"});
    if (!process.waitForFinished(120000))
        ADD_FAILURE() << "script did not end";
    // Under the pseudo-terminal the program's standard error and output are merged into script's
    // standard output, so callers look at out, not err.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Lets the table rows and EXPECT_EQ compare the enum against the plain int a Result carries.
constexpr int Code(TExitCode code) { return static_cast<int>(code); }

// Thirty orders; orders 5, 10, 15, 20, 25 and 30 carry an amount the target
// refuses. "clean" holds orders 1 to 4.
QByteArray Seed()
{
    QStringList orders;
    // Orders with no % 5 == 0 get the string "lots", which numeric(12,2) refuses; the rest get no
    // * 1.5, e.g. order 3 gets 4.5. So 6 of 30 are bad, and the first four, which "clean" holds,
    // are all good.
    for (int no = 1; no <= 30; ++no)
        orders << QStringLiteral(R"({"orderNo": %1, "amount": %2, "note": "n%1"})")
                      .arg(no)
                      .arg(no % 5 == 0 ? QStringLiteral("\"lots\"") : QString::number(no * 1.5));
    return (R"({"shop": {"orders": [)" + orders.join(',') + "], \"clean\": [" + orders.mid(0, 4).join(',') + "]}}")
        .toUtf8();
}

class CommandLineOperator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HavePostgres())
            GTEST_SKIP() << "no PostgreSQL peer";
        TestSupport::WriteFile(dir.Path("seed.json"), Seed());
        // Authentication is on, with the user reader of shop and password mongo-secret that
        // Session and Passwords supply.
        server = std::make_unique<MongoServer>("6.0", dir.Path("seed.json"),
                                               QStringList{"--auth", "--user", "shop:reader:mongo-secret"}, dir.Path());
        ASSERT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
        // Recreated per test, so each test's counts start at zero; its columns match DestFields in
        // Session.
        PgValue("drop table if exists cli_orders");
        PgValue("create table cli_orders (order_no integer, amount numeric(12,2), note text)");
    }

    // A session of `collection` into cli_orders; `source` replaces the
    // "SourceDB" section.
    QString Session(const QString &name, const QString &collection, int errorsToAllow,
                    const QString &password = "mongo-secret", const QString &target = QString())
    {
        const QString path = dir.Path(name);
        // A null target picks the PostgreSQL peer section, while an empty non-null one leaves the
        // target section out. An empty password leaves the Password line out, so only the
        // environment can supply it.
        TestSupport::WriteFile(
            path, (SourceSection(server->Port) + "Username=reader\r\n" +
                   (password.isEmpty() ? QString() : "Password=" + password + "\r\n") +
                   (target.isNull() ? PgTargetSection() : target) +
                   "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
                   "SourceCollection=" + collection + "\r\nDestSchema=public\r\nDestTable=cli_orders\r\nLoadType=0\r\n"
                   "MapColumns=1\r\nColumns=1|2|3\r\nSelectedColumnNames=orderNo|amount|note\r\n"
                   "DestFields=order_no;;;|amount;;;|note;;;\r\nErrorsToAllow=" + QString::number(errorsToAllow) +
                   "\r\n")
                      .toUtf8());
        return path;
    }

    // Logon arguments without passwords, and the passwords as environment settings.
    QStringList LogonArguments() const
    {
        // Mirrors the session sections as name=value arguments, passwords left out.
        return {"Host=127.0.0.1",
                "Port=" + server->Port,
                "Database=shop",
                "Username=reader",
                "dbtype=Postgres",
                "postgres_server=" + TestSupport::PeerSetting("QM_PG_HOST"),
                "postgres_port=" + TestSupport::PeerSetting("QM_PG_PORT"),
                "postgres_database=" + TestSupport::PeerSetting("QM_PG_DATABASE"),
                "postgres_username=" + TestSupport::PeerSetting("QM_PG_USER")};
    }
    static QStringList Passwords()
    {
        // RunQuillmere removes these names from the inherited environment first, so only this list
        // sets them.
        return {"QUILLMERE_MONGO_PASSWORD=mongo-secret",
                "QUILLMERE_TARGET_PASSWORD=" + TestSupport::PeerSetting("QM_PG_PASSWORD")};
    }

    // Declared before server, so it is destroyed after it: the server process is stopped before
    // its port file's directory goes.
    TestSupport::TempDir dir;
    std::unique_ptr<MongoServer> server;
};

} // namespace

TEST_F(CommandLineOperator, TheExitCodeTellsHowTheRunEnded)
{
    // A valid session copied to a .ULD name, so only the extension's case differs.
    const QString upper = dir.Path("clean.ULD");
    TestSupport::WriteFile(upper, TestSupport::ReadFile(Session("clean-copy.uld", "clean", 0)));
    struct Case
    {
        const char *what;
        QStringList args;
        int expected;
        const char *logSays;  // a line of the log that goes with it
        // Empty by default; only the missing-file case, whose logon comes from arguments, needs
        // the passwords.
        QStringList environment = {};
    } cases[] = {
        {"success", {"session=" + Session("clean.uld", "clean", 0)}, Code(TExitCode::Success), "4 records    Elapsed: "},
        {"some bad rows", {"session=" + Session("bad.uld", "orders", 0)}, Code(TExitCode::RowsRefused),
         "24 records    Elapsed: 00:00:00.  6 rows can not convert."},
        {"logon refused", {"session=" + Session("refused.uld", "clean", 0, "wrong")}, Code(TExitCode::RunFailed),
         "[error]\tCan not via ini login database shop. "},
        {"missing session file", LogonArguments() + QStringList{"session=" + dir.Path("none.uld")},
         Code(TExitCode::RunFailed), "[error]\tsession file: ", Passwords()},
        {"upper-case extension", {"session=" + upper}, Code(TExitCode::RunFailed), "[error]\tinvalid session file: "},
        {"error limit exceeded", {"session=" + Session("limit.uld", "orders", 2)}, Code(TExitCode::RunFailed),
         "Maxinum error count (2) exceeded. "},
        {"usage error", {"session=" + Session("usage.uld", "clean", 0), "logfile"}, Code(TExitCode::UsageError),
         "[error]\tThe argument \"logfile\" is not name=value; nothing was run."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One log per case, named from its description, e.g. some-bad-rows.log.
        const QString log = dir.Path(QString(c.what).replace(' ', '-') + ".log");
        // logfile= comes after the case's own arguments, so in the usage case the bad bare
        // "logfile" precedes it and the log is still written.
        const Result result = RunQuillmere(c.args + QStringList{"logfile=" + log}, c.environment);
        EXPECT_EQ(result.exitCode, c.expected) << result.err.toStdString();
        const QStringList lines = LogLines(log);
        // filter matches substrings, so logSays may be just the start of a line.
        EXPECT_FALSE(lines.filter(c.logSays).isEmpty()) << lines.join('\n').toStdString();
        // A usage error must stop before any work: its one log line is the error itself.
        if (c.expected == Code(TExitCode::UsageError)) {
            EXPECT_EQ(lines.size(), 1);  // nothing ran
        }
    }
    // 4 + 24 + the 12 good rows before the third error stopped the limited run.
    EXPECT_EQ(PgValue("select count(*) from cli_orders"), "40");
}

TEST_F(CommandLineOperator, WithoutLogfileErrorsAndTheSummaryGoToStandardError)
{
    // No logfile=, so messages go to standard error, which is read here.
    Result result = RunQuillmere({"session=" + Session("bad.uld", "orders", 0)});
    EXPECT_EQ(result.exitCode, Code(TExitCode::RowsRefused));
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("[info]\t" + dir.Path("bad.uld")));
    // Six rows are refused, but only five row errors are expected here, followed by the notice
    // below.
    EXPECT_EQ(lines.filter("Set Value Error").size(), 5);
    EXPECT_TRUE(lines.contains("More row errors of this item are not shown here: the item's end line counts them, "
                               "the bad-row file holds their rows, and a log file (logfile=) keeps every message."));
    EXPECT_TRUE(lines.contains("24 records    Elapsed: 00:00:00.  6 rows can not convert.")) << result.err.toStdString();
    // The run's summary closes standard error.
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"Total Convert Records: 24", "End Convert"}));
    EXPECT_EQ(result.out, "");
    // "\x1b[K" is the erase-line sequence the progress line uses; it must not appear when standard
    // error is not a terminal.
    EXPECT_FALSE(result.err.contains("\x1b[K"));  // no progress line when redirected

    result = RunQuillmere({"session=" + Session("refused.uld", "clean", 0, "wrong")});
    EXPECT_EQ(result.exitCode, Code(TExitCode::RunFailed));
    EXPECT_TRUE(result.err.startsWith("[error]\tCan not via ini login database shop. ")) << result.err.toStdString();
    // The refused password must not be echoed into the message.
    EXPECT_FALSE(result.err.contains("wrong"));
}

TEST_F(CommandLineOperator, ATerminalShowsALiveProgressLineAndARedirectedRunDoesNot)
{
    const QString session = Session("terminal.uld", "orders", 0);
    const QString log = dir.Path("run.log");
    // Merged output from the pseudo-terminal, see RunOnTerminal.
    const Result shown = RunOnTerminal({"session=" + session, "logfile=" + log});
    EXPECT_EQ(shown.exitCode, Code(TExitCode::RowsRefused)) << shown.out.toStdString();
    // Drawn in place: a carriage return and erase-line before each drawing,
    // the line taken away before the item's end.
    EXPECT_TRUE(shown.out.contains(QRegularExpression(
        R"(\r\x1b\[Korders: \d+/30 read, \d+ written, \d+ bad, \d+ rows/s, \d\d:\d\d:\d\d elapsed, \d\d:\d\d:\d\d left)")))
        << shown.out.toStdString();
    // Either ending is accepted: the final erase alone, or followed by the CRLF a terminal writes
    // for a newline.
    EXPECT_TRUE(shown.out.endsWith("\r\x1b[K") || shown.out.endsWith("\r\x1b[K\r\n")) << shown.out.toStdString();
    EXPECT_FALSE(shown.out.contains("Total Convert Records")) << "with logfile the summary goes to the log only";
    EXPECT_TRUE(LogLines(log).contains("Total Convert Records: 24"));

    const Result redirected = RunQuillmere({"session=" + session, "logfile=" + dir.Path("run2.log")});
    EXPECT_EQ(redirected.exitCode, Code(TExitCode::RowsRefused));
    // With logfile= and no terminal nothing at all goes to standard error.
    EXPECT_EQ(redirected.err, "");
}

TEST_F(CommandLineOperator, PasswordsComeFromTheEnvironmentWhenTheArgumentsLeaveThemOut)
{
    const QStringList logon = LogonArguments();
    const QString session = "session=" + Session("clean.uld", "clean", 0);
    const QStringList passwords = Passwords();

    Result result = RunQuillmere(logon + QStringList{session}, passwords);
    EXPECT_EQ(result.exitCode, Code(TExitCode::Success)) << result.err.toStdString();
    EXPECT_EQ(PgValue("select count(*) from cli_orders"), "4");

    // Without them the logon is refused (MongoDB lets a user without a
    // password connect unauthenticated; PostgreSQL asks for one).
    result = RunQuillmere(logon + QStringList{session});
    EXPECT_EQ(result.exitCode, Code(TExitCode::RunFailed));
    // Only PostgreSQL refuses; the cmd in the message marks a logon taken from arguments.
    EXPECT_TRUE(result.err.startsWith("[error]\tCan not via cmd login database postgres. ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("no password supplied")) << result.err.toStdString();

    // A session file whose sections hold no passwords takes them too.
    QString target = PgTargetSection();
    // Drops the target's Password line, up to its CRLF.
    target.remove(QRegularExpression("Password=[^\r]*\r\n"));
    // A null password leaves the source Password line out too.
    const QString bare = Session("bare.uld", "clean", 0, QString(), target);
    result = RunQuillmere({"session=" + bare}, passwords);
    EXPECT_EQ(result.exitCode, Code(TExitCode::Success)) << result.err.toStdString();
    // 4 from the first run plus 4 now: the table is not emptied between runs.
    EXPECT_EQ(PgValue("select count(*) from cli_orders"), "8");
    // An argument still wins over the environment.
    result = RunQuillmere(logon + QStringList{session, "Password=wrong"}, passwords);
    EXPECT_EQ(result.exitCode, Code(TExitCode::RunFailed));
}

TEST(CommandLineInfo, HelpAndVersionAnswerOnStandardOutput)
{
    // All three spellings must print the same help, exit 0 and write nothing to standard error.
    for (const char *option : {"--help", "-h", "/?"}) {
        const Result help = RunQuillmere({option});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.err, "");
        for (const char *text : {"Usage: quillmere session=FILE", "  session=FILE", "  logfile=FILE", "  Host=HOST",
                                 "  Port=PORT", "  Username=USER", "  oracle_username=USER", "  oracle_database=DB",
                                 "  postgres_server=HOST", "\nExit codes:\n  0  Success", "\n  1  Finished with refused",
                                 "\n  2  Failed", "\n  3  Usage error", "QUILLMERE_TARGET_PASSWORD", "_bad.csv",
                                 "\nExamples:\n  quillmere session="})
            EXPECT_TRUE(help.out.contains(text)) << option << ": " << text;
    }

    // A test library that the program loads as the Oracle client through QUILLMERE_OCI_LIBRARY.
    const QString fakeOci = TestSupport::FakeOciLibrary();
    ASSERT_FALSE(fakeOci.isEmpty());
    Result version = RunQuillmere({"--version"}, {"QUILLMERE_OCI_LIBRARY=" + fakeOci});
    EXPECT_EQ(version.exitCode, 0);
    const QStringList lines = version.out.split('\n', Qt::SkipEmptyParts);
    // One line each for the program, Qt, OpenSSL, libpq, libssh and the Oracle client, in that
    // order.
    ASSERT_EQ(lines.size(), 6) << version.out.toStdString();
    EXPECT_EQ(lines[0], "Quillmere " QM_PROJECT_VERSION);
    EXPECT_EQ(lines[1], "Qt " + QString(qVersion()));
    EXPECT_TRUE(lines[2].startsWith("OpenSSL 3.")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QRegularExpression(R"(^libpq \d+\.\d+$)"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(QRegularExpression(R"(^libssh \d+\.\d+\.\d+)"))) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "Oracle client 23.4.0.24.5 (" + fakeOci + ")");

    // A path that cannot be loaded is reported on the Oracle line instead of failing the run.
    version = RunQuillmere({"--version"}, {"QUILLMERE_OCI_LIBRARY=/nonexistent/libclntsh.so"});
    EXPECT_TRUE(version.out.contains("\nOracle client: not loadable: Cannot load the Oracle client library "
                                     "\"/nonexistent/libclntsh.so\""))
        << version.out.toStdString();
}

TEST(CommandLineInfo, AMistypedArgumentIsWarnedWithTheKnownOnes)
{
    TestSupport::TempDir dir;
    // "sesion" is misspelled on purpose.
    const Result result = RunQuillmere({"sesion=" + dir.Path("job.uld")});
    // Without a session only the logon runs, and with no logon settings it fails.
    EXPECT_EQ(result.exitCode, Code(TExitCode::RunFailed));
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    // Exactly the warning and the logon error, nothing more.
    ASSERT_EQ(lines.size(), 2) << result.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("[warn]\tUnknown argument \"sesion\" is ignored. Did you mean \"session\"? Known "
                                    "arguments: session, logfile, Host, "))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "[error]\tCan not logon Source DB, no cmd params, no ini values.");
}
