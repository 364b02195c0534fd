/*
 * End-to-end tests that run QuillmereMain on session files: MongoDB test servers seeded from JSON
 * are copied into PostgreSQL tables. Each test writes a seed file, starts a server, prepares the
 * target tables through PgValue, writes an INI-style session and checks the exit code, the log
 * lines and the rows in PostgreSQL. The cases cover every server version, a wrong password,
 * collection sets into created tables, queries, similar collections into one table, and a target
 * reached through SSH.
 */
#include "E2ESupport.h"
#include "app/UApp.h"
#include "app/UExitCode.h"
#include "app/UQuillmere.h"
#include "targetdb/USSHHostKey.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>

// Whole command-line runs: a session file copies MongoDB collections from the
// project's test server into the throwaway PostgreSQL cluster.
using namespace E2E;

namespace {

// Builds seed JSON for a shop database with count orders and one document in returns. Order i has
// amount i*1.25, a creation day of 1 + i % 28 and a minute of i % 60, both zero-padded. Order 61,
// for example, is created at 2024-03-06 10:01:00.
QByteArray SeedOrders(int count)
{
    QByteArray docs;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            docs += ',';
        docs += QStringLiteral(R"({"orderNo": %1, "customer": {"name": "C%1", "city": "Graz"}, "amount": %2,
            "created": {"$date": "2024-03-%3T10:%4:00Z"}, "note": "it's \"quoted\"; ok"})")
                    .arg(i)
                    .arg(i * 1.25)
                    .arg(1 + i % 28, 2, 10, QChar('0'))
                    .arg(i % 60, 2, 10, QChar('0'))
                    .toUtf8();
    }
    // returns is a second collection, used by the collection-set test.
    return R"({"shop": {"orders": [)" + docs + R"(], "returns": [{"orderNo": 7, "reason": "damaged"}]}})";
}

// Runs once for each MongoDB server version given as the parameter. Each run has its own temporary
// directory holding a 2500-order seed.
class CommandLineConversion : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (!HavePostgres())
            GTEST_SKIP() << "no PostgreSQL peer";
        TestSupport::WriteFile(dir.Path("seed.json"), SeedOrders(2500));
    }

    TestSupport::TempDir dir;
};

} // namespace

TEST_P(CommandLineConversion, CollectionToTableGivesTheSameRowsOnEveryServerVersion)
{
    const QString version = GetParam();
    MongoServer server(version, dir.Path("seed.json"), {"--auth", "--user", "shop:reader:Grüße-42"}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty()) << "MongoDB test server did not start";
    // Each version writes to its own table, named from the version without dots: "3.6" gives
    // orders_36.
    const QString table = "orders_" + QString(version).remove('.');
    PgValue("drop table if exists " + table);
    PgValue("create table " + table +
            " (order_no integer primary key, customer text, amount numeric(12,2), created timestamp, note text)");

    const QString session = dir.Path("orders.uld");
    // The session maps the five source fields to the table's columns in order. created uses the
    // auto-detect mask, and up to 5 failed rows are allowed.
    TestSupport::WriteFile(
        session, ("[SourceDB]\r\nHost=127.0.0.1\r\nPort=" + server.Port +
                  "\r\nDatabase=shop\r\nUsername=reader\r\nPassword=Grüße-42\r\n" + PgTargetSection() +
                  "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
                  "MapColumns=1\r\nColumns=1|2|3|4|5\r\nSelectedColumnNames=orderNo|customer|amount|created|note\r\n"
                  "SourceCollection=orders\r\nIncludeMongoID=0\r\nDestSchema=public\r\nDestTable=" +
                  table +
                  "\r\nLoadType=0\r\nDestFields=order_no;;;|customer;;;|amount;;;|created;;auto detect;|note;;;\r\n"
                  "ErrorsToAllow=5\r\n")
                     .toUtf8());
    const QString log = dir.Path("run.log");
    EXPECT_EQ(QuillmereMain("quillmere", {"session=" + session, "logfile=" + log}), 0);

    const QStringList lines = LogLines(log);
    // Exactly one progress line reports 2500 records.
    EXPECT_EQ(lines.filter(QRegularExpression("^2500 records    Elapsed: ")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Total Convert Records: 2500")) << lines.join('\n').toStdString();
    EXPECT_EQ(PgValue("select count(*) from " + table), "2500");
    // The amounts add up to 1.25 times the sum of 1 to 2500, that is 1.25 * 3126250 = 3907812.50.
    EXPECT_EQ(PgValue("select sum(amount) from " + table), "3907812.50");
    // The nested customer is stored as compact JSON text, the date as a timestamp without an
    // offset, and the note keeps its quote, double quotes and semicolon.
    EXPECT_EQ(PgValue("select customer || ' ' || created || ' ' || note from " + table + " where order_no = 61"),
              R"({"name":"C61","city":"Graz"} 2024-03-06 10:01:00 it's "quoted"; ok)");
}

// Test names come from the version, for example v36 for "3.6".
INSTANTIATE_TEST_SUITE_P(ServerVersions, CommandLineConversion, ::testing::Values("3.0", "3.6", "4.4", "6.0", "8.0"),
                         [](const auto &info) { return QString(info.param).remove('.').prepend("v").toStdString(); });

TEST(CommandLineConversionErrors, AWrongMongoPasswordIsLoggedAndNothingRuns)
{
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path("seed.json"), SeedOrders(3));
    MongoServer server("6.0", dir.Path("seed.json"), {"--auth", "--user", "shop:reader:right"}, dir.Path());
    const QString session = dir.Path("orders.uld");
    // The session has a wrong password and an empty Convert section. The run must fail at logon.
    TestSupport::WriteFile(session, ("[SourceDB]\r\nHost=127.0.0.1\r\nPort=" + server.Port +
                                     "\r\nDatabase=shop\r\nUsername=reader\r\nPassword=wrong\r\n[Convert]\r\n")
                                        .toUtf8());
    const QString log = dir.Path("run.log");
    EXPECT_EQ(QuillmereMain("quillmere", {"session=" + session, "logfile=" + log}),
              static_cast<int>(TExitCode::RunFailed));
    const QStringList lines = LogLines(log);
    // Only one error line is written, it names the database, and it does not echo the wrong
    // password.
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("[error]\tCan not via ini login database shop. ")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("wrong"));
}

TEST(CommandLineConversionSets, CollectionsToTablesCreatesTheMissingTables)
{
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path("seed.json"), SeedOrders(40));
    // This server runs without --auth, so the session gives no user name or password.
    MongoServer server("6.0", dir.Path("seed.json"), {}, dir.Path());
    PgValue("drop schema if exists qm_sets cascade");
    PgValue("create schema qm_sets");
    const QString session = dir.Path("all.ula");
    // TableMaps marks both collections as To Be Created in schema qm_sets, which was just created
    // empty.
    TestSupport::WriteFile(session,
                           ("[SourceDB]\r\nHost=127.0.0.1\r\nPort=" + server.Port + "\r\nDatabase=shop\r\n" + PgTargetSection() +
                            "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
                            "DestType=TableSet\r\nSelectedItems=orders,returns\r\nCollections=orders,returns\r\n"
                            "TableMaps=-1;orders;To Be Created|-1;returns;To Be Created\r\nDestSchema=qm_sets\r\n"
                            "LoadType=Append\r\nErrorsToAllow=5\r\n")
                               .toUtf8());
    const QString log = dir.Path("run.log");
    EXPECT_EQ(QuillmereMain("quillmere", {"session=" + session, "logfile=" + log}), 0);
    const QString text = LogLines(log).join('\n');
    EXPECT_EQ(PgValue("select count(*) from qm_sets.orders"), "40") << text.toStdString();
    EXPECT_EQ(PgValue("select count(*) from qm_sets.returns"), "1") << text.toStdString();
    // The created table gets timestamp without time zone for the MongoDB dates.
    EXPECT_EQ(PgValue("select data_type from information_schema.columns where table_schema = 'qm_sets' and "
                      "table_name = 'orders' and column_name = 'created'"),
              "timestamp without time zone");
}

namespace {

// Column mapping shared by the tests below: three source fields go to order_no, amount and note in
// public.
const char *const kOrderColumns = "MapColumns=1\r\nColumns=1|2|3\r\nSelectedColumnNames=orderNo|amount|note\r\n"
                                  "DestSchema=public\r\nLoadType=0\r\nDestFields=order_no;;;|amount;;;|note;;;\r\n";

} // namespace

TEST(CommandLineConversionKinds, QueryToTableAndSimilarCollectionsToOneTable)
{
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    TestSupport::TempDir dir;
    // Adds an orders_2025 collection with one document, order 1001, before returns in the seed.
    TestSupport::WriteFile(dir.Path("seed.json"),
                           SeedOrders(30).replace(R"("returns": [)", R"("orders_2025": [{"orderNo": 1001, "amount": 5, "note": "x"}], "returns": [)"));
    MongoServer server("6.0", dir.Path("seed.json"), {}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty());
    PgValue("drop table if exists q_orders");
    PgValue("create table q_orders (order_no integer, amount numeric(12,2), note text)");
    PgValue("drop table if exists all_orders");
    PgValue("create table all_orders (order_no integer, amount numeric(12,2), note text)");

    // A query: only orders 1 to 10, a query text over two lines.
    QString log = RunSession(dir, "big.ulq",
                             SourceSection(server.Port) + PgTargetSection() +
                                 "[Convert]\r\nConvertType=MongoQueryToTable\r\nSourceType=MongoQuery\r\nDestType=Table\r\n"
                                 "Query=db.orders.find({orderNo: {$lte: 10}}){<br>}.sort({orderNo: 1})\r\n"
                                 "DestTable=q_orders\r\n" + kOrderColumns);
    EXPECT_EQ(PgValue("select count(*) || ' ' || max(order_no) from q_orders"), "10 10") << log.toStdString();

    // Two similar collections into one shared table.
    log = RunSession(dir, "all.uls",
                     SourceSection(server.Port) + PgTargetSection() +
                         "[Convert]\r\nConvertType=MongoCollectionSetToTable\r\nSourceType=MongoCollectionSet\r\n"
                         "DestType=Table\r\nSelectedItems=orders,orders_2025\r\nDestTable=all_orders\r\n" + kOrderColumns);
    // The 30 orders plus the one from orders_2025 give 31 rows, and the highest order number is
    // 1001.
    EXPECT_EQ(PgValue("select count(*) || ' ' || max(order_no) from all_orders"), "31 1001") << log.toStdString();
}

TEST(CommandLineConversionKinds, ATargetBehindAnSshTunnel)
{
    // Skipped unless both a PostgreSQL peer and an sshd port are configured.
    if (!HavePostgres() || TestSupport::PeerSetting("QM_SSH_PORT").isEmpty())
        GTEST_SKIP() << "no PostgreSQL or sshd peer";
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path("seed.json"), SeedOrders(25));
    MongoServer server("4.4", dir.Path("seed.json"), {}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty());
    PgValue("drop table if exists tunnel_orders");
    PgValue("create table tunnel_orders (order_no integer, amount numeric(12,2), note text)");

    // The SSH host's key is accepted once, as a user of the window application would.
    SetSSHHostKeyQuestionHandler([](const QString &) { return true; });
    const QString ssh = QStringLiteral("UseSSH=1\r\nSSHHost=%1\r\nSSHPort=%2\r\nSSHUserName=%3\r\nSSHPassword=%4\r\n")
                            .arg(TestSupport::PeerSetting("QM_SSH_HOST"), TestSupport::PeerSetting("QM_SSH_PORT"),
                                 TestSupport::PeerSetting("QM_SSH_USER"), TestSupport::PeerSetting("QM_SSH_PASSWORD"));
    const QString log = RunSession(dir, "tunnel.uld",
                                   SourceSection(server.Port) + PgTargetSection(ssh) +
                                       "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\n"
                                       "DestType=Table\r\nSourceCollection=orders\r\nDestTable=tunnel_orders\r\n" +
                                       kOrderColumns);
    // The handler is reset so later tests are not left accepting host keys.
    SetSSHHostKeyQuestionHandler(nullptr);
    EXPECT_EQ(PgValue("select count(*) from tunnel_orders"), "25") << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 25")) << log.toStdString();
}
