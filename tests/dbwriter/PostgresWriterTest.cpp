/*
 * Tests for TPostgresWriter against a live PostgreSQL schema qm_dbw, using the PgWriterTest
 * fixture helpers: Exec runs setup SQL, Table and Writer build a table structure and a writer
 * bound to the fixture's connection, and Count, Rows and WriteRows read results back or report
 * errors per row. Every test follows the writer's call order: BeforeWork, then NewRecord, SetValue
 * and Write for each row, then AfterWork. The checks cover commit points, the Replace, Update and
 * Upsert modes, conversion by column type, reporting of failed rows, date masks and time zones,
 * NUL characters, and batched round trips.
 */
#include "DBWriterTestSupport.h"

#include "targetdb/UDBConvertObjectFactory.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDBTableStruct.h"
#include "platform/UExceptions.h"
#include "targetdb/UPostgresWriter.h"
#include "platform/URttiUtil.h"
#include "targetdb/UTargetDBRegistration.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UPostgreSQLUniProvider.h"
#include "engine/URowOutcomes.h"

#include <cstdio>
#include <cstdlib>

// The writers against a real PostgreSQL server: what reaches the table is
// read back through a second connection, which sees committed rows only.

TEST_F(PgWriterTest, AppendCommitsAfterEveryThousandRowsAndAtTheEnd)
{
    // Count and Rows read from this schema, so every table in these tests is created under qm_dbw.
    Exec(u"create table qm_dbw.orders (id integer, name varchar(20))"_s);
    auto table = Table(u"orders"_s);
    auto writer = Writer(*table);
    writer->BeforeWork();

    // Each entry writes rows up to AfterRows and then checks what is visible outside the writer.
    // The 999th row leaves nothing committed. The 1000th commits 1000 rows. At 2500 only 2000 are
    // visible, because the last 500 wait for AfterWork.
    struct {
        int AfterRows;
        qint64 Visible; // from outside the writer's transaction
    } const checks[] = {{999, 0}, {1000, 1000}, {1999, 1000}, {2000, 2000}, {2500, 2000}};
    int written = 0;
    for (const auto &check : checks) {
        // written carries over between checks, so each inner loop only adds rows 999 to 999, 999
        // to 1000, and so on, and ids run from 0 to 2499 without repeats.
        for (; written < check.AfterRows; ++written) {
            writer->NewRecord();
            writer->SetValue(0, QString::number(written));
            writer->SetValue(1, u"n"_s + QString::number(written));
            writer->Write();
        }
        EXPECT_EQ(Count(u"orders"_s), check.Visible) << "after " << written << " rows";
    }
    // Commits the 500 rows left open since the last thousand.
    writer->AfterWork();
    EXPECT_EQ(Count(u"orders"_s), 2500);
    // RowIndex counts every row the writer accepted in this run.
    EXPECT_EQ(writer->RowIndex(), 2500);
    // The minimum id, the maximum id and 2500 distinct names show that each row arrived once and
    // none was dropped or repeated.
    EXPECT_EQ(Rows(u"select min(id), max(id), count(distinct name) from qm_dbw.orders"_s),
              QStringList{u"0|2499|2500"_s});
}

// A row-level delete trigger tells truncate (which fires none) from delete.
TEST_F(PgWriterTest, ReplaceTruncatesAndDeletesWhenTruncateIsRefused)
{
    // The audit table records a row each time the before-delete trigger fires. plain is referenced
    // by no table. parent is referenced by child, which is empty, and PostgreSQL refuses to
    // truncate a table that a foreign key references even when the referencing table holds no
    // rows.
    Exec(uR"(create table qm_dbw.audit (who text);
create function qm_dbw.note_delete() returns trigger language plpgsql as
  $$ begin insert into qm_dbw.audit values (TG_TABLE_NAME); return old; end $$;
create table qm_dbw.plain (id integer primary key, name text);
create table qm_dbw.parent (id integer primary key, name text);
create table qm_dbw.child (pid integer references qm_dbw.parent (id));
create trigger plain_del before delete on qm_dbw.plain for each row execute function qm_dbw.note_delete();
create trigger parent_del before delete on qm_dbw.parent for each row execute function qm_dbw.note_delete();
insert into qm_dbw.plain values (1, 'old'), (2, 'old');
insert into qm_dbw.parent values (1, 'old'), (2, 'old');)"_s);

    // Each table gets one new row in Replace mode. The two old rows must go first, by truncate or
    // by delete.
    for (const QString &name : {u"plain"_s, u"parent"_s}) {
        auto table = Table(name, u"Replace"_s);
        auto writer = Writer(*table);
        writer->BeforeWork();
        // WriteRows returns one message per failed row, so an empty list means every row went in.
        EXPECT_TRUE(WriteRows(*writer, {{u"7"_s, u"new"_s}}).isEmpty());
        writer->AfterWork();
        EXPECT_EQ(Rows(u"select id, name from qm_dbw."_s + name), QStringList{u"7|new"_s}) << name.toStdString();
    }
    // Only the referenced table needed the delete.
    EXPECT_EQ(Rows(u"select who, count(*) from qm_dbw.audit group by who"_s), QStringList{u"parent|2"_s});
}

TEST_F(PgWriterTest, ReplaceRaisesTheDeleteStatementWhenDeletingIsRefusedToo)
{
    // The child row references parent 1, so truncate is refused and a plain delete breaks the
    // foreign key too.
    Exec(uR"(create table qm_dbw.parent (id integer primary key, name text);
create table qm_dbw.child (pid integer references qm_dbw.parent (id));
insert into qm_dbw.parent values (1, 'old');
insert into qm_dbw.child values (1);)"_s);
    auto table = Table(u"parent"_s, u"Replace"_s);
    auto writer = Writer(*table);
    try {
        // In Replace mode the table is cleared inside BeforeWork, so that is where the delete
        // error surfaces.
        writer->BeforeWork();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        // The message starts with the failing statement and a CRLF, then carries the server's own
        // error text.
        EXPECT_TRUE(e.Message().startsWith(u"delete from \"qm_dbw\".\"parent\"\r\n"_s)) << e.what();
        EXPECT_TRUE(e.Message().contains(u"foreign key"_s)) << e.what();
    }
    // Calling AfterWork after a failed BeforeWork must not throw, and it must leave the connection
    // with no open transaction.
    writer->AfterWork(); // nothing to finish
    EXPECT_FALSE(FFactory->GetConnection().InTransaction());
    EXPECT_EQ(Rows(u"select id, name from qm_dbw.parent"_s), QStringList{u"1|old"_s});
}

TEST_F(PgWriterTest, UpdateChangesKeyedRowsAndUpsertAlsoInsertsNewOnes)
{
    Exec(u"create table qm_dbw.people (id integer primary key, name varchar(30), score numeric(6,1));"
         "insert into qm_dbw.people values (1, 'Ann', 1.5), (2, 'Bob', 2.5);"_s);
    {
        // Update keyed on id changes row 2. Row 3 matches nothing and is skipped, and that counts
        // as no error.
        auto table = Table(u"people"_s, u"Update"_s, u"id"_s);
        auto writer = Writer(*table);
        writer->BeforeWork();
        EXPECT_EQ(WriteRows(*writer, {{u"2"_s, u"Robert"_s, u"9.5"_s}, {u"3"_s, u"Cid"_s, u"3"_s}}), QStringList());
        writer->AfterWork();
    }
    // Row 3 was not inserted, and row 1, which got no input, keeps its values.
    EXPECT_EQ(Rows(u"select * from qm_dbw.people order by id"_s), (QStringList{u"1|Ann|1.5"_s, u"2|Robert|9.5"_s}));
    {
        // Upsert updates row 2 and inserts row 4. The input "(4)" is read as 4, and numeric(6,1)
        // shows it as 4.0.
        auto table = Table(u"people"_s, u"Upsert"_s, u"id"_s);
        auto writer = Writer(*table);
        writer->BeforeWork();
        EXPECT_EQ(WriteRows(*writer, {{u"2"_s, u"Bobby"_s, u"7"_s}, {u"4"_s, u"Dee"_s, u"(4)"_s}}), QStringList());
        writer->AfterWork();
    }
    EXPECT_EQ(Rows(u"select * from qm_dbw.people order by id"_s),
              (QStringList{u"1|Ann|1.5"_s, u"2|Bobby|7.0"_s, u"4|Dee|4.0"_s}));
}

// One row per case: the case's column gets the input, every other column
// NULL; the value read back as text, or NULL.
TEST_F(PgWriterTest, ValuesAreConvertedByTheirColumnType)
{
    // Each column has a different type, so every case below goes through the conversion for one
    // type.
    Exec(u"create table qm_dbw.vals (id integer, n integer, big bigint, amount numeric(20,2), real_ float8, "
         "flag boolean, note varchar(100), body text, d date, ts timestamp)"_s);
    struct Case {
        QString Column;
        QString Input;
        QString Stored;
    };
    // Each entry names the target column, the input text and the expected text of the stored
    // value. The word NULL stands for a SQL NULL.
    const QList<Case> cases = {
        // integers: parentheses, blanks, NULL words in any case, beyond 32 bits
        {u"n"_s, u"(12)"_s, u"12"_s},
        {u"n"_s, u" 42 "_s, u"42"_s},
        {u"n"_s, u"N/A"_s, u"NULL"_s},
        {u"n"_s, u"--"_s, u"NULL"_s},
        {u"n"_s, u"null"_s, u"NULL"_s},
        {u"n"_s, u"(null)"_s, u"NULL"_s},
        {u"n"_s, u"NULL"_s, u"NULL"_s},
        {u"n"_s, u"NumberInt(7)"_s, u"7"_s},
        {u"big"_s, u"12345678901"_s, u"12345678901"_s},
        {u"big"_s, u"-9223372036854775808"_s, u"-9223372036854775808"_s},
        // decimals: exact, whatever their size; parentheses read as the text inside
        {u"amount"_s, u"(1,234.50)"_s, u"1234.50"_s},
        {u"amount"_s, u"12345678901234567.89"_s, u"12345678901234567.89"_s},
        {u"amount"_s, u"nan"_s, u"NaN"_s},
        {u"amount"_s, u"NA"_s, u"NULL"_s},
        // doubles: as the double they are
        {u"real_"_s, u"NaN"_s, u"NaN"_s},
        {u"real_"_s, u"-Infinity"_s, u"-Infinity"_s},
        {u"real_"_s, u"5e-324"_s, u"5e-324"_s},
        {u"real_"_s, u"0.30000000000000004"_s, u"0.30000000000000004"_s},
        {u"real_"_s, u"1.5e3"_s, u"1500"_s},
        // booleans
        {u"flag"_s, u"true"_s, u"true"_s},
        {u"flag"_s, u"0"_s, u"false"_s},
        {u"flag"_s, u"Yes"_s, u"true"_s},
        {u"flag"_s, u""_s, u"NULL"_s},
        {u"flag"_s, u"t"_s, u"true"_s},
        {u"flag"_s, u"off"_s, u"false"_s},
        {u"flag"_s, u"null"_s, u"NULL"_s},
        // texts: a text is a text, "null" too; the NULLIF text in any case is NULL
        {u"note"_s, u"null"_s, u"null"_s},
        {u"note"_s, u"(null)"_s, u"(null)"_s},
        {u"note"_s, QString(), u"NULL"_s},
        {u"note"_s, u"Null"_s, u"Null"_s},
        {u"note"_s, u"none"_s, u"NULL"_s},
        {u"note"_s, u"NoNe"_s, u"NULL"_s},
        {u"note"_s, u"nonesuch"_s, u"nonesuch"_s},
        {u"note"_s, u"O'Brien'); drop table qm_dbw.vals; --"_s, u"O'Brien'); drop table qm_dbw.vals; --"_s},
        {u"body"_s, u"a;\r\nb 'q' \\ :p_body_0 $1"_s, u"a;\r\nb 'q' \\ :p_body_0 $1"_s},
        // dates under their masks; the empty dates are NULL
        {u"d"_s, u"2024-01-05"_s, u"2024-01-05"_s},
        {u"d"_s, u"1900-01-01"_s, u"NULL"_s},
        {u"d"_s, u" "_s, u"NULL"_s},
        {u"ts"_s, u"25/01/2024 10:20:30"_s, u"2024-01-25 10:20:30"_s},
    };
    // The NULL text for note is given as "NONE", and the cases "none" and "NoNe" show it matches
    // in any case. Every date column that the cases fill needs a mask.
    auto table = Table(u"vals"_s);
    table->NullTexts.SetValue(u"note"_s, u"NONE"_s);
    table->DateFormats.SetValue(u"d"_s, u"YYYY-MM-DD"_s);
    table->DateFormats.SetValue(u"ts"_s, u"DD/MM/YYYY HH24:MI:SS"_s);
    const QStringList columns = table->FieldNames.Names();
    QList<QStringList> rows;
    for (int i = 0; i < cases.size(); ++i) {
        // Every column starts as a null QString, which the note case with QString() shows is
        // stored as NULL. Column 0 gets the case index, which serves as its id for reading back.
        QStringList row(columns.size(), QString());
        row[0] = QString::number(i);
        // The case's own column is found by name among the table's field names, so the order of
        // cases does not depend on column order.
        row[columns.indexOf(cases[i].Column)] = cases[i].Input;
        rows << row;
    }
    auto writer = Writer(*table);
    writer->BeforeWork();
    EXPECT_EQ(WriteRows(*writer, rows), QStringList());
    writer->AfterWork();

    // Each case is read back as text by its id, and the failure message names the column and the
    // input.
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Rows(u"select %1::text from qm_dbw.vals where id = %2"_s.arg(cases[i].Column).arg(i)),
                  QStringList{cases[i].Stored})
            << cases[i].Column.toStdString() << " <- " << cases[i].Input.toStdString();
}

TEST_F(PgWriterTest, FailedRowsRaiseWithFieldOrStatementAndLaterRowsGoIn)
{
    // id is the primary key, so a repeated id fails on the server. amount and created need
    // conversion before the row is sent.
    Exec(u"create table qm_dbw.orders (id integer primary key, amount numeric(10,2), created date)"_s);
    auto table = Table(u"orders"_s);
    table->DateFormats.SetValue(u"created"_s, u"YYYY-MM-DD"_s);
    auto writer = Writer(*table);
    // Collects error-level log output written during the run, checked below for date details.
    TLogCapture errors(LogLevel::Error);
    writer->BeforeWork();
    // Row 2 fails while amount is converted, before anything is executed. Row 4 reuses id 1 and
    // fails on the server. The rows after each failure must still go in.
    const QStringList messages = WriteRows(*writer, {
                                                        {u"1"_s, u"1.5"_s, u"2024-01-05"_s},
                                                        {u"2"_s, u"12x"_s, u"2024-01-06"_s}, // not a number
                                                        {u"3"_s, u"3"_s, u"2024-01-07"_s},
                                                        {u"1"_s, u"4"_s, u"2024-01-08"_s}, // key taken
                                                        {u"5"_s, u"5"_s, u"2024-01-09"_s},
                                                    });
    writer->AfterWork();

    // One message for each failing row, in input order.
    ASSERT_EQ(messages.size(), 2);
    // A conversion failure names the executor method and the field, followed by the reason.
    EXPECT_EQ(messages[0], u"TOneByOneExecutor.SetValue amount\r\n'12x' is not a valid floating point value"_s);
    // A server failure starts with the insert statement. The date column is bound through to_date
    // with its mask.
    EXPECT_TRUE(messages[1].startsWith(u"insert into \"qm_dbw\".\"orders\" (\"id\",\"amount\",\"created\") \r\n"
                                       "  values (:p_id_0,:p_amount_0,to_date(:p_created_0,'YYYY-MM-DD')) \r\n"_s))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(u"duplicate key"_s)) << messages[1].toStdString();
    // The failed execution leaves its dates in the error log; the row that
    // failed on a value left nothing behind.
    EXPECT_TRUE(errors.Text().contains(u"In TUniDBWriter.Write, All Date: created=>\"2024-01-08\"    \r\n"_s))
        << errors.Text().toStdString();
    // Row 2 failed before execution, so its date never reaches the log.
    EXPECT_FALSE(errors.Text().contains(u"2024-01-06"_s));
    // Only rows 1, 3 and 5 count toward RowIndex. The two failed rows do not.
    EXPECT_EQ(writer->RowIndex(), 3);
    EXPECT_EQ(Rows(u"select id, amount, created from qm_dbw.orders order by id"_s),
              (QStringList{u"1|1.50|2024-01-05"_s, u"3|3.00|2024-01-07"_s, u"5|5.00|2024-01-09"_s}));
}

TEST_F(PgWriterTest, AutoDetectDatesAreSettledFromTheSampleOrReadByTheServer)
{
    Exec(u"create table qm_dbw.events (id integer, at timestamp)"_s);
    // Day-first timestamps such as 25/01 need a detected mask to be read correctly.
    const QList<QStringList> rows = {{u"1"_s, u"25/01/2024 10:20:30"_s}, {u"2"_s, u"26/01/2024 11:00:00"_s}};

    auto sampled = Table(u"events"_s);
    sampled->DateFormats.SetValue(u"at"_s, u"Auto Detect"_s);
    auto writer = Writer(*sampled);
    // With an "Auto Detect" mask the writer asks for a sample before BeforeWork. Once it has read
    // one, it asks no more.
    ASSERT_TRUE(writer->NeedReadSourceSample());
    writer->ReadSourceSample(rows);
    EXPECT_FALSE(writer->NeedReadSourceSample());
    writer->BeforeWork();
    EXPECT_EQ(WriteRows(*writer, rows), QStringList());
    writer->AfterWork();

    // Without a sample the format stays open: the bare parameter goes to
    // the server, which reads ISO dates itself.
    auto unsampled = Table(u"events"_s);
    unsampled->DateFormats.SetValue(u"at"_s, u"Auto Detect"_s);
    // A fresh writer with no sample sends the value unconverted, so only forms the server reads
    // itself, such as ISO, work on this path.
    writer = Writer(*unsampled);
    writer->BeforeWork();
    EXPECT_EQ(WriteRows(*writer, {{u"3"_s, u"2024-01-27 12:00:00"_s}}), QStringList());
    writer->AfterWork();

    EXPECT_EQ(Rows(u"select id, at from qm_dbw.events order by id"_s),
              (QStringList{u"1|2024-01-25 10:20:30"_s, u"2|2024-01-26 11:00:00"_s, u"3|2024-01-27 12:00:00"_s}));
}

TEST_F(PgWriterTest, RefusesToWorkWithoutFields)
{
    // A writer with a connection but no table structure has no field names and refuses to start.
    TPostgresWriter noTable;
    noTable.SetUniConnection(&FFactory->GetConnection());
    ExpectThrowsMessage([&] { noTable.BeforeWork(); }, u"FieldNames is not init."_s);

    Exec(u"create table qm_dbw.orders (id integer)"_s);
    auto table = Table(u"orders"_s);
    // A table structure with an empty field list is refused with the same message.
    table->SetFieldNames({});
    auto writer = Writer(*table);
    ExpectThrowsMessage([&] { writer->BeforeWork(); }, u"FieldNames is not init."_s);
}

TEST_F(PgWriterTest, TheFactoryCreatesThePostgresWriterBoundToTheConnection)
{
    // After registration, a writer class other than the Postgres one is also known by name. The
    // check looks at the Oracle writer.
    RegisterTargetDBClasses();
    EXPECT_TRUE(TRttiUtil::IsRegistered(u"UOracleWriter.TOracleWriter"_s));
    // The factory takes the connection and picks the writer class from it. Here the connection is
    // PostgreSQL, so the class name must be TPostgresWriter.
    TDBConvertObjectFactory factory(&FFactory->GetConnection());
    std::unique_ptr<TDataWriter> writer = factory.NewDBWriter();
    EXPECT_EQ(writer->ClassName(), u"TPostgresWriter"_s);
    auto *uniWriter = dynamic_cast<TUniDBWriter *>(writer.get());
    ASSERT_NE(uniWriter, nullptr);
    // The writer created by the factory uses the factory's own connection rather than a new one.
    EXPECT_EQ(uniWriter->UniConnection(), &FFactory->GetConnection());

    Exec(u"create table qm_dbw.orders (id integer)"_s);
    auto table = Table(u"orders"_s);
    uniWriter->SetTableStruct(table.get());
    // The description quotes schema and table as identifiers.
    EXPECT_EQ(writer->GetDesc(), u"To Table: \"qm_dbw\".\"orders\""_s);
    EXPECT_FALSE(writer->NeedInitBySourceTableStruct());
    EXPECT_FALSE(writer->HasErrorRow());
}

// MongoDB dates are UTC. A role whose own time zone is New York must not
// shift a timestamptz by five hours or move a timestamp out of a
// daylight-saving gap; a timestamptz keeps its time of day; an offset in a
// value is applied.
TEST_F(PgWriterTest, DatesAreWrittenAsUtcWhateverTheRolesTimeZone)
{
    // The do block creates the role only if it is missing, so the setup can run again. The role's
    // timezone setting applies to every session it opens.
    Exec(uR"(do $$ begin
  if not exists (select from pg_roles where rolname = 'qm_newyork') then
    create role qm_newyork login password 'qm-ny';
  end if;
end $$;
alter role qm_newyork set timezone = 'America/New_York';
grant usage, create on schema qm_dbw to qm_newyork;
create table qm_dbw.times (id integer, tstz timestamptz, ts timestamp, d date);
grant all on qm_dbw.times to qm_newyork;)"_s);
    // Reconnecting as qm_newyork makes the writer's session run in New York time.
    TUniConnection &connection = FFactory->GetConnection();
    connection.Disconnect();
    connection.SetUsername(u"qm_newyork"_s);
    connection.SetPassword(u"qm-ny"_s);
    connection.Connect();

    auto table = Table(u"times"_s);
    // The mask holds a literal T and milliseconds (FF3). All three date columns use it.
    const QString mask = u"YYYY-MM-DD\"T\"HH24:MI:SS.FF3"_s;
    for (const QString &field : {u"tstz"_s, u"ts"_s, u"d"_s})
        table->DateFormats.SetValue(field, mask);
    auto writer = Writer(*table);
    writer->BeforeWork();
    // Row 3 carries a +05:00 offset. The time 23:30+05:00 becomes 18:30 UTC in tstz and ts, and
    // the date 2024-03-01T02:00+05:00 becomes 2024-02-28T21:00 UTC, so it is stored as 2024-02-29.
    // Row 4 puts a Z value into ts and dates before 1970 and 1900 into the other columns.
    EXPECT_EQ(WriteRows(*writer,
                        {
                            {u"1"_s, u"2024-02-29T12:34:56.789"_s, u"2024-02-29T12:34:56.789"_s, u"2024-02-29T12:34:56.789"_s},
                            // 02:30 on 10 March 2024 does not exist in New York
                            {u"2"_s, u"2024-03-10T02:30:00.000"_s, u"2024-03-10T02:30:00.000"_s, u"2024-03-10T02:30:00.000"_s},
                            // another ISO 8601 form, with an offset: converted by its own form
                            {u"3"_s, u"2024-02-29T23:30:00+05:00"_s, u"2024-02-29T23:30:00+05:00"_s, u"2024-03-01T02:00:00+05:00"_s},
                            {u"4"_s, u"1960-01-02T03:04:05.006"_s, u"2040-06-01T00:00:00.000Z"_s, u"1899-12-29T00:00:00.000"_s},
                        }),
              QStringList());
    writer->AfterWork();
    EXPECT_EQ(Rows(u"select id, tstz::text, ts::text, d::text from qm_dbw.times order by id"_s),
              (QStringList{
                  u"1|2024-02-29 12:34:56.789+00|2024-02-29 12:34:56.789|2024-02-29"_s,
                  u"2|2024-03-10 02:30:00+00|2024-03-10 02:30:00|2024-03-10"_s,
                  u"3|2024-02-29 18:30:00+00|2024-02-29 18:30:00|2024-02-29"_s,
                  u"4|1960-01-02 03:04:05.006+00|2040-06-01 00:00:00|1899-12-29"_s,
              }));
}

// libpq reads a text parameter up to its first NUL, so "nul\0inside" would be
// stored as "nul" and counted as written. PostgreSQL text cannot hold NUL:
// the row is refused with a clear message, or loses the NUL when the session
// says so.
TEST_F(PgWriterTest, ATextWithANulCharacterIsRefusedOrStripped)
{
    Exec(u"create table qm_dbw.texts (id integer, note text, label varchar(20))"_s);
    // QStringLiteral takes the whole literal, so the string holds ten characters with the NUL as
    // the fourth.
    const QString nul = QStringLiteral("nul\0inside");
    {
        auto table = Table(u"texts"_s);
        auto writer = Writer(*table);
        writer->BeforeWork();
        // Row 1 has a NUL in the text column and row 2 has one in the varchar column. Row 3 is
        // clean.
        const QStringList errors = WriteRows(*writer, {{u"1"_s, nul, u"a"_s}, {u"2"_s, u"b"_s, nul}, {u"3"_s, u"c"_s, u"c"_s}});
        writer->AfterWork();
        // Both rows with a NUL fail, and only the clean row is stored.
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].contains(u"NUL character (U+0000)"_s)) << errors[0].toStdString();
        EXPECT_EQ(Rows(u"select id, note, label from qm_dbw.texts order by id"_s), QStringList{u"3|c|c"_s});
    }
    {
        auto table = Table(u"texts"_s);
        // With StripNulChars set, the NUL is removed from both columns and the row is written.
        table->StripNulChars = true;
        auto writer = Writer(*table);
        writer->BeforeWork();
        EXPECT_EQ(WriteRows(*writer, {{u"4"_s, nul, nul}}), QStringList());
        writer->AfterWork();
        EXPECT_EQ(Rows(u"select id, note, label from qm_dbw.texts where id = 4"_s), QStringList{u"4|nulinside|nulinside"_s});
    }
}

// Rows sent in batches: a thousand rows, their savepoint, the COMMIT and the
// next BEGIN travel in one round trip when every row goes in. Counted from
// libpq's own trace of the session (one ReadyForQuery closes each round
// trip), with the rows and commits checked from outside.
TEST_F(PgWriterTest, BatchesOfAThousandRowsCommitInOneRoundTripEach)
{
    Exec(u"create table qm_dbw.orders (id integer, name varchar(20))"_s);
    auto table = Table(u"orders"_s);
    auto writer = Writer(*table);
    // With held rows sent, Write keeps rows back. WantsFlush says when a batch is ready, and
    // FlushRows sends and commits it.
    writer->SetHeldRowsSent(true);
    writer->BeforeWork();

    // The trace is attached to the provider's libpq handle only after BeforeWork, so setup traffic
    // is not counted.
    auto &provider = dynamic_cast<TPostgreSQLUniProvider &>(FFactory->GetConnection().Provider());
    char *traced = nullptr;
    size_t tracedSize = 0;
    FILE *trace = open_memstream(&traced, &tracedSize);
    ASSERT_NE(trace, nullptr);
    PQtrace(provider.Handle(), trace);
    // Timestamps are left out so each trace line has fixed tab-separated fields.
    PQsetTraceFlags(provider.Handle(), PQTRACE_SUPPRESS_TIMESTAMPS);

    TRowOutcomes outcomes;
    QList<qint64> visible;
    for (int row = 0; row < 3000; ++row) {
        writer->NewRecord();
        writer->SetValue(0, QString::number(row));
        writer->SetValue(1, u"n"_s + QString::number(row));
        writer->Write();
        // In this run the writer asks for a flush every 1000 rows, giving three flushes in 3000
        // rows. Each reports 1000 outcomes, and its rows are visible outside at once.
        if (writer->WantsFlush()) {
            writer->FlushRows(0, outcomes);
            EXPECT_EQ(outcomes.Count(), 1000);
            visible << Count(u"orders"_s);
        }
    }
    // The trace stops before AfterWork, so the final commit is not among the counted round trips.
    PQuntrace(provider.Handle());
    fclose(trace);
    const QByteArray log(traced, qsizetype(tracedSize));
    free(traced);
    writer->AfterWork();

    EXPECT_EQ(visible, (QList<qint64>{1000, 2000, 3000}));
    // Three ReadyForQuery messages mean three round trips, one for each thousand rows with its
    // savepoint, COMMIT and BEGIN.
    EXPECT_EQ(log.count("\tReadyForQuery\t"), 3) << log.left(4000).toStdString();
    EXPECT_EQ(Count(u"orders"_s), 3000);
    // The transaction opened with the last batch is still the writer's own.
    EXPECT_EQ(Rows(u"select count(distinct name) from qm_dbw.orders"_s), QStringList{u"3000"_s});
}
