#include "E2ESupport.h"
#include "platform/UIniFile.h"
#include "platform/UStringListUtil.h"

#include <QFile>
#include <QMap>
#include <algorithm>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

// Every session kind with every load type, MongoDB test server → PostgreSQL.
// After each run the target table is compared row by row with what pymongo
// reads from the source, the bad-row files hold exactly the rows the target
// had to refuse, and every document read is accounted for: written, in a
// bad-row file, or outside the rows window.
using namespace E2E;

namespace {

// Orders 1..40 and a second, similar collection 101..110. Order 7 has an
// amount the target refuses, order 13 has no note (NOT NULL in the target),
// order 21 and 104 carry their amounts as text.
QByteArray MatrixSeed()
{
    auto order = [](int no) {
        QString amount = QString::number(no * 1.25, 'f', 2);
        if (no == 7)
            amount = "\"twelve\"";
        else if (no == 21 || no == 104)
            amount = '"' + amount + '"';
        const QString note = no == 13 ? QString() : QStringLiteral(R"(, "note": "note %1, it's \"%1\"")").arg(no);
        return QStringLiteral(R"({"orderNo": %1, "amount": %2%3, "created": {"$date": "2024-05-%4T08:%5:00Z"}})")
            .arg(no)
            .arg(amount, note)
            .arg(1 + no % 28, 2, 10, QChar('0'))
            .arg(no % 60, 2, 10, QChar('0'));
    };
    QStringList orders, orders2025;
    for (int no = 1; no <= 40; ++no)
        orders << order(no);
    for (int no = 101; no <= 110; ++no)
        orders2025 << order(no);
    return (R"({"shop": {"orders": [)" + orders.join(",\n") + R"(], "orders_2025": [)" + orders2025.join(",\n") +
            "]}}")
        .toUtf8();
}

const QStringList kFieldKinds{"orderNo:int", "amount:decimal2", "note:text!", "created:datetime"};
const char *const kColumns = "orderNo|amount|note|created";
const QString kSelect = "select order_no, amount, note, created from ";

struct Expected
{
    QStringList good;   // "no|amount|note|created" as PostgreSQL prints them
    QStringList badKeys;
    int read = 0;
};

Expected ExpectedFrom(const QStringList &pymongoRows)
{
    Expected expected;
    expected.read = pymongoRows.size();
    for (const QString &row : pymongoRows) {
        if (row.startsWith("bad|"))
            expected.badKeys << row.mid(4);
        else
            expected.good << row;
    }
    return expected;
}

QString Key(const QString &row) { return row.section('|', 0, 0); }

// The table a run must leave: the rows there before, changed by the good
// source rows as the load type says.
QStringList TableAfter(const QString &loadType, const QStringList &before, const QStringList &good)
{
    QMap<int, QString> rows;
    if (loadType != "Replace")
        for (const QString &row : before)
            rows[Key(row).toInt()] = row;
    for (const QString &row : good) {
        const int key = Key(row).toInt();
        if (loadType != "Update" || rows.contains(key))
            rows[key] = row;
    }
    return rows.values();
}

class LoadTypeMatrix : public ::testing::TestWithParam<std::tuple<const char *, const char *>>
{
protected:
    static void SetUpTestSuite()
    {
        if (!HavePostgres())
            return;
        dir = std::make_unique<TestSupport::TempDir>();
        TestSupport::WriteFile(dir->Path("seed.json"), MatrixSeed());
        server = std::make_unique<MongoServer>("6.0", dir->Path("seed.json"), QStringList(), dir->Path());
    }
    static void TearDownTestSuite()
    {
        server.reset();
        dir.reset();
    }
    void SetUp() override
    {
        if (!HavePostgres())
            GTEST_SKIP() << "no PostgreSQL peer";
        ASSERT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
    }

    static QString Session(const QString &kind, const QString &table, const QString &loadType,
                           const QString &extra = QString())
    {
        static const QMap<QString, QString> loadNumbers{{"Append", "0"}, {"Replace", "1"}, {"Update", "2"}, {"Upsert", "3"}};
        QString convert;
        if (kind == "uld")
            convert = "ConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
                      "SourceCollection=orders\r\n";
        else if (kind == "ulq")
            convert = "ConvertType=MongoQueryToTable\r\nSourceType=MongoQuery\r\nDestType=Table\r\n"
                      "Query=db.orders.find({orderNo: {$lte: 30}}){<br>}.sort({orderNo: 1})\r\n";
        else
            convert = "ConvertType=MongoCollectionSetToTable\r\nSourceType=MongoCollectionSet\r\nDestType=Table\r\n"
                      "SelectedItems=orders,orders_2025\r\n";
        return SourceSection(server->Port) + PgTargetSection() + "[Convert]\r\n" + convert +
               "MapColumns=1\r\nColumns=1|2|3|4\r\nSelectedColumnNames=" + kColumns +
               "\r\nIncludeMongoID=0\r\nDestSchema=public\r\nDestTable=" + table + "\r\nLoadType=" +
               loadNumbers.value(loadType) + "\r\nUpdateKey=order_no\r\n"
               "DestFields=order_no;;;|amount;;;|note;;;|created;;auto detect;\r\nErrorsToAllow=100\r\n" + extra;
    }

    static QStringList SourceRows(const QString &kind)
    {
        if (kind == "ulq")
            return PymongoRows(server->Port, "orders", kFieldKinds, R"({"orderNo": {"$lte": 30}})", "orderNo");
        QStringList rows = PymongoRows(server->Port, "orders", kFieldKinds);
        if (kind == "uls")
            rows += PymongoRows(server->Port, "orders_2025", kFieldKinds);
        return rows;
    }

    static void CreateTable(const QString &table)
    {
        PgValue("drop table if exists " + table);
        PgValue("create table " + table +
                " (order_no integer primary key, amount numeric(12,2), note text not null, created timestamp)");
    }

    static inline std::unique_ptr<TestSupport::TempDir> dir;
    static inline std::unique_ptr<MongoServer> server;
};

} // namespace

TEST_P(LoadTypeMatrix, EveryDocumentIsWrittenOrInTheBadFile)
{
    const QString kind = std::get<0>(GetParam());
    const QString loadType = std::get<1>(GetParam());
    const QString table = "m_" + kind + "_" + loadType.toLower();
    const Expected expected = ExpectedFrom(SourceRows(kind));
    ASSERT_EQ(expected.badKeys.size(), 2) << "the seed has two rows the target refuses";

    // What the table holds before: Update finds every key, Upsert half of
    // them, Replace rows that are not in the source.
    CreateTable(table);
    QStringList before;
    for (const QString &row : expected.good + expected.badKeys) {
        const int key = Key(row).toInt();
        if (loadType == "Update" || (loadType == "Upsert" && key % 2 == 0))
            before << QString::number(key) + "|0.00|old|NULL";
    }
    if (loadType == "Replace")
        before << "900|1.00|not in the source|NULL";
    for (const QString &row : before)
        PgValue(QStringLiteral("insert into %1 values (%2, %3, '%4', null)")
                    .arg(table, Key(row), row.section('|', 1, 1), row.section('|', 2, 2)));

    const QString log = RunSession(*dir, table + "." + kind, Session(kind, table, loadType));

    EXPECT_EQ(PgRows(kSelect + table + " order by order_no"), TableAfter(loadType, before, expected.good))
        << log.toStdString();
    const QStringList bad = BadFileRows(log);
    ASSERT_EQ(bad.size(), expected.badKeys.size()) << bad.join("\n").toStdString() << "\n" << log.toStdString();
    for (int i = 0; i < bad.size(); ++i)
        EXPECT_TRUE(bad[i].startsWith('"' + expected.badKeys[i] + "\",")) << bad[i].toStdString();
    const int written = PgValue("select count(*) from " + table + " where note <> 'old' and order_no <> 900").toInt();
    ExpectEveryRowAccountedFor(log, expected.read, 0, written);
    EXPECT_TRUE(log.contains(QStringLiteral("Total Convert Records: %1").arg(expected.read - bad.size())))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(KindsAndLoadTypes, LoadTypeMatrix,
                         ::testing::Combine(::testing::Values("uld", "ulq", "uls"),
                                            ::testing::Values("Append", "Replace", "Update", "Upsert")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

// A rows window converts only its rows; the rest are counted as outside it.
TEST_F(LoadTypeMatrix, ARowsWindowWritesOnlyItsRows)
{
    const Expected all = ExpectedFrom(SourceRows("uld"));
    CreateTable("m_window");
    const QString log = RunSession(*dir, "window.uld",
                                   Session("uld", "m_window", "Append", "LoadRowsType=Part\r\nSkipRows=5\r\nLoadRows=10\r\n"));
    const QStringList window = PymongoRows(server->Port, "orders", kFieldKinds).mid(5, 10);
    const Expected inWindow = ExpectedFrom(window);
    EXPECT_EQ(PgRows(kSelect + "m_window order by order_no"), inWindow.good) << log.toStdString();
    const QStringList bad = BadFileRows(log);
    EXPECT_EQ(bad.size(), 2); // orders 7 and 13
    ExpectEveryRowAccountedFor(log, all.read, all.read - window.size(), inWindow.good.size());
    EXPECT_TRUE(log.contains("Total Convert Records: 8")) << log.toStdString();
}

// A query's chained sort, skip and limit decide which documents a run
// copies, as they do in the shell.
TEST_F(LoadTypeMatrix, AQueryCopiesWhatItsSortSkipAndLimitSelect)
{
    CreateTable("m_query_window");
    QString text = Session("ulq", "m_query_window", "Append");
    text.replace("Query=db.orders.find({orderNo: {$lte: 30}}){<br>}.sort({orderNo: 1})",
                 "Query=db.orders.find({orderNo: {$gt: 10}}){<br>}  .sort({orderNo: -1}).skip(2){<br>}  .limit(5)");
    const QString log = RunSession(*dir, "window.ulq", text);
    QStringList expected = PymongoRows(server->Port, "orders", kFieldKinds, R"({"orderNo": {"$gt": 10}})", "orderNo");
    std::reverse(expected.begin(), expected.end());
    expected = expected.mid(2, 5);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(PgRows(kSelect + "m_query_window order by order_no"), expected) << log.toStdString();
    EXPECT_EQ(expected.first().section('|', 0, 0), "34");
    EXPECT_TRUE(log.contains("Total Convert Records: 5")) << log.toStdString();
    ExpectEveryRowAccountedFor(log, 5, 0, 5);
}

// Past the error limit the run stops: rows written before stay committed,
// the bad rows are in the file and the rest are reported as not converted.
TEST_F(LoadTypeMatrix, TheErrorLimitStopsTheRunAndKeepsWhatWasWritten)
{
    CreateTable("m_limit");
    QString text = Session("uld", "m_limit", "Append");
    text.replace("ErrorsToAllow=100", "ErrorsToAllow=1");
    const QString log = RunSession(*dir, "limit.uld", text);
    const QStringList written = PgRows("select order_no from m_limit order by order_no");
    EXPECT_EQ(written.size(), 11) << log.toStdString(); // 1..12 without 7
    EXPECT_EQ(written.last(), "12");
    EXPECT_EQ(BadFileRows(log).size(), 2);
    // The rest of the 40 documents are reported as not reached.
    EXPECT_TRUE(log.contains("Maxinum error count (1) exceeded.")) << log.toStdString();
    EXPECT_TRUE(log.contains("11 records    Elapsed: ")) << log.toStdString();
    // Orders 1 to 13 were read; the 27 after them were never reached.
    ExpectEveryRowAccountedFor(log, 40, 27, written.size());
}

// Collections to tables: the missing tables are created and filled, a
// second run replaces their rows, and "Struct Only" creates tables without
// rows.
TEST_F(LoadTypeMatrix, CollectionsToTablesCreateThenReplaceThenStructOnly)
{
    PgValue("drop schema if exists qm_matrix cascade");
    PgValue("create schema qm_matrix");
    auto session = [&](const QString &loadType, const QString &maps, const QString &fieldMaps = QString()) {
        return SourceSection(server->Port) + PgTargetSection() +
               "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
               "DestType=TableSet\r\nSelectedItems=orders,orders_2025\r\nCollections=orders,orders_2025\r\n"
               "TableMaps=" + maps + "\r\nFieldsMaps=" + fieldMaps + "\r\nDestSchema=qm_matrix\r\nLoadType=" +
               loadType + "\r\nErrorsToAllow=100\r\n";
    };
    const Expected orders = ExpectedFrom(PymongoRows(server->Port, "orders", kFieldKinds));
    const Expected orders2025 = ExpectedFrom(PymongoRows(server->Port, "orders_2025", kFieldKinds));

    QString log = RunSession(*dir, "create.ula",
                             session("Append", "-1;orders;To Be Created|-1;orders_2025;To Be Created"));
    const QString countBoth = "select (select count(*) from qm_matrix.orders) || ' ' || "
                              "(select count(*) from qm_matrix.orders_2025)";
    // Created tables take the inferred types: "twelve" among the sampled
    // amounts makes that column text, and a missing note is NULL there, so
    // every document is written.
    EXPECT_EQ(PgValue(countBoth), QStringLiteral("%1 %2").arg(orders.read).arg(orders2025.read)) << log.toStdString();
    EXPECT_EQ(BadFileRows(log), QStringList()) << log.toStdString();
    ExpectEveryRowAccountedFor(log, orders.read + orders2025.read, 0, orders.read + orders2025.read);
    const QString types = PgRows("select column_name || ':' || data_type from information_schema.columns where "
                                 "table_schema = 'qm_matrix' and table_name = 'orders' order by ordinal_position")
                              .join(' ');
    EXPECT_TRUE(types.contains("created:timestamp without time zone")) << types.toStdString();
    EXPECT_TRUE(types.contains("amount:character varying")) << types.toStdString();

    // A second run into the tables that now exist replaces their rows.
    PgValue("insert into qm_matrix.orders_2025 (orderno) values (999)");
    log = RunSession(*dir, "replace.ula", session("Replace", "-1;orders;orders|-1;orders_2025;orders_2025"));
    EXPECT_EQ(PgValue(countBoth), QStringLiteral("%1 %2").arg(orders.read).arg(orders2025.read)) << log.toStdString();
    EXPECT_EQ(PgValue("select count(*) from qm_matrix.orders_2025 where orderno = 999"), "0");
    EXPECT_EQ(BadFileRows(log), QStringList()) << log.toStdString();

    // "Struct Only" creates the tables and writes no row.
    PgValue("drop schema if exists qm_matrix_struct cascade");
    PgValue("create schema qm_matrix_struct");
    log = RunSession(*dir, "struct.ula",
                     session("Struct Only", "-1;orders;To Be Created|-1;orders_2025;To Be Created")
                         .replace("DestSchema=qm_matrix", "DestSchema=qm_matrix_struct"));
    EXPECT_EQ(PgValue("select count(*) from qm_matrix_struct.orders"), "0") << log.toStdString();
    EXPECT_EQ(PgValue("select count(*) from qm_matrix_struct.orders_2025"), "0") << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 0")) << log.toStdString();
}


// Collections to existing tables without stored field maps: each field goes
// to the column of its name whatever the column order; a table that shares
// no name with the collection takes nothing and the item says why.
TEST_F(LoadTypeMatrix, ExistingTablesWithoutFieldMapsTakeFieldsByName)
{
    PgValue("drop schema if exists qm_byname cascade");
    PgValue("create schema qm_byname");
    PgValue("create table qm_byname.orders (note text, remark text, orderno integer, amount text)");
    PgValue("create table qm_byname.orders_2025 (a integer, b text)");
    const QString log = RunSession(*dir, "byname.ula",
                                   SourceSection(server->Port) + PgTargetSection() +
                                       "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\n"
                                       "SourceType=MongoCollectionSet\r\nDestType=TableSet\r\n"
                                       "SelectedItems=orders,orders_2025\r\nCollections=orders,orders_2025\r\n"
                                       "TableMaps=-1;orders;orders|-1;orders_2025;orders_2025\r\n"
                                       "DestSchema=qm_byname\r\nLoadType=Append\r\nErrorsToAllow=100\r\n");
    EXPECT_EQ(PgRows("select orderno, note from qm_byname.orders order by orderno"),
              PymongoRows(server->Port, "orders", {"orderNo:int", "note:text"}))
        << log.toStdString();
    EXPECT_TRUE(log.contains("[warn]\tField \"created\" of orders has no column of the same name in table orders; its "
                             "values are not copied."))
        << log.toStdString();
    EXPECT_EQ(PgValue("select amount from qm_byname.orders where orderno = 7"), "twelve");
    EXPECT_EQ(PgValue("select count(*) from qm_byname.orders where remark is not null"), "0");
    EXPECT_EQ(PgValue("select count(*) from qm_byname.orders_2025"), "0");
    EXPECT_TRUE(log.contains("No field of orders_2025 has a column of the same name in table orders_2025; give the "
                             "item a field map."))
        << log.toStdString();
}

// Update writes only rows whose key the table holds: the others are counted
// apart, not as converted, and the totals still add up.
TEST_F(LoadTypeMatrix, UpdateCountsRowsThatMatchNoRowApart)
{
    const Expected expected = ExpectedFrom(SourceRows("uld"));
    CreateTable("m_update_half");
    // Only the even orders are in the table.
    for (int no = 2; no <= 40; no += 2)
        PgValue(QStringLiteral("insert into m_update_half values (%1, 0, 'old', null)").arg(no));
    const QString log = RunSession(*dir, "half.uld", Session("uld", "m_update_half", "Update"));

    QStringList updated;
    for (const QString &row : expected.good)
        if (Key(row).toInt() % 2 == 0)
            updated << row;
    EXPECT_EQ(PgRows(kSelect + "m_update_half where note <> 'old' order by order_no"), updated) << log.toStdString();
    // Order 7 cannot be bound; order 13 (no note) matches no row, so its
    // missing note never meets the NOT NULL column.
    EXPECT_EQ(BadFileRows(log).size(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("19 rows matched no row of the target")) << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 20")) << log.toStdString();
    ExpectEveryRowAccountedFor(log, expected.read, 0, updated.size());
}

// Collections, tables and fields whose names hold the separators of the
// session's lists, written as the program writes them: the run reads the
// names back whole, creates the table and fills it, and a second run into
// the table it named replaces the rows.
TEST_F(LoadTypeMatrix, CollectionsToTablesWithNamesHoldingTheListSeparators)
{
    TestSupport::TempDir names;
    const QString collection = "sales;q1|v=2 \"é\"";
    TestSupport::WriteFile(names.Path("seed.json"),
                           R"({"shop": {"sales;q1|v=2 \"é\"": [{"x;y": 1, "p|q": "one", "k=v": 10},
                                                             {"x;y": 2, "p|q": "two", "k=v": 20}]}})");
    MongoServer namesServer("6.0", names.Path("seed.json"), QStringList(), names.Path());
    ASSERT_FALSE(namesServer.Port.isEmpty());
    PgValue("drop schema if exists qm_names cascade");
    PgValue("create schema qm_names");
    // The keys as the session's option groups write them.
    auto session = [&](const QString &loadType, const QString &dest) {
        const QString file = names.Path("keys.ini");
        QFile::remove(file);
        TIniFile ini(file);
        ini.WriteString("Convert", "SelectedItems", StringListUtil::DelimitedText({collection}));
        ini.WriteString("Convert", "Collections", StringListUtil::DelimitedText({collection}, u','));
        ini.WriteString("Convert", "TableMaps",
                        "-1;" + StringListUtil::QuoteField(collection, u";|") + ";" +
                            StringListUtil::QuoteField(dest, u";|"));
        return SourceSection(namesServer.Port) + PgTargetSection() +
               "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
               "DestType=TableSet\r\n" +
               QString::fromUtf8(TestSupport::ReadFile(file)).section("\r\n", 1) +
               "DestSchema=qm_names\r\nLoadType=" + loadType + "\r\nErrorsToAllow=100\r\n";
    };
    QString log = RunSession(names, "names.ula", session("Append", "To Be Created"));
    const QStringList tables = PgRows("select table_name from information_schema.tables where table_schema = "
                                      "'qm_names'");
    ASSERT_EQ(tables.size(), 1) << log.toStdString();
    const QString table = "qm_names.\"" + QString(tables.first()).replace("\"", "\"\"") + "\"";
    EXPECT_EQ(PgValue("select count(*) from " + table), "2") << log.toStdString();
    ExpectEveryRowAccountedFor(log, 2, 0, 2);

    log = RunSession(names, "again.ula", session("Replace", tables.first()));
    EXPECT_EQ(PgValue("select count(*) from " + table), "2") << log.toStdString();
    EXPECT_FALSE(log.contains("Convert Failed")) << log.toStdString();
    ExpectEveryRowAccountedFor(log, 2, 0, 2);
}

// An item map naming a collection the session did not choose is a clear
// error while the session loads: nothing is written, nothing crashes.
TEST_F(LoadTypeMatrix, AnItemMapNamingAnUnchosenCollectionStopsBeforeAnyRow)
{
    PgValue("drop schema if exists qm_unchosen cascade");
    PgValue("create schema qm_unchosen");
    PgValue("create table qm_unchosen.orders (orderno integer, note text)");
    const QString log = RunSession(*dir, "unchosen.ula",
                                   SourceSection(server->Port) + PgTargetSection() +
                                       "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\n"
                                       "SourceType=MongoCollectionSet\r\nDestType=TableSet\r\nSelectedItems=orders\r\n"
                                       "Collections=orders,ghost\r\nTableMaps=-1;orders;orders|-1;ghost;ghost\r\n"
                                       "DestSchema=qm_unchosen\r\nLoadType=Append\r\nErrorsToAllow=100\r\n");
    EXPECT_TRUE(log.contains("The session's item map names \"ghost\", which is not among its chosen source items "
                             "(\"SelectedItems\"): orders."))
        << log.toStdString();
    EXPECT_EQ(PgValue("select count(*) from qm_unchosen.orders"), "0");
    EXPECT_FALSE(log.contains("Start Convert")) << log.toStdString();
}
