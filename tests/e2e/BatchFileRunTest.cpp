/*
 * End-to-end test of the batch files that TLogonBatchFileCreator writes for a saved session. It
 * seeds a MongoDB test server that needs a password, writes the session and its shell script into
 * a folder whose name holds shell-sensitive characters, and runs the script under /bin/sh with the
 * password variables removed from the environment. It then checks that the script exits with 0,
 * that neither the script nor the log contains the password, and that all three documents reached
 * PostgreSQL.
 */
#include "E2ESupport.h"
#include "batch/ULogonBatchFileCreator.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// A batch file made for a saved session runs it unattended: the shell
// script, started by /bin/sh with no password anywhere in its environment or
// arguments, logs on from the session file's own logon sections.
using namespace E2E;

TEST(BatchFileRun, TheWrittenScriptRunsTheSessionIntoPostgres)
{
    // The test is skipped when no PostgreSQL peer is configured.
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path("seed.json"),
                           R"({"shop": {"orders": [{"orderNo": 1, "note": "a"}, {"orderNo": 2, "note": "b"},
                               {"orderNo": 3, "note": "c"}]}})");
    // The reader's password holds a quote, a dollar sign and backticks, which the shell would read
    // if they were ever written into the script.
    MongoServer server("6.0", dir.Path("seed.json"), {"--auth", "--user", "shop:reader:it's $ecret `x`"}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty()) << "MongoDB test server did not start";
    PgValue("drop table if exists batch_orders");
    PgValue("create table batch_orders (order_no integer, note text)");

    // The folder name holds a quote, $HOME, backticks and non-ASCII letters. The script's path and
    // log path must survive the shell unchanged.
    const QString folder = dir.Path("night's $HOME `run` Grüße");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString session = folder + "/sales.uld";
    TestSupport::WriteFile(session, OrdersToTableSession("batch_orders"));

    TMongoLogonOption mongo;
    SetShopReaderLogon(mongo, server.Port, "reader", "it's $ecret `x`");
    TPostgresDBLogonOption pg;
    SetPgPeerLogon(pg);
    TLogonBatchFileCreator creator(&mongo, &pg);
    // The options are derived from the session path, so the script and log land beside sales.uld.
    TLogonBatchOptions options = creator.NewOptionsForSession(session);
    options.Executable = QM_QUILLMERE_EXE;
    ASSERT_TRUE(options.ValidateBatch()) << options.ErrorMessage.toStdString();
    options.WriteBatchFile();
    EXPECT_EQ(options.BatchFile, folder + "/sales.sh");
    // The password must not appear in the written script. "ecret" is a piece of it.
    EXPECT_FALSE(TestSupport::ReadFile(options.BatchFile).contains("ecret"));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these variables removed, the run can only log on from the session file's own logon
    // sections.
    env.remove("QUILLMERE_MONGO_PASSWORD");
    env.remove("QUILLMERE_TARGET_PASSWORD");
    process.setProcessEnvironment(env);
    process.start("/bin/sh", {options.BatchFile});
    // The wait is capped at 120 seconds. A run that hangs fails here instead of blocking the test
    // run.
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QString log = LogLines(folder + "/sales.log").join('\n');
    EXPECT_TRUE(log.contains("Total Convert Records: 3")) << log.toStdString();
    // The log must not reveal the password either.
    EXPECT_FALSE(log.contains("ecret")) << log.toStdString();
    EXPECT_EQ(PgRows("select order_no, note from batch_orders order by order_no"),
              (QStringList{"1|a", "2|b", "3|c"}));
}
