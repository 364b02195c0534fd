/*
 * Runs each session file through the command-line program against a seeded MongoDB test server and
 * a PostgreSQL peer, then compares every target table it names with the rows pymongo returns.
 * SetUp seeds four collections in database shop and rebuilds schema qm_ui_wizard with three
 * tables. TearDown drops that schema. Each ReferenceCase pairs a file with its TableCheck entries,
 * and the tests are skipped when no PostgreSQL peer is configured.
 */
#include "E2ESupport.h"
#include "app/UExitCode.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The session files of tests/data/sessions, which hold the choices the
// wizard tests make (and against which they check what the wizard saves),
// run from the command line as they are: each copies what pymongo reads
// into the PostgreSQL tables it names.
using namespace E2E;

namespace {

// A table the run fills, and the documents pymongo reads that it must hold.
struct TableCheck
{
    QString Sql;
    QString Collection;
    // Entries are "name:type"; the name before the colon in the first entry is the sort key, so
    // "orderNo:int" orders the pymongo rows by orderNo to match the SQL order by.
    QStringList Fields;
    // Query handed to PymongoRows; the default "{}" matches every document.
    QString Filter = QStringLiteral("{}");
};

struct ReferenceCase
{
    const char *File;
    QList<TableCheck> Tables;
};

// Lets gtest show the session file name when it prints a failing parameter.
void PrintTo(const ReferenceCase &c, std::ostream *os) { *os << c.File; }

const QString kOrders = QStringLiteral("select orderno, note from qm_ui_wizard.orders order by orderno");
const QStringList kOrderFields{"orderNo:int", "note:text"};

// The query case keeps only orderNo > 1, so its expected rows are orders 2 and 3 of the three
// seeded.
const ReferenceCase kCases[] = {
    {"collection-to-table.uld", {{kOrders, "orders", kOrderFields}}},
    {"query-to-table.ulq", {{kOrders, "orders", kOrderFields, R"({"orderNo": {"$gt": 1}})"}}},
    {"similar-collections-to-table.uls", {{kOrders, "orders", kOrderFields}}},
    {"collections-to-tables.ula",
     {{kOrders, "orders", kOrderFields}, {"select line from qm_ui_wizard.logs order by line", "logs", {"line:text"}}}},
};

class ReferenceSession : public ::testing::TestWithParam<ReferenceCase>
{
protected:
    void SetUp() override
    {
        if (!HavePostgres())
            GTEST_SKIP() << "no PostgreSQL peer";
        // The documents the wizard tests seed.
        QStringList orders, items, logs;
        for (int n = 1; n <= 3; ++n)
            orders << QStringLiteral(R"({"orderNo": %1, "note": "n%1"})").arg(n);
        for (int n = 1; n <= 12; ++n)
            items << QStringLiteral(R"({"sku": "s%1", "qty": %1})").arg(n);
        for (int n = 1; n <= 2; ++n)
            logs << QStringLiteral(R"({"line": "l%1"})").arg(n);
        // Seed layout is {"shop": {collection: [documents]}}; the second "mixed" document carries
        // an extra field, "late".
        TestSupport::WriteFile(dir.Path("seed.json"),
                               (R"({"shop": {"orders": [)" + orders.join(',') + R"(], "items": [)" + items.join(',') +
                                R"(], "logs": [)" + logs.join(',') + R"(], "mixed": [{"a": 1}, {"a": 2, "late": "x"}]}})")
                                   .toUtf8());
        server = std::make_unique<MongoServer>("6.0", dir.Path("seed.json"), QStringList(), dir.Path());
        ASSERT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
        // The tables the wizard tests make.
        PgValue("drop schema if exists qm_ui_wizard cascade");
        PgValue("create schema qm_ui_wizard");
        PgValue("create table qm_ui_wizard.orders (orderno int primary key, note text)");
        PgValue("create table qm_ui_wizard.customers (id int, name text)");
        PgValue("create table qm_ui_wizard.stock (a text, b text)");
    }

    void TearDown() override
    {
        // gtest still calls TearDown after GTEST_SKIP in SetUp, so the PostgreSQL check is
        // repeated here.
        if (HavePostgres())
            PgValue("drop schema if exists qm_ui_wizard cascade");
    }

    TestSupport::TempDir dir;
    std::unique_ptr<MongoServer> server;
};

} // namespace

TEST_P(ReferenceSession, RunsFromTheCommandLineAsItIs)
{
    const ReferenceCase &c = GetParam();
    const QString session = QM_SOURCE_DIR "/tests/data/sessions/" + QLatin1String(c.File);
    const QString log = dir.Path("run.log");
    // The target password goes through the environment, not the key=value arguments.
    const Result run = RunQuillmere(
        {"session=" + session, "logfile=" + log, "Host=127.0.0.1", "Port=" + server->Port, "Database=shop",
         "dbtype=Postgres", "postgres_server=" + TestSupport::PeerSetting("QM_PG_HOST"),
         "postgres_port=" + TestSupport::PeerSetting("QM_PG_PORT"),
         "postgres_database=" + TestSupport::PeerSetting("QM_PG_DATABASE"),
         "postgres_username=" + TestSupport::PeerSetting("QM_PG_USER")},
        {"QUILLMERE_TARGET_PASSWORD=" + TestSupport::PeerSetting("QM_PG_PASSWORD")});
    const QString lines = LogLines(log).join('\n');
    EXPECT_EQ(run.exitCode, static_cast<int>(TExitCode::Success)) << run.err.toStdString() << lines.toStdString();
    for (const TableCheck &table : c.Tables) {
        const QStringList expected =
            PymongoRows(server->Port, table.Collection, table.Fields, table.Filter, table.Fields.first().section(':', 0, 0));
        // An empty expectation would compare equal to an empty table and hide a run that wrote
        // nothing.
        ASSERT_FALSE(expected.isEmpty()) << table.Collection.toStdString();
        EXPECT_EQ(PgRows(table.Sql).join('\n').toStdString(), expected.join('\n').toStdString()) << lines.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReferenceSession, ::testing::ValuesIn(kCases), [](const auto &info) {
    // "collection-to-table.uld" becomes "collectiontotable"; the extension and hyphens are removed
    // because gtest parameter names may hold only letters, digits and underscores.
    return QString::fromLatin1(info.param.File).section('.', 0, 0).remove('-').toStdString();
});
