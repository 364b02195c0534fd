/*
 * Fixture for session-file widget tests. StartServer starts a private MongoDB server seeded from a
 * JSON file, CreateTable prepares the PostgreSQL table, and SessionText builds the session's INI
 * text. LoadSession writes that text to a file, logs both factories on from its sections and loads
 * the session. StartServer must run before SessionText, which reads the server's port.
 */
#include "SessionFixture.h"

#include "app/UConvertSessionObjectFactory.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoObjectFactory.h"
#include "session/UConvertSession.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBObjectFactory.h"

void SessionUiTest::SetUp()
{
    UiTest::SetUp();
    REQUIRE_PEER(E2E::HavePostgres(), "PostgreSQL");
}

void SessionUiTest::TearDown()
{
    // Either factory may be absent; both sides disconnect before the server object is released.
    if (TMongoObjectFactory *mongo = MongoObjectFactory())
        mongo->GetConnection().Disconnect();
    if (TDBObjectFactory *target = DBObjectFactory())
        target->GetLogon().Disconnect();
    FServer.reset();
    UiTest::TearDown();
}

void SessionUiTest::StartServer(int count, const std::function<QString(int)> &document)
{
    std::function<QString(int)> make = document;
    // The default document n is {"n": n, "note": "note n"}; for example, n = 3 gives note "note
    // 3".
    if (!make)
        make = [](int n) { return QStringLiteral(R"({"n": %1, "note": "note %1"})").arg(n); };
    TestSupport::WriteFile(FDir.Path("seed.json"), E2E::NumberedSeed("docs", count, make));
    FServer = std::make_unique<E2E::MongoServer>("6.0", FDir.Path("seed.json"), QStringList(), FDir.Path());
    // An empty port means the server did not start; the assert ends only this helper, leaving
    // FServer set.
    ASSERT_FALSE(FServer->Port.isEmpty()) << "MongoDB test server did not start";
}

void SessionUiTest::CreateTable(const QString &table)
{
    E2E::PgValue("drop table if exists " + table);
    E2E::PgValue("create table " + table + " (n integer, note text)");
}

QString SessionUiTest::SessionText(const QString &table, const QString &extra) const
{
    // Columns 1|2 map n and note in order to DestFields, IncludeMongoID=0 leaves out the document
    // id, and the log file is named after the table inside the temp directory.
    return E2E::SourceSection(FServer->Port) + E2E::PgTargetSection() +
           "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
           "SourceCollection=docs\r\nMapColumns=1\r\nColumns=1|2\r\nSelectedColumnNames=n|note\r\n"
           "IncludeMongoID=0\r\nDestSchema=public\r\nDestTable=" + table +
           "\r\nLoadType=0\r\nDestFields=n;;;|note;;;\r\nErrorsToAllow=0\r\nLogFile=" + FDir.Path(table + ".log") +
           "\r\n" + extra;
}

std::unique_ptr<TConvertSession> SessionUiTest::LoadSession(const QString &name, const QString &text)
{
    const QString file = FDir.Path(name);
    TestSupport::WriteFile(file, text.toUtf8());
    EXPECT_TRUE(MongoObjectFactory()->GetLogon().ConnectFromIni(file, QStringLiteral("SourceDB")));
    // The target type is set before ConnectFromIni reads the TargetDB section.
    DBObjectFactory()->SetDBType(QStringLiteral("Postgres"));
    EXPECT_TRUE(DBObjectFactory()->GetLogon().ConnectFromIni(file, QStringLiteral("TargetDB")));
    return ConvertSessionObjectFactory()->LoadConvertSession(file);
}
