#include "E2ESupport.h"
#include "FakeOciFixture.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

// Whole command-line runs into Oracle through the fake OCI library
// (tools/fakeoci): the statements the "server" receives and the values bound
// to them, for a small fixed collection, in every load type, and the SQL
// script the same session writes instead. Every statement must pass the
// Oracle grammar.
using namespace E2E;

namespace {

// Three orders: plain values; a name with a quote and a number written as
// text in exponent form; a document without name whose amount is null.
const char *const kSeed = R"({"shop": {"orders": [
    {"orderNo": 1, "name": "Ann", "amount": 12.5, "created": {"$date": "2024-01-05T10:20:30Z"}, "shipped": "2024-01-06 11:00:00+01:00"},
    {"orderNo": 12345678901, "name": "O'Brien; --", "amount": "1e3", "created": {"$date": "1999-12-31T23:59:59Z"}, "shipped": "2000-01-02 08:30:00-05:00"},
    {"orderNo": 3, "amount": null, "created": {"$date": "2024-02-29T00:00:00Z"}, "shipped": null}
]}})";

// HR.ORDERS as the server describes it.
const char *const kOrdersTable = "when FROM \"HR\".\"ORDERS\" WHERE 1=0\n"
                                 "column ID NUMBER(12)\n"
                                 "column NAME VARCHAR2(30)\n"
                                 "column AMOUNT NUMBER(10,2)\n"
                                 "column CREATED DATE\n"
                                 "column SHIPPED TIMESTAMP_TZ\n";

class OracleSession : public FakeOciFixture
{
protected:
    void SetUp() override
    {
        FakeOciFixture::SetUp();
        if (HasFatalFailure())
            return;
        TestSupport::WriteFile(FDir.Path("seed.json"), kSeed);
        FServer = std::make_unique<MongoServer>("6.0", FDir.Path("seed.json"), QStringList(), FDir.Path());
        ASSERT_FALSE(FServer->Port.isEmpty()) << "MongoDB test server did not start";
    }

    // Runs a collection → table session into HR.ORDERS with the given load
    // type and extra [Convert] keys; returns the run's log.
    QString Run(const QString &script, int loadType, const QString &extra = QString())
    {
        SetScript(script);
        ClearLog();
        return RunSession(FDir, "orders.uld",
                          SourceSection(FServer->Port) +
                              "[TargetDB]\r\nDBType=Oracle\r\nServer=dbhost\r\nPort=1521\r\nDatabase=orcl\r\n"
                              "Username=scott\r\nPassword=tiger\r\n"
                              "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\n"
                              "DestType=Table\r\nSourceCollection=orders\r\nMapColumns=1\r\nColumns=1|2|3|4|5\r\n"
                              "SelectedColumnNames=orderNo|name|amount|created|shipped\r\nIncludeMongoID=0\r\n"
                              "DestSchema=HR\r\nDestTable=ORDERS\r\nLoadType=" +
                              QString::number(loadType) +
                              "\r\nUpdateKey=ID\r\nDestFields=ID;;;|NAME;;;|AMOUNT;;;|CREATED;;auto detect;|SHIPPED;;auto detect;\r\n"
                              "ErrorsToAllow=5\r\n" + extra);
    }

    // The write statements and their binds and executions, without the
    // logon's and the dictionary's calls; text binds without their buffer
    // size, which is Qt's business.
    QStringList WriteCalls() const
    {
        QStringList calls;
        bool writing = false;
        for (QString line : Log()) {
            if (line.startsWith("OCIStmtPrepare2 sql="))
                writing = !QRegularExpression(" where 1=0|ALL_|SYS_CONTEXT|ALTER SESSION",
                                              QRegularExpression::CaseInsensitiveOption)
                               .match(line)
                               .hasMatch();
            if (writing && QRegularExpression("^OCI(StmtPrepare2|BindByName|StmtExecute|TransCommit)").match(line).hasMatch())
                calls << line.replace(QRegularExpression("(dty=1) size=\\d+$"), "\\1");
        }
        return calls;
    }

    std::unique_ptr<MongoServer> FServer;
};

} // namespace

namespace {

const QString kCreated =
    R"(TO_DATE(to_char(TO_TIMESTAMP(:p_CREATED_0,'YYYY-MM-DD"T"HH24:MI:SS.FF3'),'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS'))";
const QString kShipped = "to_timestamp_tz(:p_SHIPPED_0,'YYYY-MM-DD HH24:MI:SSTZH:TZM')";

// The binds and the execution of the three orders, the parameters in the
// order the statement names them: one array execution with batch errors and
// row counts (OCI_BATCH_ERRORS | OCI_RETURN_ROW_COUNT_ARRAY), the values of
// each row after its offset.
QStringList RowCalls(const QStringList &order)
{
    const QMap<QString, QString> bindOf{{"ID", "OCIBindByName :p_ID_0 dty=3 size=8"},
                                        {"NAME", "OCIBindByName :p_NAME_0 dty=1"},
                                        {"AMOUNT", "OCIBindByName :p_AMOUNT_0 dty=1"},
                                        {"CREATED", "OCIBindByName :p_CREATED_0 dty=1"},
                                        {"SHIPPED", "OCIBindByName :p_SHIPPED_0 dty=1"}};
    const QList<QMap<QString, QString>> rows{
        {{"ID", "1"}, {"NAME", "'Ann'"}, {"AMOUNT", "'12.5'"}, {"CREATED", "'2024-01-05T10:20:30.000'"},
         {"SHIPPED", "'2024-01-06 11:00:00+01:00'"}},
        {{"ID", "12345678901"}, {"NAME", "'O'Brien; --'"}, {"AMOUNT", "'1e3'"}, {"CREATED", "'1999-12-31T23:59:59.000'"},
         {"SHIPPED", "'2000-01-02 08:30:00-05:00'"}},
        {{"ID", "3"}, {"NAME", "NULL"}, {"AMOUNT", "NULL"}, {"CREATED", "'2024-02-29T00:00:00.000'"}, {"SHIPPED", "NULL"}}};
    QStringList calls;
    for (const QString &column : order)
        calls << bindOf[column];
    QString execute = "OCIStmtExecute iters=3 mode=1048704";
    for (int r = 0; r < rows.size(); ++r) {
        execute += QStringLiteral(" [%1]").arg(r);
        for (const QString &column : order)
            execute += " :p_" + column + "_0=" + rows[r][column];
    }
    calls << execute;
    return calls << "OCITransCommit";
}

QString Prepare(const QString &sql) { return "OCIStmtPrepare2 sql=" + sql + " language=1 mode=0"; }

const QStringList kInsertOrder{"ID", "NAME", "AMOUNT", "CREATED", "SHIPPED"};
const QString kInsert = R"(insert into "HR"."ORDERS" ("ID","NAME","AMOUNT","CREATED","SHIPPED")     values )"
                        R"((:p_ID_0,:p_NAME_0,:p_AMOUNT_0,)" + kCreated + "," + kShipped + ") ";

struct LoadCase
{
    const char *name;
    int loadType;
    const char *script; // added to the table's description
    QStringList calls;
};

} // namespace

TEST_F(OracleSession, EveryLoadTypeSendsItsStatementsAndBindsEveryValue)
{
    const QString truncateFails =
        "when TRUNCATE TABLE\nerror ORA-02266: unique/primary keys in table referenced by enabled foreign keys\n";
    const LoadCase cases[] = {
        {"Append", 0, "", QStringList{Prepare(kInsert)} + RowCalls(kInsertOrder)},
        {"Replace", 1, "",
         QStringList{Prepare(R"(truncate table "HR"."ORDERS")"), "OCIStmtExecute iters=1 mode=32", Prepare(kInsert)} +
             RowCalls(kInsertOrder)},
        {"Replace, truncate refused", 1, "",
         QStringList{Prepare(R"(truncate table "HR"."ORDERS")"), "OCIStmtExecute iters=1 mode=32",
                     Prepare(R"(delete from "HR"."ORDERS")"), "OCIStmtExecute iters=1 mode=32", Prepare(kInsert)} +
             RowCalls(kInsertOrder)},
        {"Update", 2, "",
         QStringList{Prepare(R"(update "HR"."ORDERS" set "NAME"=:p_NAME_0,"AMOUNT"=:p_AMOUNT_0,"CREATED"=)" + kCreated +
                             R"(,"SHIPPED"=)" + kShipped + R"(  where "ID"=:p_ID_0 )")} +
             RowCalls({"NAME", "AMOUNT", "CREATED", "SHIPPED", "ID"})},
        {"Upsert", 3, "",
         QStringList{Prepare(R"(MERGE INTO "HR"."ORDERS" USING dual ON ("ID"=:p_ID_0)  WHEN MATCHED THEN UPDATE SET )"
                             R"("NAME"=:p_NAME_0,"AMOUNT"=:p_AMOUNT_0,"CREATED"=)" + kCreated + R"(,"SHIPPED"=)" +
                             kShipped + R"(  WHEN NOT MATCHED THEN INSERT ("ID","NAME","AMOUNT","CREATED","SHIPPED"))"
                             R"(  VALUES (:p_ID_0,:p_NAME_0,:p_AMOUNT_0,)" + kCreated + "," + kShipped + ")")} +
             RowCalls(kInsertOrder)},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = QString(kOrdersTable) + (QString(c.name).contains("refused") ? truncateFails : QString());
        const QString log = Run(script, c.loadType);
        EXPECT_TRUE(log.contains("Total Convert Records: 3")) << log.toStdString();
        EXPECT_EQ(WriteCalls(), c.calls) << WriteCalls().join('\n').toStdString();
        TestSupport::ExpectOracleSyntax(TestSupport::FakeOciPreparedSql(Log()));
    }
}

// The same session with a script file named writes every value as a literal
// into the file and nothing into the database.
TEST_F(OracleSession, AScriptFileGetsLiteralsAndTheDatabaseNoRow)
{
    const QString file = FDir.Path("orders.sql");
    const QString log = Run(kOrdersTable, 1, "SaveToSqlFile=" + file + "\r\n");
    EXPECT_TRUE(log.contains("Total Convert Records: 3")) << log.toStdString();
    EXPECT_EQ(WriteCalls(), QStringList());

    const auto created = [](const char *value) {
        return QStringLiteral(R"(TO_DATE(to_char(TO_TIMESTAMP('%1','YYYY-MM-DD"T"HH24:MI:SS.FF3'),'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS'))")
            .arg(QLatin1String(value));
    };
    const auto shipped = [](const char *value) {
        return QStringLiteral("to_timestamp_tz('%1','YYYY-MM-DD HH24:MI:SSTZH:TZM')").arg(QLatin1String(value));
    };
    const QString insert = R"(insert into "HR"."ORDERS" ("ID","NAME","AMOUNT","CREATED","SHIPPED") values ()";
    const QStringList expected{
        R"(delete from "HR"."ORDERS")",
        insert + "1,'Ann',12.5," + created("2024-01-05T10:20:30.000") + "," + shipped("2024-01-06 11:00:00+01:00") + ")",
        insert + "12345678901,'O''Brien; --',1e3," + created("1999-12-31T23:59:59.000") + "," +
            shipped("2000-01-02 08:30:00-05:00") + ")",
        insert + "3,null,null," + created("2024-02-29T00:00:00.000") + ",null)",
    };
    const QStringList statements = TestSupport::SplitSqlScript(QString::fromUtf8(TestSupport::ReadFile(file)));
    QStringList oneLine = statements;
    oneLine.replaceInStrings(QRegularExpression("\\s+"), " ");
    EXPECT_EQ(oneLine, expected) << QString::fromUtf8(TestSupport::ReadFile(file)).toStdString();
    TestSupport::ExpectOracleSyntax(statements);
}

// Collections to tables: the missing table is created from the sampled
// types (columns in the order the documents' fields are discovered), then
// filled.
TEST_F(OracleSession, AMissingTableIsCreatedThenFilled)
{
    // The server knows no table in HR until the run creates ORDERS.
    SetScript("when FROM \"HR\".\"ORDERS\" WHERE 1=0\n"
              "column ORDERNO NUMBER\n"
              "column SHIPPED DATE\n"
              "column CREATED TIMESTAMP\n"
              "column AMOUNT NUMBER\n"
              "column NAME VARCHAR2(255)\n");
    ClearLog();
    const QString log =
        RunSession(FDir, "shop.ula",
                   SourceSection(FServer->Port) +
                       "[TargetDB]\r\nDBType=Oracle\r\nServer=dbhost\r\nPort=1521\r\nDatabase=orcl\r\n"
                       "Username=scott\r\nPassword=tiger\r\n"
                       "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
                       "DestType=TableSet\r\nSelectedItems=orders\r\nCollections=orders\r\n"
                       "TableMaps=-1;orders;To Be Created\r\nDestSchema=HR\r\nLoadType=Append\r\nErrorsToAllow=5\r\n");
    EXPECT_TRUE(log.contains("Total Convert Records: 3")) << log.toStdString();
    const QStringList calls = WriteCalls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.filter("sql=create").join('\n'),
              Prepare(R"(create table "HR"."ORDERS" (  "ORDERNO" number,  "SHIPPED" date,  "CREATED" timestamp,  )"
                      R"("AMOUNT" number,  "NAME" varchar2(255)  ))"));
    // The dates go through the formats detected from the sample; the
    // offsets are read and applied: the DATE column gets the UTC time.
    EXPECT_EQ(calls.filter(QRegularExpression("sql=insert|OCIStmtExecute iters=3")),
              QStringList({Prepare(R"(insert into "HR"."ORDERS" ("ORDERNO","SHIPPED","CREATED","AMOUNT","NAME")     )"
                                   R"(values (:p_ORDERNO_0,TO_DATE(to_char(SYS_EXTRACT_UTC(TO_TIMESTAMP_TZ(:p_SHIPPED_0,)"
                                   R"('YYYY-MM-DD HH24:MI:SSTZH:TZM')),'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS'),)"
                                   R"(to_timestamp(:p_CREATED_0,'YYYY-MM-DD"T"HH24:MI:SS.FF3'),:p_AMOUNT_0,:p_NAME_0) )"),
                           "OCIStmtExecute iters=3 mode=1048704"
                           " [0] :p_ORDERNO_0='1' :p_SHIPPED_0='2024-01-06 11:00:00+01:00' "
                           ":p_CREATED_0='2024-01-05T10:20:30.000' :p_AMOUNT_0='12.5' :p_NAME_0='Ann'"
                           " [1] :p_ORDERNO_0='12345678901' "
                           ":p_SHIPPED_0='2000-01-02 08:30:00-05:00' :p_CREATED_0='1999-12-31T23:59:59.000' "
                           ":p_AMOUNT_0='1e3' :p_NAME_0='O'Brien; --'"
                           " [2] :p_ORDERNO_0='3' :p_SHIPPED_0=NULL "
                           ":p_CREATED_0='2024-02-29T00:00:00.000' :p_AMOUNT_0=NULL :p_NAME_0=NULL"}))
        << calls.join('\n').toStdString();
}

// A command-line logon gives the connect text alone ("oracle_database"); the
// protocol follows from it, so that an alias reaches the client as it is, and
// a host:port:sid or an Easy Connect host:port/service becomes a full
// descriptor, by SID or by service name.
TEST_F(OracleSession, TheCommandLineLogonTakesAnAliasEasyConnectOrHostPortSid)
{
    const struct
    {
        QString database, dblink;
    } cases[] = {
        {"orcl", "orcl"},
        {"dbhost:1521/orclpdb1",
         "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=orclpdb1)))"},
        {"dbhost:1522:orcl", "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1522))(CONNECT_DATA=(SID=orcl)))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        TestSupport::WriteFile(FDir.Path("oci.script"), kOrdersTable);
        TestSupport::WriteFile(FDir.Path("oci.log"), QByteArray());
        const QString log = RunSessionWith(
            FDir, "cmdline.uld",
            "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
            "SourceCollection=orders\r\nMapColumns=1\r\nColumns=1|2|3|4|5\r\n"
            "SelectedColumnNames=orderNo|name|amount|created|shipped\r\nIncludeMongoID=0\r\nDestSchema=HR\r\n"
            "DestTable=ORDERS\r\nLoadType=0\r\nDestFields=ID;;;|NAME;;;|AMOUNT;;;|CREATED;;auto detect;|"
            "SHIPPED;;auto detect;\r\nErrorsToAllow=5\r\n",
            {"host=127.0.0.1", "port=" + FServer->Port, "mongo_database=shop", "oracle_username=scott",
             "oracle_password=tiger", "oracle_database=" + c.database});
        EXPECT_TRUE(Log().filter("OCIServerAttach").join('\n').contains("dblink=" + c.dblink + " "))
            << Log().filter("OCIServerAttach").join('\n').toStdString();
        EXPECT_TRUE(log.contains("Total Convert Records: 3")) << log.toStdString();
    }
}

namespace {

// Numbered notes into HR.NOTES, a table the fake keeps rows of; a note of
// more than ten bytes is refused by the table (ORA-12899).
class OracleBatches : public FakeOciFixture
{
protected:
    QString Run(const QList<int> &refused, int documents, int errorsToAllow)
    {
        QStringList docs;
        for (int n = 1; n <= documents; ++n)
            docs << QStringLiteral(R"({"n": %1, "note": "%2"})")
                        .arg(n)
                        .arg(refused.contains(n) ? QStringLiteral("refused note %1").arg(n) : QString::number(n));
        TestSupport::WriteFile(FDir.Path("notes.json"), ("{\"shop\": {\"notes\": [" + docs.join(",\n") + "]}}").toUtf8());
        server = std::make_unique<MongoServer>("6.0", FDir.Path("notes.json"), QStringList(), FDir.Path());
        EXPECT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
        // A new script text is a new, empty table.
        SetScript(QStringLiteral("# run %1\ntable NOTES\ncolumn N NUMBER(10)\ncolumn NOTE VARCHAR2(10)\n").arg(++FRuns));
        ClearLog();
        return RunSession(FDir, "notes.uld",
                          SourceSection(server->Port) +
                              "[TargetDB]\r\nDBType=Oracle\r\nServer=dbhost\r\nPort=1521\r\nDatabase=orcl\r\n"
                              "Username=scott\r\nPassword=tiger\r\n"
                              "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\n"
                              "DestType=Table\r\nSourceCollection=notes\r\nMapColumns=1\r\nColumns=1|2\r\n"
                              "SelectedColumnNames=n|note\r\nIncludeMongoID=0\r\nDestSchema=HR\r\nDestTable=NOTES\r\n"
                              "LoadType=0\r\nDestFields=N;;;|NOTE;;;\r\nErrorsToAllow=" +
                              QString::number(errorsToAllow) + "\r\n");
    }

    // The numbers in the table, in the order the rows went in.
    QList<int> TableNumbers()
    {
        auto connection = Connect();
        TUniQuery query(connection.get());
        query.SetSQL("select N from NOTES");
        query.Open();
        QList<int> numbers;
        for (; !query.Eof(); query.Next())
            numbers << query.Field(0).AsString().toInt();
        return numbers;
    }

    static QList<int> Range(int first, int last)
    {
        QList<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers << n;
        return numbers;
    }

    std::unique_ptr<MongoServer> server;
    int FRuns = 0;
};

} // namespace

// A row the table refuses fails alone wherever it stands in the array: the
// rows around it are written, and it goes to the bad-row file with its own
// ORA- error; an array of nothing but refused rows writes nothing. A
// thousand rows take one execution.
TEST_F(OracleBatches, RefusedRowsAnywhereInAnArrayFailAloneWithTheirOwnErrors)
{
    struct Case
    {
        const char *name;
        QList<int> refused;
    } cases[] = {
        {"first, middle and last of the first array", {1, 500, 1000}},
        {"every row of an array", Range(1, 1000)},
        {"last row of the run", {1200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = Run(c.refused, 1200, 0);
        QList<int> kept = Range(1, 1200);
        for (int n : c.refused)
            kept.removeOne(n);
        EXPECT_EQ(TableNumbers(), kept) << log.toStdString();
        const QStringList bad = BadFileRows(log);
        ASSERT_EQ(bad.size(), c.refused.size()) << log.toStdString();
        for (int i = 0; i < bad.size(); ++i)
            EXPECT_EQ(bad[i], QStringLiteral("\"%1\",\"refused note %1\"").arg(c.refused[i]));
        EXPECT_TRUE(log.contains(QStringLiteral("Write Data Error, at:  Row %1").arg(c.refused.last())))
            << log.toStdString();
        EXPECT_TRUE(log.contains("ORA-12899: value too large for column \"NOTES\".\"NOTE\"")) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 1200, 0, kept.size());
        // Round trips: the first thousand rows in one execution, whatever
        // failed among them.
        EXPECT_EQ(Log().filter("OCIStmtExecute iters=1000 ").size(), 1) << Log().filter("OCIStmtExecute").join('\n').toStdString();
        server.reset();
    }
}

// The error limit reached in the middle of an array stops at the row where a
// row-by-row write stops: the rows after it, which the array execution had
// written, are taken back.
TEST_F(OracleBatches, TheErrorLimitInsideAnArrayStopsAtTheRowItWouldStopAtAlone)
{
    const QString log = Run({10, 20, 30, 40, 50}, 100, 3);
    QList<int> kept = Range(1, 39);
    for (int n : {10, 20, 30})
        kept.removeOne(n);
    EXPECT_EQ(TableNumbers(), kept) << log.toStdString();
    EXPECT_EQ(BadFileRows(log).size(), 4);
    EXPECT_TRUE(log.contains("Maxinum error count (3) exceeded.")) << log.toStdString();
    EXPECT_TRUE(log.contains("36 records    Elapsed: ")) << log.toStdString();
    ExpectEveryRowAccountedFor(log, 100, 60, 36);
    EXPECT_EQ(Log().filter("OCITransRollback").size(), 1) << Log().join('\n').toStdString();
}
