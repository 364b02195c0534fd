/*
 * Tests TOracleWriter against the fake OCI client of FakeOciFixture by reading the log of OCI
 * calls it records. SetScript tells the fake which errors to raise and which character set and
 * tables to describe. Connect opens the connection, and ClearLog drops the calls made so far, so
 * the log shows only the writer's calls. Each test builds the table structure by hand, attaches it
 * and the connection to the writer, and runs BeforeWork, the rows and AfterWork in that order.
 */
#include "DBWriterTestSupport.h"

#include "targetdb/UOracleWriter.h"
#include "targetdb/UTableStruct.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <QRegularExpression>

using OracleWriterTest = FakeOciFixture;

namespace
{

// HR.ORDERS as the Oracle dictionary would describe it.
std::unique_ptr<TTableStruct> OrdersTable(const QString &mode)
{
    // The structure is built by hand rather than filled from the database, so no dictionary
    // queries appear in the logs.
    auto table = std::make_unique<TTableStruct>();
    table->SetDBType(u"Oracle"_s);
    table->SchemaName = u"HR"_s;
    table->TableName = u"ORDERS"_s;
    table->WriteMode = mode;
    table->SetFieldNames({u"ID"_s, u"NAME"_s, u"AMOUNT"_s, u"CREATED"_s});
    table->FieldTypes.SetValue(u"ID"_s, ftInteger);
    table->FieldTypes.SetValue(u"NAME"_s, ftString);
    table->FieldTypes.SetValue(u"AMOUNT"_s, ftFloat);
    table->FieldTypes.SetValue(u"CREATED"_s, ftDateTime);
    table->FieldDBTypes.SetValue(u"ID"_s, u"NUMBER(12)"_s);
    table->FieldDBTypes.SetValue(u"NAME"_s, u"VARCHAR2(30)"_s);
    table->FieldDBTypes.SetValue(u"AMOUNT"_s, u"NUMBER(10,2)"_s);
    table->FieldDBTypes.SetValue(u"CREATED"_s, u"DATE"_s);
    // With a date format, the insert wraps the bind in to_date with this mask, as the expected SQL
    // of the Replace test shows.
    table->DateFormats.SetValue(u"CREATED"_s, u"YYYY-MM-DD HH24:MI:SS"_s);
    return table;
}

// Text binds claim their buffer's capacity, which is Qt's business.
QStringList WithoutTextSizes(QStringList log)
{
    // Drops a trailing size only from text binds: "OCIBindByName :p_NAME_0 dty=1 size=64" becomes
    // "... dty=1", while the number bind keeps "dty=3 size=8".
    log.replaceInStrings(QRegularExpression(u"(dty=1) size=\\d+$"_s), u"\\1"_s);
    return log;
}

} // namespace

TEST_F(OracleWriterTest, ABfileColumnIsRefusedBeforeAnyStatement)
{
    auto connection = Connect();
    auto table = OrdersTable(u"Replace"_s);
    // SCAN is not among the field names; a BFILE entry in FieldDBTypes alone is enough for the
    // refusal.
    table->FieldDBTypes.SetValue(u"SCAN"_s, u"BFILE"_s);
    TOracleWriter writer;
    writer.SetUniConnection(connection.get());
    writer.SetTableStruct(table.get());
    ClearLog();
    ExpectThrowsMessage([&] { writer.BeforeWork(); }, u"BFILE is not supported now."_s);
    EXPECT_TRUE(writer.IsRefused());
    // The log is empty because the refusal comes before the Replace truncate is even prepared.
    EXPECT_EQ(Log(), QStringList()); // not even the truncate of "Replace"
}

TEST_F(OracleWriterTest, ReplaceDeletesWhenTruncateFailsThenRunsOnePreparedInsert)
{
    // The fake answers any TRUNCATE TABLE with ORA-02266, which the expected log shows followed by
    // a delete.
    SetScript(u"when TRUNCATE TABLE\nerror ORA-02266: unique/primary keys in table referenced by enabled foreign keys\n"_s);
    auto connection = Connect();
    auto table = OrdersTable(u"Replace"_s);
    TOracleWriter writer;
    writer.SetUniConnection(connection.get());
    writer.SetTableStruct(table.get());
    ClearLog();
    writer.BeforeWork();
    // Per the expected log: "(12.50)" is sent as '12.50', the 11-digit ID is still bound as dty=3,
    // the quote and "; --" travel as bound text, and "(null)", "N/A" and "" in non-text columns
    // become NULL.
    EXPECT_EQ(WriteRows(writer, {{u"1"_s, u"Ann"_s, u"(12.50)"_s, u"2024-01-05 10:20:30"_s},
                                 {u"12345678901"_s, u"O'Brien; --"_s, u"1e3"_s, u"1900-01-01"_s},
                                 {u"(null)"_s, u"null"_s, u"N/A"_s, u""_s}}),
              QStringList());
    writer.AfterWork();

    // Keeps only the prepare, bind, execute and transaction calls, in order.
    const QStringList log = WithoutTextSizes(Log()).filter(QRegularExpression(u"^OCI(StmtPrepare2|BindByName|StmtExecute|Trans)"_s));
    const QStringList expected{
        u"OCIStmtPrepare2 sql=truncate table \"HR\".\"ORDERS\" language=1 mode=0"_s,
        u"OCIStmtExecute iters=1 mode=32"_s,
        u"OCIStmtPrepare2 sql=delete from \"HR\".\"ORDERS\" language=1 mode=0"_s,
        u"OCIStmtExecute iters=1 mode=32"_s,
        u"OCIStmtPrepare2 sql=insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"AMOUNT\",\"CREATED\") "
        "    values (:p_ID_0,:p_NAME_0,:p_AMOUNT_0,to_date(:p_CREATED_0,'YYYY-MM-DD HH24:MI:SS'))  language=1 mode=0"_s,
        u"OCIBindByName :p_ID_0 dty=3 size=8"_s,
        u"OCIBindByName :p_NAME_0 dty=1"_s,
        u"OCIBindByName :p_AMOUNT_0 dty=1"_s,
        u"OCIBindByName :p_CREATED_0 dty=1"_s,
        u"OCIStmtExecute iters=1 mode=0 :p_ID_0=1 :p_NAME_0='Ann' :p_AMOUNT_0='12.50' "
        ":p_CREATED_0='2024-01-05 10:20:30'"_s,
        // a longer text than the buffer held so far is bound anew
        u"OCIBindByName :p_NAME_0 dty=1"_s,
        u"OCIStmtExecute iters=1 mode=0 :p_ID_0=12345678901 :p_NAME_0='O'Brien; --' :p_AMOUNT_0='1e3' "
        ":p_CREATED_0=NULL"_s,
        // "null" in a text column is a text; the missing-value words of the others are NULL
        u"OCIStmtExecute iters=1 mode=0 :p_ID_0=NULL :p_NAME_0='null' :p_AMOUNT_0=NULL :p_CREATED_0=NULL"_s,
        u"OCITransCommit"_s,
    };
    // On a mismatch the whole unfiltered log is printed.
    EXPECT_EQ(log, expected) << Log().join(u'\n').toStdString();
}

TEST_F(OracleWriterTest, CommitsAfterRowsOneAndTwoThousandAndAtTheEnd)
{
    auto connection = Connect();
    auto table = OrdersTable(u"Append"_s);
    TOracleWriter writer;
    writer.SetUniConnection(connection.get());
    writer.SetTableStruct(table.get());
    ClearLog();
    writer.BeforeWork();
    for (int i = 0; i < 2500; ++i) {
        writer.NewRecord();
        writer.SetValue(0, QString::number(i));
        writer.SetValue(1, u"n"_s);
        writer.SetValue(2, u"1"_s);
        writer.SetValue(3, u""_s);
        writer.Write();
    }
    writer.AfterWork();

    // Holds the execution count at each commit; the expected 1000 and 2000 come during the run and
    // 2500 from AfterWork.
    QList<int> commitsAfter; // executions before each commit
    int executions = 0;
    for (const QString &line : Log()) {
        if (line.startsWith(u"OCIStmtExecute"_s))
            ++executions;
        else if (line == u"OCITransCommit"_s)
            commitsAfter << executions;
    }
    EXPECT_EQ(executions, 2500);
    EXPECT_EQ(commitsAfter, (QList<int>{1000, 2000, 2500}));
    // A single prepare for 2,500 rows shows that the insert is reused for every row.
    EXPECT_EQ(Log().filter(u"OCIStmtPrepare2"_s).size(), 1);
}

// LOB values are bound per execution, as temporary LOBs when long, so a
// statement with a CLOB is prepared once like any other.
TEST_F(OracleWriterTest, AStatementWithAClobIsPreparedOnce)
{
    auto connection = Connect();
    auto table = OrdersTable(u"Append"_s);
    table->SetFieldNames({u"ID"_s, u"NOTE"_s});
    table->FieldTypes.SetValue(u"NOTE"_s, ftOraClob);
    TOracleWriter writer;
    writer.SetUniConnection(connection.get());
    writer.SetTableStruct(table.get());
    ClearLog();
    writer.BeforeWork();
    // Long values of 5,000 and 40,000 characters and a "null" text go into the CLOB column; the
    // expectations below allow one prepare, three executions and exactly one OCILobFreeTemporary.
    EXPECT_EQ(WriteRows(writer, {{u"1"_s, QString(5000, u'x')}, {u"2"_s, u"null"_s}, {u"3"_s, QString(40000, u'y')}}),
              QStringList());
    writer.AfterWork();
    const QStringList log = Log();
    EXPECT_EQ(log.filter(u"OCIStmtPrepare2"_s).size(), 1);
    EXPECT_EQ(log.filter(u"OCIStmtExecute"_s).size(), 3);
    EXPECT_EQ(log.filter(u"OCILobFreeTemporary"_s).size(), 1);
    EXPECT_EQ(log.filter(u"OCITransCommit"_s).size(), 1);
}

// On a database whose character set is not Unicode, the writer's binds of
// NVARCHAR2 and NCLOB columns carry the national form: Greek, CJK and emoji
// come back as they went in; the VARCHAR2 column keeps what its set holds.
TEST_F(OracleWriterTest, NationalColumnsKeepEveryCharacterOnANonUnicodeDatabase)
{
    // The fake reports this non-Unicode character set and describes PEOPLE with these columns.
    SetScript(u"charset WE8ISO8859P1\n"
              "table PEOPLE\n"
              "column ID NUMBER(9)\n"
              "column NAME NVARCHAR2(100)\n"
              "column BIO NCLOB\n"
              "column CITY VARCHAR2(50)\n"_s);
    auto connection = Connect();
    auto table = std::make_unique<TTableStruct>();
    table->SetDBType(u"Oracle"_s);
    table->SchemaName = u"HR"_s;
    table->TableName = u"PEOPLE"_s;
    table->WriteMode = u"Append"_s;
    table->SetFieldNames({u"ID"_s, u"NAME"_s, u"BIO"_s, u"CITY"_s});
    table->FieldTypes.SetValue(u"ID"_s, ftInteger);
    table->FieldTypes.SetValue(u"NAME"_s, ftWideString);
    table->FieldTypes.SetValue(u"BIO"_s, ftOraClob);
    table->FieldTypes.SetValue(u"CITY"_s, ftString);
    table->FieldDBTypes.SetValue(u"ID"_s, u"NUMBER(9)"_s);
    table->FieldDBTypes.SetValue(u"NAME"_s, u"NVARCHAR2(100)"_s);
    table->FieldDBTypes.SetValue(u"BIO"_s, u"NCLOB"_s);
    table->FieldDBTypes.SetValue(u"CITY"_s, u"VARCHAR2(50)"_s);
    TOracleWriter writer;
    writer.SetUniConnection(connection.get());
    writer.SetTableStruct(table.get());
    writer.BeforeWork();
    // Ω is two UTF-8 bytes, so this text is over 6,000 bytes before the CJK and emoji characters
    // at its end.
    const QString bio = QString(3000, u'Ω') + u"中文😀"_s;
    EXPECT_EQ(WriteRows(writer, {{u"1"_s, u"Ωmega 中文 😀"_s, bio, u"Zürich 中"_s}}), QStringList());
    writer.AfterWork();

    TUniQuery query(connection.get());
    query.SetSQL(u"select NAME, BIO, CITY from PEOPLE"_s);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Field(0).AsString(), u"Ωmega 中文 😀"_s);
    // Compared with == so a failure prints only the first 40 characters rather than the whole
    // text.
    EXPECT_TRUE(query.Field(1).AsString() == bio) << query.Field(1).AsString().left(40).toStdString();
    // WE8ISO8859P1 holds ü but not 中, which comes back as '?'.
    EXPECT_EQ(query.Field(2).AsString(), u"Zürich ?"_s); // what WE8ISO8859P1 holds
}
