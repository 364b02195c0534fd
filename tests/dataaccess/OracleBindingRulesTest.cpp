// The Oracle provider held to the binding rules Oracle documents, through the
// strict fake client (tools/fakeoci): bind sizes and the place of LONG and
// LOB binds, the character set form of national columns and of LOB reads, and
// the environment's diagnostics. The fake keeps the rows of the tables its
// script declares, so what goes in is read back.
#include "FakeOciFixture.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>

#include "platform/uni/UOciLibrary.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniQuery.h"

namespace {

using OracleBindingRulesTest = FakeOciFixture;

// A row as "v1|v2|...", NULL as \N, bytes in hexadecimal.
QStringList ReadRows(TUniConnection &connection, const QString &sql)
{
    TUniQuery query(&connection);
    query.SetSQL(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const TUniField &field = query.Field(i);
            values << (field.IsNull() ? QStringLiteral("\\N") : field.AsString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

// A CLOB that is not the last column, texts that grow and shrink on one
// prepared statement, and binaries and texts on both sides of 4,000 and
// 32,767 bytes: Oracle refuses a bind declared over 4,000 bytes after a LONG
// or LOB bind (ORA-24816) and a LONG bind into a VARCHAR2 (ORA-01461).
TEST_F(OracleBindingRulesTest, TextsAndBytesOfEveryLengthGoInWhereverTheLobColumnStands)
{
    SetScript(QStringLiteral("table DOCS\n"
                             "column ID NUMBER(9)\n"
                             "column BODY CLOB\n"
                             "column TITLE VARCHAR2(4000)\n"
                             "column DATA BLOB\n"
                             "column NOTE VARCHAR2(100)\n"));
    auto connection = Connect();
    TUniQuery insert(connection.get());
    insert.SetSQL(QStringLiteral("insert into DOCS (ID, BODY, TITLE, DATA, NOTE) values (:ID, :BODY, :TITLE, :DATA, "
                                 ":NOTE)"));
    insert.Prepare();
    struct
    {
        QString Body;
        QString Title;
        QByteArray Data;
        QString Note;
    } rows[] = {
        {QString(5000, u'x'), QString(2000, u'é'), QByteArray::fromHex("00FF10"), QStringLiteral("a")},
        {QString(100, u'b'), QString(1500, u'y'), QByteArray(40000, '\x7f'), QStringLiteral("Grüße")},
        {QString(40000, u'Ω'), QStringLiteral("t"), QByteArray(5000, '\x01'), QString(100, u'n')},
        {QStringLiteral("1"), QString(3999, u'z'), QByteArray(), QStringLiteral("short")},
        {QString(20000, u'中'), QString(1333, u'中'), QByteArray(32767, '\x02'), QStringLiteral("x")},
    };
    QStringList expected;
    int id = 0;
    for (const auto &row : rows) {
        insert.ParamByName(QStringLiteral("ID")).SetInteger(++id);
        insert.ParamByName(QStringLiteral("BODY")).SetMemo(row.Body, ftOraClob);
        insert.ParamByName(QStringLiteral("TITLE")).SetString(row.Title);
        if (row.Data.isEmpty())
            insert.ParamByName(QStringLiteral("DATA")).SetNull(ftOraBlob);
        else
            insert.ParamByName(QStringLiteral("DATA")).SetBlob(row.Data, ftOraBlob);
        insert.ParamByName(QStringLiteral("NOTE")).SetString(row.Note);
        EXPECT_NO_THROW(insert.Execute()) << "row " << id;
        expected << QStringList{QString::number(id), row.Body, row.Title,
                                row.Data.isEmpty() ? QStringLiteral("\\N") : QString::fromLatin1(row.Data.toHex().toUpper()),
                                row.Note}
                        .join(u'|');
    }
    insert.Unprepare();
    const QStringList read = ReadRows(*connection, QStringLiteral("select ID, BODY, TITLE, DATA, NOTE from DOCS"));
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i] == expected[i]) << "row " << i + 1 << ": " << read[i].left(200).toStdString();
}

// On a database whose character set is not Unicode, NVARCHAR2 and NCLOB
// columns still hold every character: read with the national form, and an
// NCLOB read with its own form (a CLOB form on an NCLOB is ORA-24806).
TEST_F(OracleBindingRulesTest, NationalColumnsAreReadWithTheNationalForm)
{
    SetScript(QStringLiteral("charset WE8ISO8859P1\n"
                             "when select * from people\n"
                             "column NAME NVARCHAR2(20)\n"
                             "column CITY VARCHAR2(20)\n"
                             "column BIO NCLOB\n"
                             "column NOTES CLOB\n"
                             "row Ωmega 中文 😀|Zürich|Βίος 中文 😀|Grüße\n"));
    auto connection = Connect();
    EXPECT_EQ(ReadRows(*connection, QStringLiteral("select * from people")),
              QStringList{QStringLiteral("Ωmega 中文 😀|Zürich|Βίος 中文 😀|Grüße")});
}

// Types the provider cannot convert (XMLType and other objects, JSON,
// BOOLEAN, VECTOR) do not fail the query: the other columns are read, and
// these show a marker.
TEST_F(OracleBindingRulesTest, ATableWithAnXmlTypeColumnIsReadWithAMarkerForIt)
{
    SetScript(QStringLiteral("when select * from docs\n"
                             "column ID NUMBER(9)\n"
                             "column DOC XMLTYPE\n"
                             "column NAME VARCHAR2(10)\n"
                             "column META JSON\n"
                             "column FLAG BOOLEAN\n"
                             "column EMBEDDING VECTOR\n"
                             "row 1|<a/>|Ann|{}|TRUE|[1]\n"));
    auto connection = Connect();
    EXPECT_EQ(ReadRows(*connection, QStringLiteral("select * from docs")),
              QStringList{QStringLiteral("1|(object: not supported)|Ann|(JSON: not supported)|(BOOLEAN: not "
                                         "supported)|(VECTOR: not supported)")});
}

// OCIEnvNlsCreate may succeed with information (OCI_SUCCESS_WITH_INFO): the
// logon goes on. When it fails, the message carries Oracle's text.
TEST_F(OracleBindingRulesTest, EnvironmentInformationIsNoFailureAndItsErrorsCarryTheOracleText)
{
    SetScript(QStringLiteral("env-info ORA-24454: client host name is not set\n"));
    std::unique_ptr<TUniConnection> connection;
    EXPECT_NO_THROW(connection = Connect());
    EXPECT_TRUE(connection && connection->Connected());
    connection.reset();

    SetScript(QStringLiteral("env-error ORA-12705: Cannot access NLS data files or invalid environment specified\n"));
    try {
        Connect();
        ADD_FAILURE() << "connected";
    } catch (const EUniError &e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("ORA-12705: Cannot access NLS data files or invalid environment specified")))
            << e.what();
    }
    EXPECT_EQ(Log().last(), QStringLiteral("OCIHandleFree type=1 live=0"));
}

} // namespace

namespace {

// Without a configured library the provider tries libclntsh.so, its
// versioned names and $ORACLE_HOME/lib, as Oracle's drivers do, and names
// every place it tried when none loads.
TEST(OracleClientLibrarySearch, VersionedNamesAndOracleHomeAreTriedAndListed)
{
    const QStringList places = OciLibrary::SearchPaths(QStringLiteral("libclntsh.so"), QStringLiteral("/opt/ora"));
    EXPECT_EQ(places.first(), QStringLiteral("libclntsh.so"));
    EXPECT_TRUE(places.contains(QStringLiteral("libclntsh.so.23.1")));
    EXPECT_TRUE(places.contains(QStringLiteral("libclntsh.so.11.1")));
    EXPECT_TRUE(places.contains(QStringLiteral("/opt/ora/lib/libclntsh.so.19.1")));
    EXPECT_EQ(OciLibrary::SearchPaths(QStringLiteral("/x/libclntsh.so"), QStringLiteral("/opt/ora")),
              QStringList{QStringLiteral("/x/libclntsh.so")}); // a configured path is taken as it is

    TestSupport::TempDir home;
    const QString library = TestSupport::FakeOciLibrary();
    ASSERT_FALSE(library.isEmpty());
    const QByteArray oldHome = qgetenv("ORACLE_HOME");
    qunsetenv("QUILLMERE_OCI_LIBRARY");
    qputenv("ORACLE_HOME", home.Path(QStringLiteral("missing")).toLocal8Bit());
    try {
        OciLibrary::Load(OciLibrary::ResolvePath(QString()));
        ADD_FAILURE() << "a client library was found";
    } catch (const EUniError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Places tried:\n  libclntsh.so: "))) << e.what();
        EXPECT_TRUE(e.Message().contains(home.Path(QStringLiteral("missing/lib/libclntsh.so.12.1")) + u':'))
            << e.what();
    }
    // An Instant Client with only the versioned name, found through ORACLE_HOME.
    QDir().mkpath(home.Path(QStringLiteral("lib")));
    ASSERT_TRUE(QFile::copy(library, home.Path(QStringLiteral("lib/libclntsh.so.19.1"))));
    qputenv("ORACLE_HOME", home.Path().toLocal8Bit());
    EXPECT_EQ(OciLibrary::ClientVersion(OciLibrary::Load(OciLibrary::ResolvePath(QString()))),
              QStringLiteral("23.4.0.24.5"));
    if (oldHome.isNull())
        qunsetenv("ORACLE_HOME");
    else
        qputenv("ORACLE_HOME", oldHome);
}

} // namespace
