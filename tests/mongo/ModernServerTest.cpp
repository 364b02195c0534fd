// The same reading, counting and logon against the test server emulating
// MongoDB 3.0 (legacy opcodes) to 8.0 (OP_MSG only), and servers that lie
// about their wire version.

#include "TestSupport.h"
#include "MongoTestUtil.h"
#include "mongo/UMongoOpen.h"
#include "mongo/mongoAuth.h"
#include "mongo/mongoWire.h"

#include <QFile>
#include <gtest/gtest.h>

using TestSupport::MessageOf;

using namespace MongoTestUtil;

namespace {

// Every parameterised suite in this file runs once per listed version, and the test names become
// v30, v36 and so on.
const char *const Versions[] = {"3.0", "3.6", "4.4", "6.0", "8.0"};
constexpr int Documents = 250;

// When the log cannot be opened this returns empty text, so any check on the log then sees no
// lines at all.
QString ReadLog(const TTestServer &server)
{
    QFile f(server.Log());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Dropping the collection first makes every run start from exactly Documents entries, however
// often the test has seeded it before. Only a command error is swallowed, so a lost connection
// still fails the test.
void Seed(TMongoWire &wire, const QString &collection)
{
    try {
        wire.RunCommand(BuildBSONDocument({"drop", collection}));
    } catch (const EMongoCommandError &) {
        // not there yet (before 7.0 dropping a missing collection fails)
    }
    std::vector<TVariant> docs;
    for (int i = 0; i < Documents; ++i)
        docs.emplace_back(BuildBSONDocument({"i", i, "name", QStringLiteral("doc %1").arg(i), "odd", i % 2 == 1}));
    // All documents go in a single insert command. Each one has i, name "doc i", and odd set when
    // i is odd.
    wire.RunCommand(BuildBSONDocument({"insert", collection, "documents", MakeVarArray(VarKind::Unknown, docs)}));
}

// Reads every document of a query as "i:name" texts.
QStringList ReadAll(TMongoWire &wire, const IBSONDocumentPtr &query, const IBSONDocumentPtr &fields,
                    int32_t batchSize, int32_t skip = 0)
{
    // The batch size is passed as the legacy numberToReturn, so a negative value asks for one
    // batch, just as it would over OP_QUERY.
    TMongoWireQuery cursor(wire);
    cursor.SetNumberToReturn(batchSize);
    cursor.SetNumberToSkip(skip);
    cursor.Query(QStringLiteral("items"), query, 0, fields);
    QStringList out;
    for (IBSONDocumentPtr doc = CreateBSONDocument(); cursor.Next(doc);)
        out << doc->Get_Item(QStringLiteral("i")).ToString() + QLatin1Char(':') +
                   doc->Get_Item(QStringLiteral("name")).ToString();
    return out;
}

class ModernServerVersions : public testing::TestWithParam<const char *>
{
};

TEST_P(ModernServerVersions, ReadCountAndPingGiveTheSameResults)
{
    TTestServer server({QStringLiteral("--version"), QString::fromLatin1(GetParam())});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    const TMongoHandshake h =
        OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(), TMongoCredentials());
    // A plain text comparison puts every listed version except 3.0 at or above 3.6, since each is
    // one digit, a dot and one digit.
    const bool modern = QString::fromLatin1(GetParam()) >= QStringLiteral("3.6");
    EXPECT_EQ(wire.UsesOpMsg(), modern);
    // The handshake reports the full version, so "6.0" comes back as "6.0.0".
    EXPECT_EQ(h.Version, QString::fromLatin1(GetParam()) + QStringLiteral(".0"));
    Seed(wire, QStringLiteral("items"));

    // Batches of 111 over 250 documents: a find (or OP_QUERY) and getMores.
    const QStringList all = ReadAll(wire, IBSONDocumentPtr(), IBSONDocumentPtr(), 111);
    // 250 documents in batches of 111 arrive as 111, 111 and 28, which is one opening query and
    // two getMores.
    ASSERT_EQ(all.size(), Documents);
    EXPECT_EQ(all.front(), QStringLiteral("0:doc 0"));
    EXPECT_EQ(all.back(), QStringLiteral("249:doc 249"));

    // A wrapped query with an order, a projection and a skip.
    const QStringList odd = ReadAll(
        wire, BuildBSONDocument({"$query", "[", "odd", true, "]", "$orderby", "[", "i", -1, "]"}),
        BuildBSONDocument({"i", 1}), 50, 3);
    // Of the 125 odd documents, 3 are skipped, which leaves 122.
    ASSERT_EQ(odd.size(), Documents / 2 - 3);
    EXPECT_EQ(odd.front(), QStringLiteral("243:")); // 249, 247, 245 skipped; name projected away

    // One batch only (negative numberToReturn) leaves no cursor behind.
    EXPECT_EQ(ReadAll(wire, IBSONDocumentPtr(), IBSONDocumentPtr(), -5).size(), 5);

    EXPECT_EQ(wire.Count(QStringLiteral("items")), Documents);
    EXPECT_TRUE(wire.Ping());
    EXPECT_EQ(wire.DatabaseName(), QStringLiteral("shop"));
    EXPECT_EQ(wire.Get(QStringLiteral("items"), BuildBSONDocument({"i", 7}))->Get_Item(QStringLiteral("name")).ToString(),
              QStringLiteral("doc 7"));
    EXPECT_EQ(MessageOf([&] { wire.Get(QStringLiteral("items"), BuildBSONDocument({"i", -1})); }),
              QStringLiteral("MongoWire.Get: no documents returned"));
    EXPECT_EQ(MessageOf([&] { wire.RunCommand(BuildBSONDocument({"frobnicate", 1})); }),
              QStringLiteral("Command \"frobnicate\" failed: no such command: 'frobnicate'"));

    // A cursor left half-read is killed, and the connection goes on.
    {
        // Leaving this block destroys the cursor with 240 documents unread. The Count after it
        // must still receive its own reply and not leftover batch data.
        TMongoWireQuery cursor(wire);
        cursor.SetNumberToReturn(10);
        cursor.Query(QStringLiteral("items"), IBSONDocumentPtr());
        IBSONDocumentPtr doc = CreateBSONDocument();
        ASSERT_TRUE(cursor.Next(doc));
    }
    EXPECT_EQ(wire.Count(QStringLiteral("items")), Documents);
    // The log must show no request that the emulated version refused, whichever protocol the
    // handshake chose.
    EXPECT_FALSE(ReadLog(server).contains(QStringLiteral("Unsupported OP_QUERY")));
    EXPECT_FALSE(ReadLog(server).contains(QStringLiteral("refused OP_QUERY")));
}

TEST_P(ModernServerVersions, CursorNotFoundKeepsItsMessage)
{
    TTestServer server({QStringLiteral("--version"), QString::fromLatin1(GetParam())});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(), TMongoCredentials());
    Seed(wire, QStringLiteral("items"));
    TMongoWireQuery cursor(wire);
    cursor.SetNumberToReturn(100);
    cursor.Query(QStringLiteral("items"), IBSONDocumentPtr());
    // The fail point fires once, on the getMore that follows the first batch of 100, and reports
    // code 43.
    wire.RunCommand(QStringLiteral("admin"),
                    BuildBSONDocument({"configureFailPoint", "failCommand", "mode", "[", "times", 1, "]", "data", "[",
                                       "failCommands", MakeVarArray(VarKind::String, {TVariant("getMore")}),
                                       "errorCode", 43, "]"}));
    IBSONDocumentPtr doc = CreateBSONDocument();
    EXPECT_EQ(MessageOf([&] {
                  while (cursor.Next(doc)) {
                  }
              }),
              QStringLiteral("MongoWire.Query: cursor not found"));
}

TEST_P(ModernServerVersions, CountFallsBackToAggregateWhereCountIsRefused)
{
    TTestServer server({QStringLiteral("--version"), QString::fromLatin1(GetParam())});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(), TMongoCredentials());
    Seed(wire, QStringLiteral("items"));
    // Code 59 on count is the refusal that Count answers by counting through an aggregate, so the
    // result is still 250.
    wire.RunCommand(QStringLiteral("admin"),
                    BuildBSONDocument({"configureFailPoint", "failCommand", "mode", "[", "times", 1, "]", "data", "[",
                                       "failCommands", MakeVarArray(VarKind::String, {TVariant("count")}),
                                       "errorCode", 59, "errmsg", "no such command: 'count'", "]"}));
    EXPECT_EQ(wire.Count(QStringLiteral("items")), Documents);
    // Any other failure is the caller's to see.
    wire.RunCommand(QStringLiteral("admin"),
                    BuildBSONDocument({"configureFailPoint", "failCommand", "mode", "[", "times", 1, "]", "data", "[",
                                       "failCommands", MakeVarArray(VarKind::String, {TVariant("count")}),
                                       "errorCode", 13, "errmsg", "not authorized", "]"}));
    // With code 13 there is no fallback: the count command's own failure reaches the caller.
    EXPECT_EQ(MessageOf([&] { wire.Count(QStringLiteral("items")); }),
              QStringLiteral("Command \"count\" failed: not authorized"));
}

INSTANTIATE_TEST_SUITE_P(Modern, ModernServerVersions, testing::ValuesIn(Versions),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // "3.6" becomes "v36", because gtest test names may not hold a dot.
                             return "v" + QString::fromLatin1(info.param).remove(QLatin1Char('.')).toStdString();
                         });

// ---- logon ----

struct TLogonCase
{
    const char *Version;
    const char *ExpectedMechanism; // as the server logs it
};

class ModernServerLogon : public testing::TestWithParam<TLogonCase>
{
};

// A user kept in "admin" with a non-ASCII password reads another database.
TEST_P(ModernServerLogon, AdminUserReadsAnotherDatabase)
{
    // The non-ASCII password must survive SASLprep and encoding unchanged, since it already is in
    // its prepared form.
    const QString password = QString::fromUtf8("p\u00E4ss w\u00F6rd\u00DF");
    TTestServer server({QStringLiteral("--version"), QString::fromLatin1(GetParam().Version), QStringLiteral("--auth"),
                        QStringLiteral("--user"), QStringLiteral("admin:root:") + password});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                  {QStringLiteral("root"), password, QStringLiteral("admin")});
    Seed(wire, QStringLiteral("items"));
    EXPECT_EQ(ReadAll(wire, IBSONDocumentPtr(), IBSONDocumentPtr(), 100).size(), Documents);
    const QString log = ReadLog(server);
    EXPECT_TRUE(log.contains(QStringLiteral("authenticated root@admin with %1").arg(GetParam().ExpectedMechanism)))
        << log.toStdString();
    // Where SCRAM is expected, MONGODB-CR must not show up anywhere in the log, not even as an
    // attempt that failed.
    if (QString::fromLatin1(GetParam().ExpectedMechanism) != QStringLiteral("MONGODB-CR")) {
        EXPECT_FALSE(log.contains(QStringLiteral("MONGODB-CR"))) << log.toStdString();
    }

    // The wrong password, and the right one in the wrong database.
    TMongoWire other(QStringLiteral("shop"));
    EXPECT_THROW(OpenMongoWire(other, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                               {QStringLiteral("root"), QStringLiteral("nope"), QStringLiteral("admin")}),
                 EMongoAuthenticationFailed);
    // A failed logon leaves the wire disconnected, and the same wire is reused for the next
    // attempt.
    EXPECT_FALSE(other.Connected());
    EXPECT_THROW(OpenMongoWire(other, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                               {QStringLiteral("root"), password, QString()}),
                 EMongoAuthenticationFailed);
}

// 3.0 and 3.6 are expected to log on with MONGODB-CR, and every later version with SCRAM-SHA-256.
INSTANTIATE_TEST_SUITE_P(Modern, ModernServerLogon,
                         testing::Values(TLogonCase{"3.0", "MONGODB-CR"}, TLogonCase{"3.6", "MONGODB-CR"},
                                         TLogonCase{"4.4", "SCRAM-SHA-256"}, TLogonCase{"6.0", "SCRAM-SHA-256"},
                                         TLogonCase{"8.0", "SCRAM-SHA-256"}),
                         [](const testing::TestParamInfo<TLogonCase> &info) {
                             return "v" + QString::fromLatin1(info.param.Version).remove(QLatin1Char('.')).toStdString();
                         });

TEST(ModernServerLogonChoice, ServerWithoutSha256UsesSha1AndNeverMongoCR)
{
    TTestServer server({QStringLiteral("--version"), QStringLiteral("6.0"), QStringLiteral("--auth"),
                        QStringLiteral("--user"), QStringLiteral("shop:clerk:pw"), QStringLiteral("--auth-mechanisms"),
                        QStringLiteral("SCRAM-SHA-1")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    const TMongoHandshake h = OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                                            {QStringLiteral("clerk"), QStringLiteral("pw"), QString()});
    // The handshake lists only SCRAM-SHA-1 for this user, so that is the mechanism that must be
    // used.
    EXPECT_EQ(h.SaslSupportedMechs, QStringList{QStringLiteral("SCRAM-SHA-1")});
    EXPECT_TRUE(ReadLog(server).contains(QStringLiteral("authenticated clerk@shop with SCRAM-SHA-1")));
    // Counting a collection that does not exist gives 0, not an error.
    EXPECT_EQ(wire.Count(QStringLiteral("nothing")), 0);
}

TEST(ModernServerLogonChoice, SaslPrepMakesEquivalentPasswordsEqual)
{
    // The server stores the prepared password; a no-break space typed by the
    // user is the same password as a plain space.
    TTestServer server({QStringLiteral("--version"), QStringLiteral("8.0"), QStringLiteral("--auth"),
                        QStringLiteral("--user"), QStringLiteral("admin:root:a b\u2168")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    // Under SASLprep both passwords become "a bIX": U+00A0 maps to a plain space, and U+2168
    // normalises to "IX".
    OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                  {QStringLiteral("root"), QString::fromUtf8("a\u00A0bIX"), QStringLiteral("admin")});
    EXPECT_TRUE(wire.Ping());
}

// ---- servers that lie about their wire version ----

TEST(ModernServerLies, OldServerClaimingOpMsgIsCaughtAtTheHandshake)
{
    TTestServer server({QStringLiteral("--version"), QStringLiteral("3.0"), QStringLiteral("--advertise-wire-version"),
                        QStringLiteral("17")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    const QString message = MessageOf(
        [&] { OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(), TMongoCredentials()); });
    // Version 3.0 cannot answer OP_MSG, so the false maxWireVersion of 17 has to be caught during
    // the handshake, which then leaves the wire disconnected.
    EXPECT_TRUE(message.startsWith(QStringLiteral("MongoWire: the server claims maxWireVersion 17 but does not answer OP_MSG")))
        << message.toStdString();
    EXPECT_FALSE(wire.Connected());
}

TEST(ModernServerLies, NewServerClaimingLegacyRefusesWithItsOwnMessage)
{
    TTestServer server({QStringLiteral("--version"), QStringLiteral("6.0"), QStringLiteral("--advertise-wire-version"),
                        QStringLiteral("5")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(), TMongoCredentials());
    // Trusting the advertised 5, the client stays on the legacy protocol.
    EXPECT_FALSE(wire.UsesOpMsg());
    TMongoWireQuery cursor(wire);
    const QString message = MessageOf([&] { cursor.Query(QStringLiteral("items"), IBSONDocumentPtr()); });
    EXPECT_TRUE(message.contains(QStringLiteral("Unsupported OP_QUERY"))) << message.toStdString();
    // The server's refusal is an ordinary error, so the connection stays open.
    EXPECT_TRUE(wire.Connected());
}

TEST(ModernServerLies, ImplausibleWireVersionIsRefused)
{
    TTestServer server({QStringLiteral("--version"), QStringLiteral("6.0"), QStringLiteral("--advertise-wire-version"),
                        QStringLiteral("-3")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    TMongoWire wire(QStringLiteral("shop"));
    EXPECT_EQ(MessageOf([&] {
                  OpenMongoWire(wire, QStringLiteral("127.0.0.1"), server.Port(), TMongoTlsSettings(),
                                TMongoCredentials());
              }),
              QStringLiteral("MongoWire: the server's handshake reply holds an implausible maxWireVersion (-3)"));
}

} // namespace
