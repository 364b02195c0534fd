// The Oracle provider through the fake OCI library: the calls it makes and
// how it reads the answers.
#include "FakeOciFixture.h"
#include "QtPrinters.h"

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniMetaData.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

#include <QRegularExpression>

namespace {

// The ALTER SESSION that logon prepares, pinning date, timestamp and numeric formats and a +00:00
// time zone. The logon test expects it word for word, and prepared inserts send dates as text in
// this date format.
const char KSessionSetUp[] =
    "OCIStmtPrepare2 sql=ALTER SESSION SET NLS_DATE_FORMAT='YYYY-MM-DD HH24:MI:SS' "
    "NLS_TIMESTAMP_FORMAT='YYYY-MM-DD HH24:MI:SS.FF' NLS_TIMESTAMP_TZ_FORMAT='YYYY-MM-DD HH24:MI:SS.FF TZH:TZM' "
    "NLS_NUMERIC_CHARACTERS='.,' TIME_ZONE='+00:00' language=1 mode=0";

using OracleProviderTest = FakeOciFixture;

// The script's version line supplies the banner, and ServerVersion is the dotted number taken from
// it: "…Release 21.0.0.0.0 - Production" gives "21.0.0.0.0".
TEST_F(OracleProviderTest, LogonMakesTheDocumentedCallsAndLogoffFreesEverything)
{
    SetScript(QStringLiteral("version Oracle Database 21c Express Edition Release 21.0.0.0.0 - Production\n"));
    TUniConnection connection;
    connection.SetProviderName(QStringLiteral("Oracle"));
    connection.SetServer(QStringLiteral("dbhost:1521:orcl"));
    connection.SetUsername(QStringLiteral("scott"));
    connection.SetPassword(QStringLiteral("tiger"));
    // Direct expands host:port:sid into the descriptor seen in OCIServerAttach, and cmSysDBA shows
    // up as mode=2 on OCISessionBegin.
    connection.SetSpecificOption(QStringLiteral("Direct"), QStringLiteral("True"));
    connection.SetSpecificOption(QStringLiteral("ConnectMode"), QStringLiteral("cmSysDBA"));
    connection.Connect();

    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.ServerVersion(), QStringLiteral("21.0.0.0.0"));
    EXPECT_EQ(connection.ServerVersionFull(),
              QStringLiteral("Oracle Database 21c Express Edition Release 21.0.0.0.0 - Production"));
    // The password is logged only by length, never by value.
    const QStringList expectedLogon{
        QStringLiteral("OCIEnvNlsCreate mode=1 charset=873 ncharset=873"),
        QStringLiteral("OCIHandleAlloc type=2"),
        QStringLiteral("OCIHandleAlloc type=2"),  // the error handle of Cancel (OCIBreak from another thread)
        QStringLiteral("OCIHandleAlloc type=8"),
        QStringLiteral("OCIHandleAlloc type=3"),
        QStringLiteral("OCIHandleAlloc type=9"),
        QStringLiteral("OCIServerAttach "
                       "dblink=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SID=orcl))) "
                       "mode=0"),
        QStringLiteral("OCIAttrSet htype=3 attr=6"),
        QStringLiteral("OCIAttrSet htype=9 attr=22 value=scott"),
        QStringLiteral("OCIAttrSet htype=9 attr=23 value=(5 bytes, not recorded)"),
        QStringLiteral("OCISessionBegin user=scott credentials=1 mode=2"),
        QStringLiteral("OCIAttrSet htype=3 attr=7"),
        QStringLiteral("OCIServerVersion htype=3"),
        QString::fromLatin1(KSessionSetUp),
        QStringLiteral("OCIStmtExecute iters=1 mode=32"),
        QStringLiteral("OCIStmtRelease"),
    };
    // Whole-list equality, so an added, missing or reordered call fails the test.
    EXPECT_EQ(Log(), expectedLogon);

    // Cleared so that only the logoff calls are compared next.
    ClearLog();
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
    // Handles are freed in the reverse order of their allocation, with the type=1 handle last.
    const QStringList expectedLogoff{
        QStringLiteral("OCISessionEnd"),         QStringLiteral("OCIServerDetach"),
        QStringLiteral("OCIHandleFree type=9"),  QStringLiteral("OCIHandleFree type=3"),
        QStringLiteral("OCIHandleFree type=8"),  QStringLiteral("OCIHandleFree type=2"),
        QStringLiteral("OCIHandleFree type=2"),  QStringLiteral("OCIHandleFree type=1 live=0"),
    };
    EXPECT_EQ(Log(), expectedLogoff);
}

// Provider and option names are given in mixed case, so matching must ignore case. An empty or
// False Direct passes the server through as an alias, and an empty ConnectMode behaves like
// cmNormal.
TEST_F(OracleProviderTest, ConnectStringAndModeFollowTheSettings)
{
    struct
    {
        const char *Server;
        int Port;
        const char *Database;
        const char *Direct;
        const char *ConnectMode;
        const char *ExpectedAttach;
        const char *ExpectedSession;
    } cases[] = {
        {"ORCL_ALIAS", 0, "", "", "cmNormal", "OCIServerAttach dblink=ORCL_ALIAS mode=0",
         "OCISessionBegin user=scott credentials=1 mode=0"},
        {"dbhost", 1522, "XE", "True", "cmSysOper",
         "OCIServerAttach dblink=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1522))(CONNECT_DATA=(SID=XE))) "
         "mode=0",
         "OCISessionBegin user=scott credentials=1 mode=4"},
        {"dbhost", 1522, "XE", "False", "", "OCIServerAttach dblink=dbhost mode=0",
         "OCISessionBegin user=scott credentials=1 mode=0"},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh connection and log, so contains() sees only that connection's
        // calls.
        ClearLog();
        TUniConnection connection;
        connection.SetProviderName(QStringLiteral("oracle"));
        connection.SetServer(QString::fromUtf8(c.Server));
        connection.SetPort(c.Port);
        connection.SetDatabase(QString::fromUtf8(c.Database));
        connection.SetUsername(QStringLiteral("scott"));
        connection.SetPassword(QStringLiteral("tiger"));
        connection.SetSpecificOption(QStringLiteral("direct"), QString::fromUtf8(c.Direct));
        connection.SetSpecificOption(QStringLiteral("CONNECTMODE"), QString::fromUtf8(c.ConnectMode));
        connection.Connect();
        const QStringList log = Log();
        // On failure the whole log is printed to show what was attached instead.
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.ExpectedAttach))) << c.Server << "\n" << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.ExpectedSession))) << c.Server;
    }
}

TEST_F(OracleProviderTest, FailedLogonCarriesTheOracleTextAndReleasesTheHandles)
{
    // A logon-error line makes the session begin fail after the server attach has succeeded.
    SetScript(QStringLiteral("logon-error ORA-01017: invalid username/password; logon denied\n"));
    TUniConnection connection;
    connection.SetProviderName(QStringLiteral("Oracle"));
    connection.SetServer(QStringLiteral("ORCL"));
    connection.SetUsername(QStringLiteral("scott"));
    connection.SetPassword(QStringLiteral("wrong-secret"));
    try {
        connection.Connect();
        FAIL() << "connected";
    } catch (const EUniError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        // Code is the error number without the ORA- prefix and leading zeros: "ORA-01017" gives
        // "1017".
        EXPECT_EQ(e.Code(), QStringLiteral("1017"));
    }
    EXPECT_FALSE(connection.Connected());
    const QStringList log = Log();
    // Even on failure the password must not reach the log.
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("wrong-secret")));
    // Cleanup undoes only what succeeded: the server is detached but no session is ended, and the
    // handle frees still finish with type=1.
    EXPECT_FALSE(log.contains(QStringLiteral("OCISessionEnd"))); // no session was begun
    EXPECT_TRUE(log.contains(QStringLiteral("OCIServerDetach")));
    EXPECT_EQ(log.last(), QStringLiteral("OCIHandleFree type=1 live=0"));

    // The same connection object connects again after the failed logon, and this time fails at the
    // attach.
    SetScript(QStringLiteral("attach-error ORA-12541: TNS:no listener\n"));
    // The inner catch checks the message and rethrows, so EXPECT_THROW still asserts the exception
    // type.
    EXPECT_THROW(
        {
            try {
                connection.Connect();
            } catch (const EUniError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("ORA-12541: TNS:no listener"));
                throw;
            }
        },
        EUniError);
}

// The path comes from the ClientLibrary option, or from QUILLMERE_OCI_LIBRARY when the option is
// empty; the message must name that path and explain how to install the client.
TEST_F(OracleProviderTest, MissingLibrarySaysHowToInstallTheInstantClient)
{
    struct
    {
        const char *Option;
        const char *Environment;
        const char *ExpectedPath;
    } cases[] = {
        {"/nonexistent/libclntsh.so.19.1", nullptr, "/nonexistent/libclntsh.so.19.1"},
        {"", "/nowhere/libclntsh.so", "/nowhere/libclntsh.so"},
    };
    for (const auto &c : cases) {
        // Only the second case sets the variable, so the first depends on the option alone.
        if (c.Environment)
            qputenv("QUILLMERE_OCI_LIBRARY", c.Environment);
        TUniConnection connection;
        connection.SetProviderName(QStringLiteral("Oracle"));
        connection.SetServer(QStringLiteral("ORCL"));
        connection.SetSpecificOption(QStringLiteral("ClientLibrary"), QString::fromUtf8(c.Option));
        try {
            connection.Connect();
            ADD_FAILURE() << "connected with " << c.ExpectedPath;
        } catch (const EUniError &e) {
            const QString message = e.Message();
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot load the Oracle client library \"%1\": ")
                                               .arg(QString::fromUtf8(c.ExpectedPath))))
                << e.what();
            EXPECT_TRUE(message.contains(QStringLiteral("Install the Oracle Instant Client"))) << e.what();
            EXPECT_TRUE(message.contains(QStringLiteral("QUILLMERE_OCI_LIBRARY"))) << e.what();
        }
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(OracleProviderTest, CatalogueQueryDescribesFetchesAndReadsEveryColumnType)
{
    // Sixteen columns, one of each type, and two rows: the first holds values, with "\|" for a
    // literal bar, and the second holds only "\N" nulls.
    SetScript(QStringLiteral(
        "when select * from typed\n"
        "column ID NUMBER(9)\n"
        "column BIG NUMBER(18)\n"
        "column AMOUNT NUMBER(10,2)\n"
        "column FREE NUMBER\n"
        "column NAME VARCHAR2(50)\n"
        "column NNAME NVARCHAR2(20)\n"
        "column CODE CHAR(3)\n"
        "column CREATED DATE\n"
        "column STAMP TIMESTAMP\n"
        "column ZONED TIMESTAMP_TZ\n"
        "column NOTES CLOB\n"
        "column PICTURE BLOB\n"
        "column TAG RAW(4)\n"
        "column DEF LONG\n"
        "column RATIO BINARY_DOUBLE\n"
        "column FILE BFILE\n"
        "row 7|123456789012|12.5|.5|Grüße \\| bar|Ωmega|AB |2024-03-01 10:20:30|2024-03-01 10:20:30.123456|"
        "2024-03-01 10:20:30.5 +02:00|long ünïcode text|DEADBEEF|0102|'N'|2.5|x\n"
        "row \\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N\n"));
    // The fixture's connection is already logged on; clearing the log leaves only the query's own
    // calls.
    auto connection = Connect();
    ClearLog();
    TUniQuery query(connection.get());
    query.SetSQL(QStringLiteral("select * from typed"));
    query.Open();

    // NUMBER(9) maps to ftInteger and NUMBER(18) to ftLargeint. Scaled or bare NUMBER and
    // BINARY_DOUBLE map to ftFloat, and ".5" keeps its fetched text. RAW and BLOB read as hex,
    // LONG as ftMemo, and BFILE as an empty ftBlob.
    struct
    {
        const char *Name;
        TFieldType Type;
        const char *Text;
    } expected[] = {
        {"ID", ftInteger, "7"},
        {"BIG", ftLargeint, "123456789012"},
        {"AMOUNT", ftFloat, "12.5"},
        {"FREE", ftFloat, ".5"},
        {"NAME", ftString, "Grüße | bar"},
        {"NNAME", ftWideString, "Ωmega"},
        {"CODE", ftFixedChar, "AB "},
        {"CREATED", ftDateTime, "2024-03-01 10:20:30"},
        {"STAMP", ftTimeStamp, "2024-03-01 10:20:30.123456"},
        {"ZONED", ftTimeStampOffset, "2024-03-01 10:20:30.5 +02:00"},
        {"NOTES", ftOraClob, "long ünïcode text"},
        {"PICTURE", ftOraBlob, "DEADBEEF"},
        {"TAG", ftVarBytes, "0102"},
        {"DEF", ftMemo, "'N'"},
        {"RATIO", ftFloat, "2.5"},
        {"FILE", ftBlob, ""},
    };
    ASSERT_EQ(query.FieldCount(), static_cast<int>(std::size(expected)));
    ASSERT_FALSE(query.Eof());
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TUniField &field = query.Field(i);
        EXPECT_EQ(field.Name(), QString::fromUtf8(expected[i].Name));
        EXPECT_EQ(field.DataType(), expected[i].Type) << expected[i].Name;
        EXPECT_EQ(field.AsString(), QString::fromUtf8(expected[i].Text)) << expected[i].Name;
    }
    // FieldByName ignores case, and Size comes from the declared VARCHAR2(50).
    EXPECT_EQ(query.FieldByName(QStringLiteral("name")).Size(), 50);
    EXPECT_EQ(query.FieldByName(QStringLiteral("picture")).AsBytes(), QByteArray::fromHex("DEADBEEF"));
    // The "+02:00" offset survives as 7200 seconds, which is 2 × 3600.
    EXPECT_EQ(query.FieldByName(QStringLiteral("ZONED")).AsDateTime().offsetFromUtc(), 7200);
    // Null even though the script row holds "x" for it.
    EXPECT_TRUE(query.FieldByName(QStringLiteral("FILE")).IsNull()); // BFILE is described, never read

    // The second row is all nulls, and the Next after it reaches Eof.
    query.Next();
    ASSERT_FALSE(query.Eof());
    for (int i = 0; i < query.FieldCount(); ++i)
        EXPECT_TRUE(query.Field(i).IsNull()) << expected[i].Name;
    query.Next();
    EXPECT_TRUE(query.Eof());
    query.Close();

    const QStringList log = Log();
    // Statement attribute 11 is set to 200, which the comment marks as the prefetch.
    EXPECT_TRUE(log.contains(QStringLiteral("OCIAttrSet htype=4 attr=11 value=200"))); // prefetch
    // The query executes with zero iterations, unlike the DML elsewhere, which runs one.
    EXPECT_TRUE(log.contains(QStringLiteral("OCIStmtExecute iters=0 mode=0")));
    // All 16 columns are described; position 16 is the BFILE.
    EXPECT_TRUE(log.contains(QStringLiteral("OCIParamGet position=16 name=FILE")));
    // VARCHAR2(50) at position 5 is defined with 200 bytes, four times its declared length.
    EXPECT_TRUE(log.contains(QStringLiteral("OCIDefineByPos position=5 dty=1 size=200")));
    // Position 11 (the CLOB) defines an 8-byte locator and position 13 (RAW(4)) defines its 4
    // bytes.
    EXPECT_TRUE(log.contains(QStringLiteral("OCIDefineByPos position=11 dty=112 size=8")));
    EXPECT_TRUE(log.contains(QStringLiteral("OCIDefineByPos position=13 dty=23 size=4")));
    // LOBs are read only for the first row, because the null row triggers no read.
    EXPECT_EQ(log.filter(QStringLiteral("OCILobRead2")).size(), 2); // CLOB and BLOB of the first row
    // Close cancels the open cursor with a zero-row fetch before the statement is released.
    EXPECT_EQ(log.filter(QStringLiteral("OCIStmtFetch2")).last(), QStringLiteral("OCIStmtFetch2 rows=0 (cursor cancelled)"));
    EXPECT_EQ(log.last(), QStringLiteral("OCIStmtRelease"));
    // Three locators are freed: the CLOB, the BLOB and the unread BFILE.
    EXPECT_EQ(log.filter(QStringLiteral("OCIDescriptorFree")).size(), 3); // two LOB locators and the BFILE one
}

// UseUnicode turns VARCHAR2, CHAR and LONG into their wide field types, while CLOB stays ftOraClob
// either way. The script gives no rows, so the query is at Eof at once.
TEST_F(OracleProviderTest, UseUnicodeMakesTextFieldsWide)
{
    SetScript(QStringLiteral("when select * from texts\n"
                             "column NAME VARCHAR2(10)\ncolumn CODE CHAR(2)\ncolumn DEF LONG\ncolumn NOTES CLOB\n"));
    for (const char *useUnicode : {"False", "True"}) {
        const bool wide = QByteArray(useUnicode) == "True";
        TUniConnection connection;
        connection.SetProviderName(QStringLiteral("Oracle"));
        connection.SetServer(QStringLiteral("ORCL"));
        connection.SetSpecificOption(QStringLiteral("UseUnicode"), QString::fromLatin1(useUnicode));
        connection.Connect();
        TUniQuery query(&connection);
        query.SetSQL(QStringLiteral("select * from texts"));
        query.Open();
        EXPECT_EQ(query.Field(0).DataType(), wide ? ftWideString : ftString) << useUnicode;
        EXPECT_EQ(query.Field(1).DataType(), wide ? ftFixedWideChar : ftFixedChar) << useUnicode;
        EXPECT_EQ(query.Field(2).DataType(), wide ? ftWideMemo : ftMemo) << useUnicode;
        EXPECT_EQ(query.Field(3).DataType(), ftOraClob) << useUnicode;
        EXPECT_TRUE(query.Eof());
    }
}

// ParamByName ignores case. Binding happens once at Prepare, and each Execute only sends the
// current values and returns the affected row count.
TEST_F(OracleProviderTest, PreparedInsertBindsOnceAndRunsThreeRowsInOneTransaction)
{
    auto connection = Connect();
    ClearLog();
    TUniQuery query(connection.get());
    query.SetSQL(QStringLiteral("insert into EMP (ID, NAME, SALARY, HIRED) values (:ID, :NAME, :SALARY, :HIRED)"));
    query.Prepare();
    EXPECT_TRUE(query.Prepared());
    TUniParam &id = query.ParamByName(QStringLiteral("id"));
    TUniParam &name = query.ParamByName(QStringLiteral("NAME"));
    TUniParam &salary = query.ParamByName(QStringLiteral("Salary"));
    TUniParam &hired = query.ParamByName(QStringLiteral("HIRED"));
    connection->StartTransaction();
    struct
    {
        int Id;
        const char *Name;
        double Salary;
    } rows[] = {{1, "Ann", 1000.5}, {2, nullptr, 2000}, {3, "Bob", 3000.25}};
    for (const auto &row : rows) {
        id.SetInteger(row.Id);
        if (row.Name)
            name.SetString(QString::fromUtf8(row.Name));
        else
            name.Clear();
        salary.SetFloat(row.Salary);
        // The day is the row's Id, so the rows carry 2024-01-01, 01-02 and 01-03.
        hired.SetDate(QDate(2024, 1, row.Id));
        EXPECT_EQ(query.Execute(), 1);
    }
    connection->Commit();
    EXPECT_FALSE(connection->InTransaction());

    // Text buffers are bound with their whole capacity, which is Qt's business: leave the sizes out.
    QStringList log = Log();
    // Only text binds lose their size, anchored at the line end so the other sizes are still
    // compared.
    log.replaceInStrings(QRegularExpression(QStringLiteral("(dty=1) size=\\d+$")), QStringLiteral("\\1"));
    // There is no bind between the executions, and inside the transaction each one runs with
    // mode=0 and a single OCITransCommit at the end.
    const QStringList expected{
        QStringLiteral("OCIStmtPrepare2 sql=insert into EMP (ID, NAME, SALARY, HIRED) values (:ID, :NAME, :SALARY, "
                       ":HIRED) language=1 mode=0"),
        QStringLiteral("OCIBindByName :ID dty=3 size=8"),
        QStringLiteral("OCIBindByName :NAME dty=1"),
        QStringLiteral("OCIBindByName :SALARY dty=4 size=8"),
        QStringLiteral("OCIBindByName :HIRED dty=1"),
        QStringLiteral("OCIStmtExecute iters=1 mode=0 :ID=1 :NAME='Ann' :SALARY=1000.5 :HIRED='2024-01-01 00:00:00'"),
        QStringLiteral("OCIStmtExecute iters=1 mode=0 :ID=2 :NAME=NULL :SALARY=2000 :HIRED='2024-01-02 00:00:00'"),
        QStringLiteral("OCIStmtExecute iters=1 mode=0 :ID=3 :NAME='Bob' :SALARY=3000.25 :HIRED='2024-01-03 00:00:00'"),
        QStringLiteral("OCITransCommit"),
    };
    EXPECT_EQ(log, expected);

    // Outside a transaction each execution commits by itself.
    ClearLog();
    // Without a transaction the execution runs with mode=32, the same mode the logon set-up
    // statement used; section keeps the first three words.
    EXPECT_EQ(query.Execute(), 1);
    EXPECT_EQ(Log().filter(QStringLiteral("OCIStmtExecute")).value(0).section(u' ', 0, 2),
              QStringLiteral("OCIStmtExecute iters=1 mode=32"));
}

// Values over 32,767 bytes go as temporary LOBs, written per execution and
// freed after it; shorter ones are declared with their own length, and a
// longer text than the declared size binds anew. No LONG binds.
TEST_F(OracleProviderTest, LongValuesTravelAsTemporaryLobsAndTextsBindWithTheirLength)
{
    auto connection = Connect();
    ClearLog();
    TUniQuery query(connection.get());
    query.SetSQL(QStringLiteral("insert into DOCS (BODY, DATA, TITLE) values (:BODY, :DATA, :TITLE)"));
    query.Prepare();
    // 40000 characters is over the 32,767 limit, so BODY goes as a temporary LOB, while the 3-byte
    // BLOB binds directly with size 3.
    query.ParamByName(QStringLiteral("BODY")).SetMemo(QString(40000, u'x'), ftOraClob);
    query.ParamByName(QStringLiteral("DATA")).SetBlob(QByteArray::fromHex("00FF10"), ftOraBlob);
    query.ParamByName(QStringLiteral("TITLE")).SetString(QStringLiteral("a"));
    query.Execute();
    // BODY's LOB is created and written again, which gives the second 40000-byte write, yet no new
    // bind.
    query.Execute(); // same values: nothing to bind again
    query.ParamByName(QStringLiteral("BODY")).SetMemo(QString(50000, u'y'), ftOraClob);
    // 100 'é' bind with size 200, larger than the first size of 1, so TITLE alone binds again.
    query.ParamByName(QStringLiteral("TITLE")).SetString(QString(100, u'é'));
    query.Execute();

    const QStringList log = Log();
    const QStringList binds = log.filter(QStringLiteral("OCIBindByName"));
    EXPECT_EQ(binds, (QStringList{QStringLiteral("OCIBindByName :BODY dty=112 size=8"),
                                  QStringLiteral("OCIBindByName :DATA dty=23 size=3"),
                                  QStringLiteral("OCIBindByName :TITLE dty=1 size=1"),
                                  QStringLiteral("OCIBindByName :TITLE dty=1 size=200")}))
        << binds.join('\n').toStdString();
    // One temporary LOB per execution, each freed after it, three of each in all.
    EXPECT_EQ(log.filter(QStringLiteral("OCILobCreateTemporary csid=0 csfrm=1 type=2")).size(), 3);
    EXPECT_EQ(log.filter(QStringLiteral("OCILobWrite2 bytes=40000 offset=1")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("OCILobWrite2 bytes=50000 offset=1")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("OCILobFreeTemporary")).size(), 3);
    // The short BLOB travels inline, logged in hex.
    EXPECT_TRUE(log.filter(QStringLiteral("OCIStmtExecute")).first().contains(QStringLiteral(":DATA=0x00FF10")));
}

TEST_F(OracleProviderTest, ErrorsCarryTheOracleTextAndTheStatementStaysUsable)
{
    // "error" fails the statement on every run, while "error-at 2" fails only its second
    // execution.
    SetScript(QStringLiteral("when insert into missing\n"
                             "error ORA-00942: table or view does not exist\n"
                             "when insert into keyed\n"
                             "error-at 2 ORA-00001: unique constraint (SCOTT.PK_KEYED) violated\n"));
    auto connection = Connect();
    TUniQuery missing(connection.get());
    missing.SetSQL(QStringLiteral("insert into missing values (1)"));
    try {
        missing.Execute();
        FAIL() << "no error";
    } catch (const EUniError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_EQ(e.Code(), QStringLiteral("942"));
    }
    // An Execute that fails on an unprepared query leaves nothing prepared.
    EXPECT_FALSE(missing.Prepared());

    TUniQuery keyed(connection.get());
    keyed.SetSQL(QStringLiteral("insert into keyed values (:K)"));
    keyed.Prepare();
    int failures = 0;
    for (int k = 1; k <= 3; ++k) {
        keyed.ParamByName(QStringLiteral("K")).SetInteger(k);
        try {
            keyed.Execute();
        } catch (const EUniError &e) {
            ++failures;
            EXPECT_EQ(e.Message(), QStringLiteral("ORA-00001: unique constraint (SCOTT.PK_KEYED) violated"));
        }
    }
    // Only the K=2 execution fails; K=3 still runs on the same statement.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(keyed.Prepared());
    // The failure does not force a second prepare.
    EXPECT_EQ(Log().filter(QStringLiteral("OCIStmtPrepare2 sql=insert into keyed")).size(), 1);
}

TEST_F(OracleProviderTest, MetadataBindsItsRestrictionsInsteadOfPastingThem)
{
    // The table name holds a quote and a semicolon, to show that it reaches the server only as a
    // bound value.
    SetScript(QStringLiteral("when from all_tab_columns\n"
                             "column TABLE_CATALOG VARCHAR2(1)\n"
                             "column TABLE_SCHEMA VARCHAR2(128)\n"
                             "column TABLE_NAME VARCHAR2(128)\n"
                             "column COLUMN_NAME VARCHAR2(128)\n"
                             "column COLUMN_POSITION NUMBER\n"
                             "column DATA_TYPE VARCHAR2(128)\n"
                             "column DATA_LENGTH NUMBER\n"
                             "column DATA_PRECISION NUMBER\n"
                             "column DATA_SCALE NUMBER\n"
                             "column NULLABLE NUMBER\n"
                             "column DEFAULT_VALUE LONG\n"
                             "row \\N|SCOTT|O'Brien; drop table x|ID|1|NUMBER|22|10|0|0|\\N\n"
                             "row \\N|SCOTT|O'Brien; drop table x|NAME|2|VARCHAR2|50|\\N|\\N|1|'none'\n"));
    auto connection = Connect();
    TUniMetaData metaData(connection.get());
    metaData.SetMetaDataKind(QStringLiteral("Columns"));
    // TABLE_CATALOG is accepted, but only schema, table and column names appear among the binds.
    metaData.SetRestriction(QStringLiteral("TABLE_NAME"), QStringLiteral("O'Brien; drop table x"));
    metaData.SetRestriction(QStringLiteral("TABLE_CATALOG"), QStringLiteral("ORCL"));
    ClearLog();
    const TUniMetaRows rows = metaData.Open();

    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Value(0, QStringLiteral("COLUMN_NAME")), QStringLiteral("ID"));
    EXPECT_EQ(rows.Value(1, QStringLiteral("data_type")), QStringLiteral("VARCHAR2"));
    EXPECT_EQ(rows.Value(1, QStringLiteral("DEFAULT_VALUE")), QStringLiteral("'none'"));
    // A "\N" in a LONG column reads as a null QString, while 'none' keeps its quotes.
    EXPECT_TRUE(rows.Value(0, QStringLiteral("DEFAULT_VALUE")).isNull());
    // Asking for a column the rows lack throws rather than returning null.
    EXPECT_THROW(rows.Value(0, QStringLiteral("NO_SUCH")), EUniError);

    const QStringList log = Log();
    const QString prepare = log.filter(QStringLiteral("OCIStmtPrepare2")).value(0);
    EXPECT_FALSE(prepare.contains(QStringLiteral("O'Brien")));
    // An unset schema binds NULL, and nvl then falls back to the session's current schema.
    EXPECT_TRUE(prepare.contains(QStringLiteral("owner = nvl(:TABLE_SCHEMA, sys_context('USERENV', "
                                                "'CURRENT_SCHEMA'))")));
    EXPECT_EQ(log.filter(QStringLiteral("OCIStmtExecute")).value(0),
              QStringLiteral("OCIStmtExecute iters=0 mode=0 :TABLE_SCHEMA=NULL :TABLE_NAME='O'Brien; drop table x' "
                             ":COLUMN_NAME=NULL"));

    // INDEX_NAME stays set when the kind switches to Synonyms, and that Open throws as well.
    metaData.SetRestriction(QStringLiteral("INDEX_NAME"), QStringLiteral("X"));
    EXPECT_THROW(metaData.Open(), EUniError); // Columns takes no INDEX_NAME
    metaData.SetMetaDataKind(QStringLiteral("Synonyms"));
    EXPECT_THROW(metaData.Open(), EUniError);
}

TEST_F(OracleProviderTest, ScriptRunsPlSqlBlocksAndAsksTheErrorHandler)
{
    // The insert fails, and the update reports four affected rows.
    SetScript(QStringLiteral("when insert into bad\n"
                             "error ORA-00942: table or view does not exist\n"
                             "when update emp\n"
                             "rows-affected 4\n"));
    auto connection = Connect();
    TUniScript script(connection.get());
    // The PL/SQL block ends at the "/" line, and the other statements end at their semicolons.
    script.SetSQL(QStringLiteral("create or replace trigger trg before insert on emp for each row\n"
                                 "begin\n  :new.id := 1;\nend;\n/\n"
                                 "insert into bad values (1);\n"
                                 "update emp set x = 1;\n"));
    QStringList errors;
    script.SetOnError([&](const Exception &error, const QString &statement) {
        errors << statement + " => " + error.Message();
        // Continue records the error and moves on to the next statement.
        return TErrorAction::Continue;
    });
    ClearLog();
    script.Execute();
    EXPECT_EQ(errors, QStringList{QStringLiteral("insert into bad values (1) => ORA-00942: table or view does not exist")});
    // Per statement the counts are 1 for the block, -1 for the failed insert and 4 for the update;
    // the total 5 skips the -1.
    EXPECT_EQ(script.RowsAffected(), (std::vector<qint64>{1, -1, 4}));
    EXPECT_EQ(script.TotalRowsAffected(), 5);
    const QStringList prepares = Log().filter(QStringLiteral("OCIStmtPrepare2"));
    ASSERT_EQ(prepares.size(), 3);
    // The block's line breaks are folded to spaces and its final "end;" is kept.
    EXPECT_TRUE(prepares[0].contains(QStringLiteral(":new.id := 1; end; language=1")));
    EXPECT_TRUE(Log().filter(QStringLiteral("OCIBindByName")).isEmpty()); // ":new" is no parameter

    // Fail stops at the failing insert and rethrows, while Abort stops there silently; both leave
    // the counts {1, -1}.
    script.SetOnError([](const Exception &, const QString &) { return TErrorAction::Fail; });
    EXPECT_THROW(script.Execute(), EUniError);
    EXPECT_EQ(script.RowsAffected(), (std::vector<qint64>{1, -1}));
    script.SetOnError([](const Exception &, const QString &) { return TErrorAction::Abort; });
    EXPECT_NO_THROW(script.Execute());
    EXPECT_EQ(script.RowsAffected(), (std::vector<qint64>{1, -1}));
}

// Disconnect deactivates open and prepared queries before ending the session. In order, it cancels
// the open cursor, releases both statements and rolls back the open transaction, and it still ends
// with the type=1 free.
TEST_F(OracleProviderTest, DisconnectReleasesOpenQueriesBeforeTheSession)
{
    SetScript(QStringLiteral("when select n from t\ncolumn N NUMBER(5)\nrow 1\nrow 2\n"));
    auto connection = Connect();
    TUniQuery open(connection.get());
    open.SetSQL(QStringLiteral("select n from t"));
    open.Open();
    TUniQuery prepared(connection.get());
    prepared.SetSQL(QStringLiteral("insert into t values (:n)"));
    prepared.Prepare();
    connection->StartTransaction();
    ClearLog();
    connection->Disconnect();
    EXPECT_FALSE(open.Active());
    EXPECT_FALSE(prepared.Prepared());
    const QStringList log = Log();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(0, 4), (QStringList{QStringLiteral("OCIStmtFetch2 rows=0 (cursor cancelled)"),
                                          QStringLiteral("OCIStmtRelease"), QStringLiteral("OCIStmtRelease"),
                                          QStringLiteral("OCITransRollback")}));
    EXPECT_EQ(log.last(), QStringLiteral("OCIHandleFree type=1 live=0"));
    // After Disconnect the query cannot reopen, because its connection is closed.
    EXPECT_THROW(open.Open(), EUniError); // the connection is closed
}

} // namespace
