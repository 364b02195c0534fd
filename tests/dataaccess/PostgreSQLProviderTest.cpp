// The PostgreSQL provider against a real server (scripts/peers.sh starts
// one and exports QM_PG_*); the tests skip without it.
#include "QtPrinters.h"
#include "TestSupport.h"

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniMetaData.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Fixture for the tests below: each test gets FConnection connected to the peer server, with a
// fresh qm_dataaccess schema as its search path, and the test is skipped when no peer port is set.
class PostgreSQLProviderTest : public ::testing::Test
{
protected:
    // The order matters: the skip check comes before any connect, the schema is dropped with
    // cascade so tables left by an earlier run go too, and search_path is set last so the
    // unqualified table names in the tests land in the new schema.
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, so no test touches FConnection without a
        // server.
        if (TestSupport::PeerSetting("QM_PG_PORT").isEmpty())
            GTEST_SKIP() << "no PostgreSQL peer (QM_PG_PORT)";
        Configure(FConnection);
        FConnection.Connect();
        // search_path is a session setting, so it only holds for FConnection; the second sessions
        // in the tests name qm_dataaccess explicitly.
        FConnection.ExecSQL(QStringLiteral("drop schema if exists qm_dataaccess cascade"));
        FConnection.ExecSQL(QStringLiteral("create schema qm_dataaccess"));
        FConnection.ExecSQL(QStringLiteral("set search_path to qm_dataaccess"));
    }

    // Static, so the tests can build extra connections (the failed logons, a second session, the
    // cancel watcher) with the same settings as FConnection; it only sets properties and never
    // connects.
    static void Configure(TUniConnection &connection)
    {
        connection.SetProviderName(QStringLiteral("PostgreSQL"));
        connection.SetServer(TestSupport::PeerSetting("QM_PG_HOST"));
        connection.SetPort(TestSupport::PeerSetting("QM_PG_PORT").toInt());
        connection.SetDatabase(TestSupport::PeerSetting("QM_PG_DATABASE"));
        connection.SetUsername(TestSupport::PeerSetting("QM_PG_USER"));
        connection.SetPassword(TestSupport::PeerSetting("QM_PG_PASSWORD"));
    }

    // Runs on FConnection, so it sees that session's uncommitted rows and its search_path; the
    // count comes back as a 64-bit value.
    qint64 Count(const QString &table)
    {
        TUniQuery query(&FConnection);
        query.SetSQL(QStringLiteral("select count(*) from ") + table);
        query.Open();
        return query.Field(0).AsLargeInt();
    }

    // Shared by SetUp, Count and every test body; other TUniConnection objects are separate
    // sessions.
    TUniConnection FConnection;
};

TEST_F(PostgreSQLProviderTest, ConnectsAndTellsTheServerVersion)
{
    EXPECT_TRUE(FConnection.Connected());
    EXPECT_FALSE(FConnection.ServerVersion().isEmpty());
    // The short version must start with a digit, while the full text keeps the server's own
    // "PostgreSQL " prefix.
    EXPECT_TRUE(FConnection.ServerVersion().at(0).isDigit());
    EXPECT_TRUE(FConnection.ServerVersionFull().startsWith(QStringLiteral("PostgreSQL ")));
    FConnection.Disconnect();
    EXPECT_FALSE(FConnection.Connected());
    // Once disconnected, asking for the version throws rather than returning the text from the
    // earlier session.
    EXPECT_THROW(FConnection.ServerVersion(), EUniError);
}

TEST_F(PostgreSQLProviderTest, FailedLogonsGiveTheServerMessageWithoutThePassword)
{
    // Each case changes one setting of a working configuration and names the text the error
    // message must contain.
    struct
    {
        const char *Case;
        std::function<void(TUniConnection &)> Change;
        const char *Expected;
    } cases[] = {
        {"wrong password", [](TUniConnection &c) { c.SetPassword(QStringLiteral("not-the-Secret")); },
         "password authentication failed"},
        {"unknown database", [](TUniConnection &c) { c.SetDatabase(QStringLiteral("no_such_db' host=evil")); },
         "does not exist"},
        {"unreachable server", [](TUniConnection &c) { c.SetPort(1); }, "Connection refused"},
        {"unknown provider", [](TUniConnection &c) { c.SetProviderName(QStringLiteral("Access")); },
         "Unknown data-access provider \"Access\""},
    };
    // A new connection per case, so one case's change never carries into the next.
    for (const auto &c : cases) {
        TUniConnection connection;
        Configure(connection);
        // Applied after Configure, so it overrides exactly one of the peer settings.
        c.Change(connection);
        try {
            connection.Connect();
            // ADD_FAILURE instead of FAIL, so a case that unexpectedly connects still lets the
            // remaining cases run.
            ADD_FAILURE() << c.Case << ": connected";
        } catch (const EUniError &e) {
            // The unknown-database case passes a name with a quote and a "key=value" tail; it must
            // come back as a database that does not exist, so the whole text reaches the server as
            // one name.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Expected))) << c.Case << ": " << e.what();
            // Only the wrong-password case sets this password, but every case checks that it never
            // shows up in the message.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("not-the-Secret"))) << c.Case;
        }
        // A failed Connect must leave the connection closed, whichever step failed.
        EXPECT_FALSE(connection.Connected()) << c.Case;
    }
}

TEST_F(PostgreSQLProviderTest, TypedParametersRoundTripAndFieldsTellTheirTypes)
{
    // One column per type the provider maps; the expected table below lists them in this same
    // order.
    FConnection.ExecSQL(QStringLiteral(
        "create table typed (i int4, s int2, b int8, f float8, n numeric(12,2), nf numeric, flag boolean, "
        "t varchar(30), c char(3), m text, d date, tm time, ts timestamp, tz timestamptz, bin bytea, id uuid)"));
    TUniQuery insert(&FConnection);
    // ":id::uuid" puts a cast right after a parameter, so the parser must take "id" as the name
    // and leave "::uuid" in the text.
    insert.SetSQL(QStringLiteral("insert into typed values (:i, :s, :b, :f, :n, :nf, :flag, :t, :c, :m, :d, :tm, "
                                 ":ts, :tz, :bin, :id::uuid)"));
    insert.Prepare();
    // 16 distinct names for 16 columns.
    ASSERT_EQ(insert.ParamCount(), 16);
    // A leap day with a 125 ms fraction, so date checks and millisecond handling both show up.
    const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 125));
    // One above the int4 minimum.
    insert.ParamByName(QStringLiteral("i")).SetInteger(-2147483647);
    insert.ParamByName(QStringLiteral("s")).SetInteger(12);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the text only matches
    // if the value travels as a 64-bit integer.
    insert.ParamByName(QStringLiteral("b")).SetLargeInt(9007199254740993LL);
    insert.ParamByName(QStringLiteral("f")).SetFloat(0.1);
    // Ten digits before the point and two after fill numeric(12,2) exactly.
    insert.ParamByName(QStringLiteral("n")).SetDecimal(QStringLiteral("-1234567890.25"));
    // A typed NULL: the column reads back as NULL with empty text.
    insert.ParamByName(QStringLiteral("nf")).SetNull(ftFMTBcd);
    insert.ParamByName(QStringLiteral("flag")).SetBoolean(true);
    insert.ParamByName(QStringLiteral("t")).SetString(QStringLiteral("O'Brien; drop table x"));
    // char(3) pads "ab" to "ab " on the way back.
    insert.ParamByName(QStringLiteral("c")).SetString(QStringLiteral("ab"));
    insert.ParamByName(QStringLiteral("m")).SetMemo(QString(100000, u'ü'));
    insert.ParamByName(QStringLiteral("d")).SetDate(moment.date());
    insert.ParamByName(QStringLiteral("tm")).SetTime(moment.time());
    insert.ParamByName(QStringLiteral("ts")).SetTimeStamp(moment);
    // 23:59:58.125 at +01:00 is 22:59:58.125 UTC, which is the text expected for tz once the
    // session time zone is UTC.
    insert.ParamByName(QStringLiteral("tz")).SetTimeStamp(QDateTime(moment.date(), moment.time(), Qt::OffsetFromUTC, 3600));
    // The explicit length 3 is needed because the literal starts with a zero byte.
    insert.ParamByName(QStringLiteral("bin")).SetBlob(QByteArray("\x00\x01\xFF", 3));
    insert.ParamByName(QStringLiteral("id")).SetString(QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
    EXPECT_EQ(insert.Execute(), 1);

    // Makes the timestamptz text fixed ("+00") whatever the server's default zone is.
    FConnection.ExecSQL(QStringLiteral("set timezone to 'UTC'"));
    TUniQuery select(&FConnection);
    select.SetSQL(QStringLiteral("select * from typed"));
    select.Open();
    ASSERT_FALSE(select.Eof());
    // The numeric columns read back as ftFloat; time text drops the milliseconds while timestamp
    // text keeps them; bytea reads as uppercase hex.
    struct
    {
        const char *Name;
        TFieldType Type;
        const char *Text;
    } expected[] = {
        {"i", ftInteger, "-2147483647"},
        {"s", ftSmallint, "12"},
        {"b", ftLargeint, "9007199254740993"},
        {"f", ftFloat, "0.1"},
        {"n", ftFloat, "-1234567890.25"},
        {"nf", ftFloat, ""},
        {"flag", ftBoolean, "True"},
        {"t", ftString, "O'Brien; drop table x"},
        {"c", ftFixedChar, "ab "},
        {"m", ftMemo, nullptr},
        {"d", ftDate, "2024-02-29"},
        {"tm", ftTime, "23:59:58"},
        {"ts", ftDateTime, "2024-02-29 23:59:58.125"},
        {"tz", ftTimeStampOffset, "2024-02-29 22:59:58.125+00"},
        {"bin", ftBlob, "0001FF"},
        {"id", ftGuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
    };
    // Equal counts keep the index loop aligned with the expected table.
    ASSERT_EQ(select.FieldCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < select.FieldCount(); ++i) {
        const TUniField &field = select.Field(i);
        EXPECT_EQ(field.Name(), QString::fromUtf8(expected[i].Name));
        EXPECT_EQ(field.DataType(), expected[i].Type) << expected[i].Name;
        // A nullptr text skips the comparison (the memo is checked separately).
        if (expected[i].Text) {
            EXPECT_EQ(field.AsString(), QString::fromUtf8(expected[i].Text)) << expected[i].Name;
        }
    }
    // "M" finds column m, so FieldByName ignores case.
    EXPECT_EQ(select.FieldByName(QStringLiteral("M")).AsString(), QString(100000, u'ü'));
    // Size and Precision/Scale come from the declared varchar(30) and numeric(12,2).
    EXPECT_EQ(select.FieldByName(QStringLiteral("t")).Size(), 30);
    EXPECT_EQ(select.FieldByName(QStringLiteral("n")).Info().Precision, 12);
    EXPECT_EQ(select.FieldByName(QStringLiteral("n")).Info().Scale, 2);
    EXPECT_TRUE(select.FieldByName(QStringLiteral("nf")).IsNull());
    EXPECT_EQ(select.FieldByName(QStringLiteral("bin")).AsBytes(), QByteArray("\x00\x01\xFF", 3));
    // QDateTime equality compares instants, so the UTC value read back equals the +01:00 value
    // that was written.
    EXPECT_EQ(select.FieldByName(QStringLiteral("tz")).AsDateTime(),
              QDateTime(moment.date(), moment.time(), Qt::OffsetFromUTC, 3600));
    EXPECT_THROW(select.FieldByName(QStringLiteral("missing")), EUniError);
    // Only one row was inserted, so one Next reaches Eof.
    select.Next();
    EXPECT_TRUE(select.Eof());
}

TEST_F(PostgreSQLProviderTest, NamedParametersAreTranslatedAndNeverPastedIntoTheText)
{
    FConnection.ExecSQL(QStringLiteral("create table names (name text, note text)"));
    TUniQuery insert(&FConnection);
    // The same name twice, a ":" in a literal, a cast after a parameter.
    insert.SetSQL(QStringLiteral("insert into names select :name, ':note is ' || :name::text || ' -- :x'"));
    // The count is known right after SetSQL, without Prepare, and the repeated name counts once.
    EXPECT_EQ(insert.ParamCount(), 1);
    // A value with a quote and semicolons, one that looks like a positional marker, one with
    // non-ASCII and double quotes, and a null QString for SQL NULL.
    const QStringList hostile{QStringLiteral("Robert'); drop table names; --"), QStringLiteral("$1"),
                              QStringLiteral("Zoë \"quoted\" ;"), QString()};
    for (const QString &name : hostile) {
        // Parameter names match regardless of case, so "NAME" reaches ":name".
        if (name.isNull())
            insert.ParamByName(QStringLiteral("NAME")).Clear();
        else
            insert.ParamByName(QStringLiteral("NAME")).SetString(name);
        // Each run inserts one row through "insert ... select".
        insert.Execute();
    }
    TUniQuery select(&FConnection);
    // "name = NULL" is never true, so the second branch lets the null round find its row; ":n"
    // appears twice but is one parameter.
    select.SetSQL(QStringLiteral("select name, note from names where name = :n or (:n::text is null and name is null)"));
    for (const QString &name : hostile) {
        select.ParamByName(QStringLiteral("n")).SetString(name);
        // Clear after SetString turns the parameter back into NULL for the null round.
        if (name.isNull())
            select.ParamByName(QStringLiteral("n")).Clear();
        select.Open();
        ASSERT_FALSE(select.Eof()) << name.toStdString();
        EXPECT_EQ(select.Field(0).AsString(), name);
        // In PostgreSQL, concatenation with NULL gives NULL, so the note is null exactly for the
        // null name.
        EXPECT_EQ(select.Field(1).IsNull(), name.isNull());
        if (!name.isNull()) {
            EXPECT_EQ(select.Field(1).AsString(), QStringLiteral(":note is ") + name + QStringLiteral(" -- :x"));
        }
        // Closed before the next round reopens the query with a new value.
        select.Close();
    }
    EXPECT_THROW(select.ParamByName(QStringLiteral("nope")), EUniError);
}

TEST_F(PostgreSQLProviderTest, TransactionsCommitRollBackAndSurviveAFailedRow)
{
    FConnection.ExecSQL(QStringLiteral("create table rows (id int primary key, v text)"));
    TUniQuery insert(&FConnection);
    insert.SetSQL(QStringLiteral("insert into rows values (:id, :v)"));
    insert.Prepare();
    // The references are kept and reused for every row of the loop below.
    TUniParam &id = insert.ParamByName(QStringLiteral("id"));
    TUniParam &v = insert.ParamByName(QStringLiteral("v"));

    FConnection.StartTransaction();
    EXPECT_TRUE(FConnection.InTransaction());
    // A second StartTransaction while one is open throws.
    EXPECT_THROW(FConnection.StartTransaction(), EUniError);
    // Commits after rows 1000 and 2000 and opens a new transaction each time, so rows 2001..2500
    // are still uncommitted when the duplicate comes.
    for (int i = 1; i <= 2500; ++i) {
        id.SetInteger(i);
        v.SetString(QString::number(i * 7));
        insert.Execute();
        if (i % 1000 == 0) {
            FConnection.Commit();
            FConnection.StartTransaction();
        }
    }
    // A duplicate key fails that row only; the rows before and after stay.
    id.SetInteger(5);
    try {
        insert.Execute();
        FAIL() << "duplicate accepted";
    } catch (const EUniError &e) {
        // 23505 is the SQLSTATE for a unique violation.
        EXPECT_EQ(e.Code(), QStringLiteral("23505"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("duplicate key value"))) << e.what();
    }
    id.SetInteger(2501);
    // This row and 2001..2500 are committed together, so a failed row must not spoil the
    // transaction around it.
    insert.Execute();
    FConnection.Commit();
    EXPECT_FALSE(FConnection.InTransaction());
    // 2500 rows from the loop plus row 2501; the duplicate adds none.
    EXPECT_EQ(Count(QStringLiteral("rows")), 2501);

    FConnection.StartTransaction();
    FConnection.ExecSQL(QStringLiteral("delete from rows"));
    FConnection.Rollback();
    // Rollback undoes the delete, so the count is unchanged.
    EXPECT_EQ(Count(QStringLiteral("rows")), 2501);

    // Outside a transaction every statement commits by itself.
    TUniConnection other;
    Configure(other);
    other.Connect();
    // Rows 2001..2501 are 501 rows; since the other session commits each statement by itself,
    // FConnection sees 2000 right away.
    EXPECT_EQ(other.ExecSQL(QStringLiteral("delete from qm_dataaccess.rows where id > 2000")), 501);
    EXPECT_EQ(Count(QStringLiteral("rows")), 2000);
}

TEST_F(PostgreSQLProviderTest, ScriptsSplitRunAndReportEachStatement)
{
    TUniScript script(&FConnection);
    // The function body and the DO block hold semicolons inside dollar quotes, and the fourth
    // statement fails because its table does not exist.
    script.SetSQL(QStringLiteral(
        "create table s (x int);\n"
        "create function qm_one() returns int as $$ begin return 1; end; $$ language plpgsql;\n"
        "insert into s select qm_one() from generate_series(1, 3);\n"
        "insert into missing values (1); -- fails\n"
        "do $body$ begin insert into s values (2); end $body$;\n"
        "update s set x = x + 1;\n"));
    QStringList errors;
    std::vector<qint64> done;
    // Returning Continue lets the script go on after a failure; only the first line of the server
    // message is kept.
    script.SetOnError([&](const Exception &error, const QString &statement) {
        errors << statement + " => " + error.Message().section(u'\n', 0, 0);
        return TErrorAction::Continue;
    });
    // Called only for statements that succeed, so it gets five counts where RowsAffected has six.
    script.SetAfterStatement([&](const QString &, qint64 rows) { done.push_back(rows); });
    script.Execute();
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "insert into missing values (1) => ERROR:  relation \"missing\" does not exist")});
    // DDL and the DO block count 0, the first insert 3, the failed statement -1, and the update 4
    // (three rows plus the one the DO block added).
    EXPECT_EQ(script.RowsAffected(), (std::vector<qint64>{0, 0, 3, -1, 0, 4}));
    EXPECT_EQ(done, (std::vector<qint64>{0, 0, 3, 0, 4}));
    // 7 is 3 + 4: the -1 of the failed statement is not subtracted.
    EXPECT_EQ(script.TotalRowsAffected(), 7);

    script.SetSQL(QStringLiteral("insert into s values (1); select 1/0; insert into s values (1);"));
    script.SetOnError(nullptr);
    // With no handler the error from "select 1/0" throws out of Execute.
    EXPECT_THROW(script.Execute(), EUniError);
    // Four rows from the first script plus the first insert here, which stays because it committed
    // on its own; the third statement never ran.
    EXPECT_EQ(Count(QStringLiteral("s")), 5);
}

TEST_F(PostgreSQLProviderTest, MetadataListsTablesColumnsAndIndexes)
{
    // The tables, indexes, view and quoted non-ASCII table name the metadata queries below expect.
    TUniScript setUp(&FConnection);
    setUp.SetSQL(QStringLiteral(
        "create table orders (id int primary key, code varchar(10) not null default 'x', "
        "amount numeric(10,2), a int, b int, note text);\n"
        "create unique index orders_code on orders (code);\n"
        "create unique index orders_ab on orders (a, b desc);\n"
        "create index orders_note on orders (note) include (amount);\n"
        "create view order_view as select id from orders;\n"
        "create table \"Ünïcode \"\"q\"\"\" (\"größe\" int);\n"));
    setUp.Execute();

    TUniMetaData metaData(&FConnection);
    // metaData is reused, so each call clears the previous call's restrictions before setting its
    // own; each row becomes the chosen columns joined with "|".
    const auto rows = [&](const QString &kind, const QMap<QString, QString> &restrictions, const QStringList &columns) {
        metaData.SetMetaDataKind(kind);
        metaData.ClearRestrictions();
        for (auto it = restrictions.cbegin(); it != restrictions.cend(); ++it)
            metaData.SetRestriction(it.key(), it.value());
        const TUniMetaRows result = metaData.Open();
        QStringList lines;
        for (int row = 0; row < result.RowCount(); ++row) {
            QStringList values;
            for (const QString &column : columns)
                values << result.Value(row, column);
            lines << values.join(u'|');
        }
        return lines;
    };

    // The current schema (search_path) when none is given.
    EXPECT_EQ(rows(QStringLiteral("Tables"), {}, {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}),
              (QStringList{"qm_dataaccess|order_view|VIEW", "qm_dataaccess|orders|TABLE",
                           "qm_dataaccess|Ünïcode \"q\"|TABLE"}));
    // The type restriction "view" matches rows whose type reads "VIEW".
    EXPECT_EQ(rows(QStringLiteral("Tables"), {{"TABLE_SCHEMA", "qm_dataaccess"}, {"TABLE_TYPE", "view"}},
                   {"TABLE_NAME"}),
              QStringList{"order_view"});
    // The restriction is compared as a plain name, so a name with a quote and an "or" clause
    // matches nothing.
    EXPECT_EQ(rows(QStringLiteral("Tables"), {{"TABLE_NAME", "orders' or '1'='1"}}, {"TABLE_NAME"}), QStringList());
    EXPECT_EQ(rows(QStringLiteral("Columns"), {{"TABLE_NAME", "Ünïcode \"q\""}}, {"COLUMN_NAME", "DATA_TYPE"}),
              QStringList{"größe|integer"});
    // Only varchar has DATA_LENGTH, integer has precision 32 and scale 0, NULLABLE is 0 for the
    // primary key and the "not null" column, and the default comes back as the server's expression
    // text.
    EXPECT_EQ(rows(QStringLiteral("Columns"), {{"TABLE_NAME", "orders"}},
                   {"COLUMN_NAME", "COLUMN_POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
                    "NULLABLE", "DEFAULT_VALUE"}),
              (QStringList{"id|1|integer||32|0|0|", "code|2|character varying(10)|10|||0|'x'::character varying",
                           "amount|3|numeric(10,2)||10|2|1|", "a|4|integer||32|0|1|", "b|5|integer||32|0|1|",
                           "note|6|text||||1|"}));
    // The primary key's own index orders_pkey is listed as well, and orders_note is the only
    // non-unique one.
    EXPECT_EQ(rows(QStringLiteral("Indexes"), {{"TABLE_NAME", "orders"}}, {"INDEX_NAME", "UNIQUE"}),
              (QStringList{"orders_ab|1", "orders_code|1", "orders_note|0", "orders_pkey|1"}));
    // The included column amount is not listed for orders_note, and "b desc" shows as DESC.
    EXPECT_EQ(rows(QStringLiteral("IndexColumns"), {{"TABLE_NAME", "orders"}},
                   {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"}),
              (QStringList{"orders_ab|a|1|ASC", "orders_ab|b|2|DESC", "orders_code|code|1|ASC",
                           "orders_note|note|1|ASC", "orders_pkey|id|1|ASC"}));
    // Adding INDEX_NAME narrows the list to one index, its columns in key order.
    EXPECT_EQ(rows(QStringLiteral("IndexColumns"), {{"TABLE_NAME", "orders"}, {"INDEX_NAME", "orders_ab"}},
                   {"COLUMN_NAME"}),
              (QStringList{"a", "b"}));
}

TEST_F(PostgreSQLProviderTest, PreparedStatementsFollowTheConnectionLifecycle)
{
    FConnection.ExecSQL(QStringLiteral("create table life (x int)"));
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("select x from qm_dataaccess.life where x > :min"));
    query.Prepare();
    query.ParamByName(QStringLiteral("min")).SetInteger(0);
    query.Open();
    EXPECT_TRUE(query.Active());
    EXPECT_TRUE(query.Eof());
    // Disconnecting closes the query and drops its prepared statement, so Open throws until the
    // connection is back.
    FConnection.Disconnect();
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(query.Prepared());
    EXPECT_THROW(query.Open(), EUniError);

    FConnection.Connect();
    query.Open(); // prepares again, for this run only
    EXPECT_TRUE(query.Active());
    // Prepared stays false: the open after reconnecting prepared only for that run.
    EXPECT_FALSE(query.Prepared());
    query.Close();

    // A query whose connection goes away is left without one.
    auto owner = std::make_unique<TUniConnection>();
    TUniQuery orphan(owner.get());
    // Destroying the connection clears the query's pointer to it; opening then throws instead of
    // using the gone connection.
    owner.reset();
    EXPECT_EQ(orphan.Connection(), nullptr);
    orphan.SetSQL(QStringLiteral("select 1"));
    EXPECT_THROW(orphan.Open(), EUniError);
}

} // namespace

namespace {

// With fetch-all off rows come from the server as they are fetched: the
// session is in use until the result ends or the query closes, a query
// closed early leaves the session ready for the next statement, a failure
// after some rows comes with the row that hits it, and in a transaction the
// whole result is read as before (the savepoint rule needs it).
TEST_F(PostgreSQLProviderTest, RowsAreReadAsFetchedWhenFetchAllIsOff)
{
    // 50000 rows; raw holds the id as two bytes, e.g. id 1 gives "0001", the bytes 00 01.
    FConnection.ExecSQL(QStringLiteral("create table many as select g as id, decode(lpad(to_hex(g), 4, '0'), 'hex') "
                                       "as raw from generate_series(1, 50000) g"));
    TUniQuery query(&FConnection);
    query.SetFetchAll(false);
    query.SetSQL(QStringLiteral("select id, raw from many order by id"));
    // Heap use is measured around Open, so only the client memory of the first fetch counts.
    const size_t before = TestSupport::HeapInUse();
    query.Open();
    // The first row is there; the other 49,999 are not held by the client.
    EXPECT_LT(TestSupport::HeapInUse() - before, 1000000u);
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Field(0).AsInteger(), 1);
    EXPECT_EQ(query.Field(1).AsBytes(), QByteArray::fromHex("0001"));
    query.Next();
    EXPECT_EQ(query.Field(0).AsInteger(), 2);
    // Closed after two rows, and Count on the same session still works.
    query.Close();
    EXPECT_EQ(Count(QStringLiteral("many")), 50000);

    // Read to the end: every row once, in order.
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next())
        ASSERT_EQ(query.Field(0).AsInteger(), ++rows);
    EXPECT_EQ(rows, 50000);

    // A query that fails after its first rows fails on the fetch.
    query.SetSQL(QStringLiteral("select 10 / (3 - g) from generate_series(1, 5) g"));
    query.Open();
    EXPECT_EQ(query.Field(0).AsInteger(), 5);
    // The division error comes out of Next, not Open.
    EXPECT_THROW({ while (!query.Eof()) query.Next(); }, EUniError);
    query.Close();
    // The session is usable again after the failed fetch and Close.
    EXPECT_EQ(Count(QStringLiteral("many")), 50000);

    FConnection.StartTransaction();
    query.SetSQL(QStringLiteral("select id from many where id <= 3 order by id"));
    query.Open();
    int inTransaction = 0;
    for (; !query.Eof(); query.Next())
        ++inTransaction;
    EXPECT_EQ(inTransaction, 3);
    // The transaction is committed after the loop, once the query has read all of its three rows.
    FConnection.Commit();
}

// Cancel from another thread stops the statement this session runs, with
// the server's message, and the session goes on.
TEST_F(PostgreSQLProviderTest, CancelStopsTheRunningStatement)
{
    // Written by the worker and read by the main thread, hence atomic.
    std::atomic<bool> started{false};
    QString message;
    // The worker blocks in Open on FConnection; message is written before join and read only after
    // it.
    std::thread worker([&] {
        TUniQuery query(&FConnection);
        query.SetSQL(QStringLiteral("select pg_sleep(60)"));
        started = true;
        try {
            query.Open();
        } catch (const EUniError &error) {
            message = error.Message();
        }
    });
    // A second session does the polling, since FConnection is busy with the sleep.
    TUniConnection watcher;
    Configure(watcher);
    watcher.Connect();
    // Cancel once the server shows the statement running.
    for (int i = 0; i < 500; ++i) {
        TUniQuery running(&watcher);
        running.SetSQL(QStringLiteral("select count(*) from pg_stat_activity where query = 'select pg_sleep(60)' "
                                      "and state = 'active'"));
        running.Open();
        // Waits until the worker has started and the server lists the statement as active, so
        // Cancel does not come before the statement.
        if (started && running.Field(0).AsInteger() > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Called from the main thread while the worker is still blocked in Open.
    FConnection.Cancel();
    worker.join();
    EXPECT_TRUE(message.contains(QStringLiteral("canceling statement due to user request"))) << message.toStdString();
    // ExecSQL returns 0 for SET, and that it runs at all shows the session still works after the
    // cancel.
    EXPECT_EQ(FConnection.ExecSQL(QStringLiteral("set search_path to qm_dataaccess")), 0);
}

} // namespace
