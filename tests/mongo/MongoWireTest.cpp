// The wire protocol against the MongoDB test server (tools/mongoserver), and
// against scripted byte streams for replies no sane server sends.

#include "TestSupport.h"
#include "MongoTestUtil.h"
#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

#include <QtEndian>
#include <gtest/gtest.h>

using TestSupport::MessageOf;

using namespace MongoTestUtil;

namespace {

// ---- helpers ----

void Seed(TMongoWire &wire, const QString &collection, int count)
{
    // The collection is dropped first so each test starts from exactly `count` documents, whatever
    // an earlier run or test left behind.
    try {
        wire.RunCommand(BuildBSONDocument({"drop", collection}));
    } catch (const EMongoCommandError &) {
        // not there yet
    }
    // With a count of 0 the collection stays absent after the drop, which GetOnAnEmptyResultRaises
    // relies on to get an empty result.
    if (count == 0)
        return;
    std::vector<TVariant> docs;
    for (int i = 0; i < count; ++i)
        docs.emplace_back(BuildBSONDocument({"i", i, "name", QStringLiteral("doc %1").arg(i), "sub", "[", "k", i, "]"}));
    // All documents go to the server in one insert command, as a single variant array of unknown
    // element kind.
    wire.RunCommand(BuildBSONDocument({"insert", collection, "documents", MakeVarArray(VarKind::Unknown, docs)}));
}

// Opens a second connection to the admin database, so the test's own wire keeps its database, and
// arms failCommand with mode {times: times}, limiting the fault to that many matching commands.
void SetFailPoint(uint16_t port, const IBSONDocumentPtr &data, int times = 1)
{
    TMongoWire admin(QStringLiteral("admin"));
    admin.Open(QStringLiteral("127.0.0.1"), port);
    admin.RunCommand(BuildBSONDocument({"configureFailPoint", "failCommand", "mode", "[", "times", times, "]",
                                        "data", TVariant(data)}));
}

// Wraps C strings as a string-kind variant array, the form the failCommands field is given in.
TVariant Strings(std::initializer_list<const char *> texts)
{
    std::vector<TVariant> items;
    for (const char *t : texts)
        items.emplace_back(t);
    return MakeVarArray(VarKind::String, items);
}

// ---- against the server ----

// Talks to the shared legacy server of the test run, or starts one.
class MongoWireServer : public testing::Test
{
protected:
    // A private server starts only when QM_MONGO_PORT names no shared one; otherwise FServer stays
    // null.
    static void SetUpTestSuite()
    {
        if (!SharedServerPort())
            FServer = new TTestServer({});
    }
    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
    }
    // The shared port wins; without it the suite's own server is used, and 0 means neither is
    // there, which SetUp turns into a skip.
    static uint16_t Port() { return SharedServerPort() ? SharedServerPort() : FServer ? FServer->Port() : 0; }

    void SetUp() override
    {
        if (!Port())
            GTEST_SKIP() << "MongoDB test server unavailable";
        // Each test gets a fresh connection to the database "wiretest", opened before the test
        // body runs.
        FWire = std::make_unique<TMongoWire>(QStringLiteral("wiretest"));
        FWire->Open(QStringLiteral("127.0.0.1"), Port());
    }

    static TTestServer *FServer;
    std::unique_ptr<TMongoWire> FWire;
};
TTestServer *MongoWireServer::FServer = nullptr;

// 250 documents at 111 per batch arrive as 111, 111 and 28, so the loop crosses two batch
// boundaries and must still see i run 0 to 249 without gaps.
TEST_F(MongoWireServer, BatchesOf111DeliverAll250Documents)
{
    Seed(*FWire, QStringLiteral("batch250"), 250);
    EXPECT_EQ(FWire->Count(QStringLiteral("batch250")), 250);

    TMongoWireQuery cursor(*FWire);
    cursor.SetNumberToReturn(111);
    cursor.Query(QStringLiteral("batch250"), BuildBSONDocument({}));
    // Next fills the document it is given instead of returning a new one, so one object serves the
    // whole loop and a value kept across iterations sees it overwritten.
    const IBSONDocumentPtr doc = CreateBSONDocument();
    int n = 0;
    IInterface *firstSub = nullptr;
    while (cursor.Next(doc)) {
        ASSERT_EQ(doc->Get_Item("i").ToInt32(), n);
        const TVariant sub = doc->Get_Item("sub");
        if (!firstSub)
            firstSub = sub.AsInterface();
        EXPECT_EQ(sub.AsInterface(), firstSub) << "the embedded document is refilled in place";
        EXPECT_EQ(AsBSONDocument(sub)->Get_Item("k").ToInt32(), n);
        ++n;
    }
    EXPECT_EQ(n, 250);
    // NumberToSkip grows by each document delivered, so after all batches it equals the total of
    // 250.
    EXPECT_EQ(cursor.NumberToSkip(), 250);
    EXPECT_FALSE(cursor.Next(doc)) << "an exhausted cursor stays exhausted";
}

// The filter keeps i >= 15 and the projection keeps only i while dropping _id, so each described
// document has a single field.
TEST_F(MongoWireServer, QueryWithFilterAndProjection)
{
    Seed(*FWire, QStringLiteral("filtered"), 20);
    TMongoWireQuery cursor(*FWire);
    cursor.Query(QStringLiteral("filtered"), BuildBSONDocument({"i", "[", "$gte", 15, "]"}), 0,
                 BuildBSONDocument({"i", 1, "_id", 0}));
    const IBSONDocumentPtr doc = CreateBSONDocument();
    QStringList seen;
    while (cursor.Next(doc))
        seen << Describe(doc);
    EXPECT_EQ(seen.join(' '), QStringLiteral("{i=Integer:15} {i=Integer:16} {i=Integer:17} {i=Integer:18} {i=Integer:19}"));
}

// With two per batch a live server cursor remains after the first document; the cursor's
// destructor at the block end must close it so later requests on the same wire still pair with
// their own replies.
TEST_F(MongoWireServer, ClosingACursorEarlyKeepsTheConnectionUsable)
{
    Seed(*FWire, QStringLiteral("early"), 10);
    {
        TMongoWireQuery cursor(*FWire);
        cursor.SetNumberToReturn(2);
        // A null filter document queries the whole collection.
        cursor.Query(QStringLiteral("early"), IBSONDocumentPtr());
        ASSERT_TRUE(cursor.Next(CreateBSONDocument()));
    } // kills the open cursor
    EXPECT_TRUE(FWire->Ping());
    EXPECT_EQ(FWire->Count(QStringLiteral("early")), 10);
}

TEST_F(MongoWireServer, FailingCommandRaisesWithItsErrmsg)
{
    // Get on "$cmd" returns the raw reply with its errmsg; RunCommand must raise
    // EMongoCommandError whose text is that errmsg prefixed with the command name.
    const IBSONDocumentPtr reply = FWire->Get(QStringLiteral("$cmd"), BuildBSONDocument({"foo", 1}));
    ASSERT_FALSE(reply->Get_Item("errmsg").IsNull());
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] { FWire->RunCommand(BuildBSONDocument({"foo", 1})); }),
              QStringLiteral("Command \"foo\" failed: ") + reply->Get_Item("errmsg").ToString());
}

TEST_F(MongoWireServer, GetOnAnEmptyResultRaises)
{
    Seed(*FWire, QStringLiteral("empty"), 0);
    // Get raises instead of returning a null document when nothing matches.
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { FWire->Get(QStringLiteral("empty"), IBSONDocumentPtr()); }),
              QStringLiteral("MongoWire.Get: no documents returned"));
}

TEST_F(MongoWireServer, PingUsesAdminAndRestoresTheDatabase)
{
    // Whatever database Ping uses for its request, DatabaseName must read "wiretest" afterwards.
    EXPECT_TRUE(FWire->Ping());
    EXPECT_EQ(FWire->DatabaseName(), QStringLiteral("wiretest"));
}

TEST_F(MongoWireServer, HostNamesAreResolved)
{
    TMongoWire wire(QStringLiteral("wiretest"));
    // Open accepts a host name that must be resolved, not only a numeric address.
    wire.Open(QStringLiteral("localhost"), Port());
    EXPECT_TRUE(wire.Ping());
    // A failed Open on a wire that is already open raises ETcpSocketError and leaves it
    // disconnected; the earlier connection does not survive.
    EXPECT_THROW(wire.Open(QStringLiteral("no-such-host.invalid"), Port()), ETcpSocketError);
    EXPECT_FALSE(wire.Connected());
}

// ---- failures injected by the server ----

// A server of its own, so fail points cannot disturb other tests.
class MongoWireFaults : public testing::Test
{
protected:
    // No shared port is consulted here; if the server cannot start, Port() is 0 and every test
    // skips in SetUp.
    static void SetUpTestSuite() { FServer = new TTestServer({}); }
    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
    }
    void SetUp() override
    {
        if (!FServer->Port())
            GTEST_SKIP() << "MongoDB test server unavailable";
        FWire = std::make_unique<TMongoWire>(QStringLiteral("faults"));
        FWire->Open(QStringLiteral("127.0.0.1"), FServer->Port());
        // Seeding runs before any test arms its fail point, so the drop and insert are never the
        // commands that fail.
        Seed(*FWire, QStringLiteral("c"), 5);
    }

    static TTestServer *FServer;
    std::unique_ptr<TMongoWire> FWire;
};
TTestServer *MongoWireFaults::FServer = nullptr;

TEST_F(MongoWireFaults, CursorNotFoundOnGetMore)
{
    // The first batch of 2 comes from find, so the first getMore is sent on the third Next, which
    // is the one that must raise with the expected text.
    SetFailPoint(FServer->Port(), BuildBSONDocument({"failCommands", Strings({"getMore"}), "errorCode", 43}));
    TMongoWireQuery cursor(*FWire);
    cursor.SetNumberToReturn(2);
    cursor.Query(QStringLiteral("c"), IBSONDocumentPtr());
    const IBSONDocumentPtr doc = CreateBSONDocument();
    EXPECT_TRUE(cursor.Next(doc));
    EXPECT_TRUE(cursor.Next(doc));
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { cursor.Next(doc); }),
              QStringLiteral("MongoWire.Query: cursor not found"));
}

TEST_F(MongoWireFaults, QueryFailureFlagCarriesTheServerText)
{
    // The find itself fails with the server's errmsg "bad query", so Query raises at once with
    // that text.
    SetFailPoint(FServer->Port(),
                 BuildBSONDocument({"failCommands", Strings({"find"}), "errorCode", 2, "errmsg", "bad query"}));
    TMongoWireQuery cursor(*FWire);
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { cursor.Query(QStringLiteral("c"), IBSONDocumentPtr()); }),
              QStringLiteral("MongoWire.Query: bad query"));
    // After a failed Query the cursor counts as finished: Next returns false instead of raising.
    EXPECT_FALSE(cursor.Next(CreateBSONDocument()));
}

TEST_F(MongoWireFaults, ConnectionClosedMidBatchLeavesTheWireNotConnected)
{
    // The server closes the socket on the getMore, so the third Next raises (any Exception kind is
    // accepted) and the wire must drop to not connected.
    SetFailPoint(FServer->Port(), BuildBSONDocument({"failCommands", Strings({"getMore"}), "closeConnection", true}));
    TMongoWireQuery cursor(*FWire);
    cursor.SetNumberToReturn(2);
    cursor.Query(QStringLiteral("c"), IBSONDocumentPtr());
    const IBSONDocumentPtr doc = CreateBSONDocument();
    EXPECT_TRUE(cursor.Next(doc));
    EXPECT_TRUE(cursor.Next(doc));
    EXPECT_THROW(cursor.Next(doc), Exception);
    EXPECT_FALSE(FWire->Connected());
    // Once disconnected, a request raises EMongoNotConnected with a fixed text instead of a socket
    // error.
    EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { FWire->Count(QStringLiteral("c")); }),
              QStringLiteral("MongoWire: not connected"));
    FWire->Open(QStringLiteral("127.0.0.1"), FServer->Port()); // a new Open recovers
    EXPECT_EQ(FWire->Count(QStringLiteral("c")), 5);
}

TEST_F(MongoWireFaults, TruncatedReplyAbortsAndDisconnects)
{
    // A reply cut short leaves the stream at an unknown place, so the wire must disconnect instead
    // of reading on from the middle.
    SetFailPoint(FServer->Port(), BuildBSONDocument({"failCommands", Strings({"count"}), "truncateReply", true}));
    EXPECT_THROW(FWire->Count(QStringLiteral("c")), EMongoException);
    EXPECT_FALSE(FWire->Connected());
}

TEST(MongoWirePing, FalseOnRefusalWithTheDatabaseKept)
{
    // MongoDB 6.0 refuses ping over OP_QUERY.
    TTestServer server({QStringLiteral("--version"), QStringLiteral("6.0")});
    if (!server.Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    // Ping must return false rather than raise when the server refuses it, and DatabaseName must
    // still read "mydb".
    TMongoWire wire(QStringLiteral("mydb"));
    wire.Open(QStringLiteral("127.0.0.1"), server.Port());
    EXPECT_FALSE(wire.Ping());
    EXPECT_EQ(wire.DatabaseName(), QStringLiteral("mydb"));
}

// ---- without a server ----

TEST(MongoWireOffline, RequestsBeforeOpenAreNotConnected)
{
    // Without Open, RunCommand raises EMongoNotConnected while Ping only returns false.
    TMongoWire wire(QStringLiteral("db"));
    EXPECT_EQ(MessageOf<EMongoNotConnected>([&] { wire.RunCommand(BuildBSONDocument({"ping", 1})); }),
              QStringLiteral("MongoWire: not connected"));
    EXPECT_FALSE(wire.Ping());
    TMongoWireQuery cursor(wire);
    // Next rejects a null document with its own message, even on a cursor that was never queried.
    EXPECT_EQ(MessageOf<EMongoException>([&] { cursor.Next(IBSONDocumentPtr()); }),
              QStringLiteral("MongoWireQuery.Next: Doc required"));
}

TEST(MongoWireOffline, RefusedConnectionIsASocketError)
{
    // Port 1 (tcpmux) has no listener on any machine this runs on.
    TMongoWire wire(QStringLiteral("db"));
    // Open raises on a refused connection and the wire stays disconnected.
    EXPECT_THROW(wire.Open(QStringLiteral("127.0.0.1"), 1), ETcpSocketError);
    EXPECT_FALSE(wire.Connected());
}

// A byte stream that answers with prepared bytes and records what was sent.
class TScriptedChannel final : public IByteChannel
{
public:
    explicit TScriptedChannel(QByteArray incoming) : FIncoming(std::move(incoming)) {}
    // Hands out at most what remains of the prepared bytes and returns 0 once they are used up,
    // which the wire meets as the end of the stream.
    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        const int64_t n = std::min<int64_t>(size, FIncoming.size() - FPos);
        std::memcpy(buffer, FIncoming.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    // Every send is accepted whole and its bytes are dropped; only the incoming script matters.
    int64_t SendBuf(const void *, int64_t size) override { return size; }
    // Disconnect only clears a flag, so a test can read through Connected whether the wire gave up
    // the channel.
    void Disconnect() noexcept override { FConnected = false; }
    bool Connected() const noexcept override { return FConnected; }

private:
    QByteArray FIncoming;
    int64_t FPos = 0;
    bool FConnected = true;
};

// Four bytes, little-endian, the byte order of every integer in the wire header and reply body.
QByteArray Int32(int32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// An OP_REPLY; length < 0 writes the true length.
QByteArray Reply(int32_t responseTo, int32_t flags, int32_t numberReturned, const QByteArray &docs,
                 int32_t length = -1)
{
    // Body: flags, an 8-byte zero cursor id, starting-from 0, the document count, then the
    // documents; with no documents that is 20 bytes, so the true total is 36.
    QByteArray body = Int32(flags) + QByteArray(8, '\0') + Int32(0) + Int32(numberReturned) + docs;
    const int32_t total = int32_t(16 + body.size());
    // Header: length, the fixed requestID 77, responseTo, then the reply opcode; the wire matches
    // a reply by responseTo, so 77 never matters.
    return Int32(length < 0 ? total : length) + Int32(77) + Int32(responseTo) + Int32(MongoOp::Reply) + body;
}

TEST(MongoWireHostileReplies, AreRefusedWithoutCrashing)
{
    const QByteArray okDoc = FromHex("1100000001" "6f6b00" "000000000000f03f" "00"); // {ok: 1.0}
    // Reply writes the true length for any negative argument, so the negative-length case
    // overwrites the first four bytes with -5 afterwards.
    struct TCase
    {
        const char *Name;
        // The whole byte stream the scripted channel hands to the wire for this case.
        QByteArray Incoming;
        // Expected exception text; for example "too short for a reply" is a complete 20-byte
        // message, only a header plus flags, with nothing left for the reply fields.
        const char *Message;
        // Cases that lose the stream position (bad length, a cut header or body) must disconnect;
        // a whole message with wrong contents leaves the channel usable.
        bool StaysConnected;
    } cases[] = {
        {"length above the maximum message size", Reply(1, 0, 1, okDoc, MaxMongoMessageSize + 1),
         "MongoWire: invalid message length 48000001", false},
        {"negative length", Reply(1, 0, 1, okDoc, -5).replace(0, 4, Int32(-5)), "MongoWire: invalid message length -5",
         false},
        {"length below a header", Reply(1, 0, 1, okDoc, 12), "MongoWire: invalid message length 12", false},
        {"too short for a reply", Int32(20) + Int32(1) + Int32(1) + Int32(1) + Int32(0), "MongoWire: invalid response",
         true},
        {"negative document count", Reply(1, 0, -1, okDoc), "MongoWire: invalid response", true},
        {"more documents claimed than sent", Reply(1, 0, 2, QByteArray()), "Unexpected end of stream", true},
        {"cut inside the header", Reply(1, 0, 1, okDoc).left(8), "MongoWire: invalid response", false},
        {"cut inside the body", Reply(1, 0, 1, okDoc).left(30), "MongoWire: response aborted", false},
        {"answer to an unknown request", Reply(999, 0, 1, okDoc), "MongoWire: unexpected response, requestID:999",
         true},
        {"document length beyond the message", Reply(1, 0, 1, FromHex("ffffff7f00")),
         "Invalid BSON document length 2147483647", true},
    };
    for (const TCase &c : cases) {
        TMongoWire wire(QStringLiteral("db"));
        // A fresh wire per case, so a disconnect in one case cannot affect the next; its first
        // request gets id 1, which is why responseTo 1 is accepted and 999 is not.
        wire.Attach(std::make_unique<TScriptedChannel>(c.Incoming));
        EXPECT_EQ(MessageOf<Exception>([&] { wire.Get(QStringLiteral("c"), IBSONDocumentPtr()); }).toStdString(),
                  std::string(c.Message))
            << c.Name;
        EXPECT_EQ(wire.Connected(), c.StaysConnected) << c.Name;
    }
}

TEST(MongoWireOffline, CommandThatCannotBeComposedFails)
{
    TMongoWire wire(QStringLiteral("db"));
    wire.Attach(std::make_unique<TScriptedChannel>(QByteArray()));
    // A null variant under "query" cannot be encoded; the channel has nothing to read and the wire
    // stays connected, so the failure arises while composing, before any reply is read.
    const IBSONDocumentPtr bad = BuildBSONDocument({"count", "c", "query", TVariant()});
    // RunCommand replaces the encoding error with its own general text.
    EXPECT_EQ(MessageOf<EMongoCommandError>([&] { wire.RunCommand(bad); }), QStringLiteral("Command failed"));
    // Get passes the document's own error through.
    EXPECT_EQ(MessageOf<EBSONException>([&] { wire.Get(QStringLiteral("$cmd"), bad); }),
              QStringLiteral("Unsupported variant type 0000 \"query\""));
    EXPECT_TRUE(wire.Connected());
}

TEST(MongoWireHostileReplies, ScriptedReplyIsReadAtItsPlace)
{
    const QByteArray doc = FromHex("1100000001" "6f6b00" "000000000000f03f" "00");
    TMongoWire wire(QStringLiteral("db"));
    // Two replies back to back: the first answers request 1, the ping, and the second answers
    // request 2 with no documents, so the second must be read from where the first ended.
    wire.Attach(std::make_unique<TScriptedChannel>(Reply(1, 0, 1, doc) + Reply(2, 0, 0, QByteArray())));
    EXPECT_EQ(Describe(wire.RunCommand(BuildBSONDocument({"ping", 1}))), QStringLiteral("{ok=Double:1}"));
    EXPECT_EQ(MessageOf<EMongoQueryError>([&] { wire.Get(QStringLiteral("c"), IBSONDocumentPtr()); }),
              QStringLiteral("MongoWire.Get: no documents returned"));
}

// A byte stream that answers with prepared bytes and counts the messages sent.
class TCountingChannel final : public IByteChannel
{
public:
    // Like TScriptedChannel, but each SendBuf call bumps a counter held by reference, which must
    // outlive the channel.
    explicit TCountingChannel(QByteArray incoming, int &sent) : FIncoming(std::move(incoming)), FSent(sent) {}
    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        const int64_t n = std::min<int64_t>(size, FIncoming.size() - FPos);
        std::memcpy(buffer, FIncoming.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t SendBuf(const void *, int64_t size) override
    {
        ++FSent; // the wire sends each message whole
        return size;
    }
    void Disconnect() noexcept override { FConnected = false; }
    bool Connected() const noexcept override { return FConnected; }

private:
    QByteArray FIncoming;
    int64_t FPos = 0;
    int &FSent;
    bool FConnected = true;
};

// An OP_REPLY on cursor `cursor` with the documents {i: n} for n in `numbers`.
QByteArray CursorReply(int32_t responseTo, int64_t cursor, std::initializer_list<int32_t> numbers)
{
    // Each document is 12 bytes: the int32 length, the BSON int32 type byte with key "i", the
    // int32 value and the closing zero.
    QByteArray docs;
    for (int32_t n : numbers)
        docs += Int32(12) + QByteArray("\x10i\0", 3) + Int32(n) + QByteArray(1, '\0');
    QByteArray cursorId(8, '\0');
    qToLittleEndian(cursor, cursorId.data());
    // The same body layout as Reply but with the cursor id set; a cursor of 0 tells the wire no
    // more batches follow.
    QByteArray body = Int32(0) + cursorId + Int32(0) + Int32(int32_t(numbers.size())) + docs;
    return Int32(int32_t(16 + body.size())) + Int32(77) + Int32(responseTo) + Int32(MongoOp::Reply) + body;
}

// From the second batch on, the get-more for the batch after goes out as the
// caller starts on a batch; its reply is read when the batch is used up, and
// what goes wrong on the way (here: no reply at all) surfaces only then,
// after every document already received. A cursor closed with a get-more in
// flight reads its reply first, so the next request finds its own.
TEST(MongoWireReadAhead, TheNextBatchIsAskedForWhileTheCurrentOneIsRead)
{
    const QByteArray pong = FromHex("1100000001" "6f6b00" "000000000000f03f" "00");
    struct TCase
    {
        const char *Name;
        QByteArray Incoming; // requests: 1 query, 2 get-more, 3 get-more ahead, then 4 kill, 5 ping
        int Documents;       // delivered before the end or the failure
        const char *Failure;
    } cases[] = {
        {"to the end", CursorReply(1, 5, {0, 1}) + CursorReply(2, 5, {2, 3}) + CursorReply(3, 0, {4}), 5, nullptr},
        {"the server goes away", CursorReply(1, 5, {0, 1}) + CursorReply(2, 5, {2, 3}), 4,
         "MongoWire: invalid response"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Counts the messages the wire sends, read after each delivered document.
        int sent = 0;
        TMongoWire wire(QStringLiteral("db"));
        wire.Attach(std::make_unique<TCountingChannel>(c.Incoming, sent));
        TMongoWireQuery cursor(wire);
        cursor.SetNumberToReturn(2);
        cursor.Query(QStringLiteral("c"), BuildBSONDocument({}));
        const IBSONDocumentPtr doc = CreateBSONDocument();
        QList<int> sentAfter; // messages sent once each document was delivered
        int n = 0;
        QString failure;
        try {
            while (cursor.Next(doc)) {
                EXPECT_EQ(doc->Get_Item("i").ToInt32(), n);
                sentAfter << sent;
                ++n;
            }
        } catch (const Exception &e) {
            failure = e.Message();
        }
        EXPECT_EQ(n, c.Documents);
        // The query goes out before the first Next, so documents 0 and 1 see 1; fetching document
        // 2 sends get-more 2 and, once its reply is in, get-more 3 ahead, so 2 and 3 see 3;
        // document 4 comes from reply 3 with cursor 0 and nothing more is sent. When reply 3 never
        // arrives, the end of the stream surfaces only after document 3, as "invalid response".
        EXPECT_EQ(sentAfter, (QList<int>{1, 1, 3, 3, 3}.mid(0, c.Documents)));
        EXPECT_EQ(failure, c.Failure ? QString::fromLatin1(c.Failure) : QString());
    }

    int sent = 0;
    TMongoWire wire(QStringLiteral("db"));
    // After three documents get-more 3 is in flight; the closing cursor must read reply 3 before
    // sending its kill, request 4, which gets no reply, so the ping, request 5, finds Reply(5,
    // ...).
    wire.Attach(std::make_unique<TCountingChannel>(
        CursorReply(1, 5, {0, 1}) + CursorReply(2, 5, {2, 3}) + CursorReply(3, 5, {4, 5}) + Reply(5, 0, 1, pong), sent));
    {
        TMongoWireQuery cursor(wire);
        cursor.SetNumberToReturn(2);
        cursor.Query(QStringLiteral("c"), BuildBSONDocument({}));
        const IBSONDocumentPtr doc = CreateBSONDocument();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(cursor.Next(doc));
    }
    EXPECT_EQ(sent, 4) << "query, get-more, get-more ahead, kill";
    // The ping answer proves the stream was left exactly at the start of its own reply.
    EXPECT_EQ(Describe(wire.RunCommand(BuildBSONDocument({"ping", 1}))), QStringLiteral("{ok=Double:1}"));
}

} // namespace
