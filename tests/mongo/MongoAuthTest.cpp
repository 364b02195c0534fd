// MONGODB-CR and SCRAM-SHA-1: the computations against published and
// independently computed values, the conversation against scripted replies,
// and the logon against the test server.

#include "MongoTestUtil.h"
#include "mongo/mongoAuth.h"
#include "mongo/mongoAuth3.h"
#include "mongo/simpleSock.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace MongoTestUtil;

namespace {

// ---- computations ----

TEST(MongoCR, DigestAndKey)
{
    // Expected values from Python's hashlib.
    EXPECT_EQ(MongoPasswordDigest("user", "pencil"), QStringLiteral("1cc9ee4e878fae7b24b85b14fd09389d"));
    // Non-ASCII user and password text checks that the digest encodes text consistently, not just
    // ASCII bytes.
    EXPECT_EQ(MongoPasswordDigest(QStringLiteral("jürgen"), QStringLiteral("pässwort")),
              QStringLiteral("2f05b6708bf6fe091948d35f21568344"));
    // Only the combined result is checked. The first argument is the value the server would
    // supply.
    EXPECT_EQ(MongoCRKey("2375531c32080ae8", "user", "pencil"), QStringLiteral("21742f26431831d5cfca035a08c5bdf6"));
}

// One complete SCRAM exchange. The server's first message, the expected client final and the
// expected server final are fixed for a fixed client nonce and secret.
struct TScramVector
{
    const char *Name;
    // What the client hashes: the plain password in the first vector and the password digest in
    // the second.
    QByteArray Secret;
    const char *ServerFirst;
    const char *ClientFinal;
    const char *ServerFinal;
};

TEST(ScramSha1, PublishedConversations)
{
    const TScramVector vectors[] = {
        // RFC 5802, section 5: the plain password is the secret.
        {"RFC 5802", "pencil", "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096",
         "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=",
         "v=rmF9pqV8S7suAoZWja4dJRkFsKQ="},
        // MongoDB's authentication documentation: the secret is the password digest.
        {"MongoDB", MongoPasswordDigest("user", "pencil").toLatin1(),
         "r=fyko+d2lbbFgONRv9qkxdawLHo+Vgk7qvUOKUwuWLIWg4l/9SraGMHEE,s=rQ9ZY3MntBeuP3E1TDVC4w==,i=10000",
         "c=biws,r=fyko+d2lbbFgONRv9qkxdawLHo+Vgk7qvUOKUwuWLIWg4l/9SraGMHEE,p=MC2T8BvbmWRckDw8oWl5IVghwCY=",
         "v=UMWeI25JD1yNYZRMpZ4VHvhZ9e0="},
    };
    for (const TScramVector &v : vectors) {
        // The third argument fixes the client nonce so the client's messages can be compared byte
        // for byte. Each vector's server nonce starts with it.
        TScramSha1Client scram("user", v.Secret, "fyko+d2lbbFgONRv9qkxdawL");
        // "n,," means no channel binding, followed by the user and the client nonce.
        EXPECT_EQ(scram.ClientFirst(), QByteArray("n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL")) << v.Name;
        // ClientFinal depends on the server nonce, salt and iteration count read here, so this
        // must succeed first.
        ASSERT_TRUE(scram.ReceiveServerFirst(v.ServerFirst)) << v.Name;
        EXPECT_EQ(scram.ClientFinal(), QByteArray(v.ClientFinal)) << v.Name;
        EXPECT_TRUE(scram.VerifyServerFinal(v.ServerFinal)) << v.Name;
        QByteArray tampered = v.ServerFinal;
        // Index 5 lies inside the signature after "v=". Swapping that one character keeps the
        // message's shape but changes the signature, which must then be refused.
        tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(scram.VerifyServerFinal(tampered)) << v.Name;
        // A trailing extra byte must also be refused, so the check covers the full length, not
        // only a prefix.
        EXPECT_FALSE(scram.VerifyServerFinal(QByteArray(v.ServerFinal) + "x")) << v.Name;
    }
}

TEST(ScramSha1, ServerFirstMessagesThatFail)
{
    const struct
    {
        const char *ServerFirst;
        bool Accepted;
    } cases[] = {
        {"r=abcXYZ,s=QSXCR+Q6sek8bf92,i=4096", true},
        {"r=abcXYZ,s=QSXCR+Q6sek8bf92,i=0", false},
        {"r=abcXYZ,i=4096", false},
        {"s=QSXCR+Q6sek8bf92,i=4096", false},
        {"r=xyzabc,s=QSXCR+Q6sek8bf92,i=4096", false},      // does not extend our nonce
        {"r=abcXYZ,s=QSXCR+Q6sek8bf92,i=99999999999", false}, // beyond any sane count
        {"m=ext,r=abcXYZ,s=QSXCR+Q6sek8bf92,i=1", true},     // unknown attributes are skipped
        {"junk,r=abcXYZ,s=QSXCR+Q6sek8bf92,i=1", false},     // not an attribute: reading stops
        {"", false},
    };
    // Each case gets a fresh client with nonce "abc". A server nonce must extend it, so "abcXYZ"
    // passes and "xyzabc" fails.
    for (const auto &c : cases) {
        TScramSha1Client scram("u", "secret", "abc");
        EXPECT_EQ(scram.ReceiveServerFirst(c.ServerFirst), c.Accepted) << c.ServerFirst;
    }
}

TEST(ScramSha1, UserNameIsEscaped)
{
    // In the user name, '=' becomes "=3D" and ',' becomes "=2C" so the name cannot split the
    // comma-separated attributes: "a=b,c" is sent as "a=3Db=2Cc".
    TScramSha1Client scram(QStringLiteral("a=b,c"), "x", "N");
    EXPECT_EQ(scram.ClientFirst(), QByteArray("n,,n=a=3Db=2Cc,r=N"));
    // A fresh nonce has 32 characters, and two calls give different nonces.
    EXPECT_EQ(NewScramClientNonce().size(), 32);
    EXPECT_NE(NewScramClientNonce(), NewScramClientNonce());
}

// ---- the conversation against scripted replies ----

QByteArray Int32(int32_t v)
{
    // Little-endian 4-byte integer, the byte order of the wire protocol's integer fields.
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds a reply to request requestId. The length field counts the 16-byte header plus the body,
// the reply's own id is 100 + requestId, and response-to is requestId.
QByteArray ReplyTo(int32_t requestId, const IBSONDocumentPtr &doc)
{
    // Reply body: flags 0, an 8-byte zero cursor id, starting-from 0, one document returned, then
    // that document.
    const QByteArray body = Int32(0) + QByteArray(8, '\0') + Int32(0) + Int32(1) + Encode(doc);
    return Int32(int32_t(16 + body.size())) + Int32(100 + requestId) + Int32(requestId) + Int32(MongoOp::Reply) + body;
}

// Answers with prepared replies and keeps every request sent.
class TRecordingChannel final : public IByteChannel
{
public:
    // The whole server byte stream is given up front. sent is not owned and must outlive the
    // channel.
    explicit TRecordingChannel(QByteArray incoming, QList<QByteArray> *sent)
        : FIncoming(std::move(incoming)), FSent(sent)
    {
    }
    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        // Hands out at most what remains. Once the script is used up it returns 0 instead of
        // waiting.
        const int64_t n = std::min<int64_t>(size, FIncoming.size() - FPos);
        std::memcpy(buffer, FIncoming.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t SendBuf(const void *buffer, int64_t size) override
    {
        // One entry per SendBuf call; the tests count requests by these entries.
        FSent->append(QByteArray(static_cast<const char *>(buffer), int(size)));
        return size;
    }
    void Disconnect() noexcept override {}
    bool Connected() const noexcept override { return true; }

private:
    QByteArray FIncoming;
    int64_t FPos = 0;
    QList<QByteArray> *FSent;
};

// The request's command document (after the header, flags, name, skip, return).
IBSONDocumentPtr CommandOf(const QByteArray &request)
{
    // After the 16-byte header and 4-byte flags the collection name starts at offset 20. Past its
    // terminating zero, the 4-byte skip and 4-byte return counts come before the command document.
    const int nameEnd = request.indexOf('\0', 20);
    return DecodeAll(request.mid(nameEnd + 1 + 8));
}

// The second vector's server-first message; its nonce extends the client nonce passed to
// AuthenticateScramSha1 below.
const char *MongoServerFirst = "r=fyko+d2lbbFgONRv9qkxdawLHo+Vgk7qvUOKUwuWLIWg4l/9SraGMHEE,s=rQ9ZY3MntBeuP3E1TDVC4w==,i=10000";

// Replies to steps 1, 2 and 3. The third answers the extra empty step and is only read if the
// client sends that step; done on the second reply decides whether it does.
QByteArray ScriptedConversation(const char *serverFinal, bool done)
{
    return ReplyTo(1, BuildBSONDocument({"conversationId", 1, "done", false, "payload", MakeByteArray(MongoServerFirst),
                                         "ok", 1.0})) +
           ReplyTo(2, BuildBSONDocument({"conversationId", 1, "done", done, "payload", MakeByteArray(serverFinal),
                                         "ok", 1.0})) +
           ReplyTo(3, BuildBSONDocument({"conversationId", 1, "done", true, "payload", MakeByteArray(""), "ok", 1.0}));
}

TEST(ScramSha1Conversation, SendsTheStepsInOrderAndTheExtraEmptyStep)
{
    QList<QByteArray> sent;
    TMongoWire wire(QStringLiteral("test"));
    // The server final carries the valid signature but done is false, so the client must send the
    // third, empty step.
    wire.Attach(std::make_unique<TRecordingChannel>(ScriptedConversation("v=UMWeI25JD1yNYZRMpZ4VHvhZ9e0=", false), &sent));
    // The fixed client nonce matches the scripted server nonce; otherwise the server-first message
    // would be refused.
    AuthenticateScramSha1(wire, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
    ASSERT_EQ(sent.size(), 3);
    // Commands are compared in Describe's text form, with binary payloads shown as hex.
    EXPECT_EQ(Describe(CommandOf(sent[0])),
              QStringLiteral("{saslStart=Integer:1,mechanism=String:SCRAM-SHA-1,payload=Bytes:%1}")
                  .arg(QString::fromLatin1(QByteArray("n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL").toHex())));
    EXPECT_EQ(Describe(CommandOf(sent[1])),
              QStringLiteral("{saslContinue=Integer:1,payload=Bytes:%1,conversationId=Integer:1}")
                  .arg(QString::fromLatin1(QByteArray("c=biws,r=fyko+d2lbbFgONRv9qkxdawLHo+Vgk7qvUOKUwuWLIWg4l/"
                                                      "9SraGMHEE,p=MC2T8BvbmWRckDw8oWl5IVghwCY=")
                                               .toHex())));
    EXPECT_EQ(Describe(CommandOf(sent[2])), QStringLiteral("{saslContinue=Integer:1,payload=Bytes:,conversationId=Integer:1}"));
    // Commands go to the $cmd collection of the wire's own database.
    EXPECT_TRUE(sent[0].contains("test.$cmd"));
}

TEST(ScramSha1Conversation, StopsWhenTheServerIsDone)
{
    QList<QByteArray> sent;
    TMongoWire wire(QStringLiteral("test"));
    // With done true on the second reply the client stops, leaving the third scripted reply
    // unread.
    wire.Attach(std::make_unique<TRecordingChannel>(ScriptedConversation("v=UMWeI25JD1yNYZRMpZ4VHvhZ9e0=", true), &sent));
    AuthenticateScramSha1(wire, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
    EXPECT_EQ(sent.size(), 2);
}

TEST(ScramSha1Conversation, TamperedServerSignatureFailsDespiteSuccess)
{
    QList<QByteArray> sent;
    TMongoWire wire(QStringLiteral("test"));
    // The server says done and ok, but the last signature character differs, so only the client's
    // own check can reject the logon.
    wire.Attach(std::make_unique<TRecordingChannel>(ScriptedConversation("v=UMWeI25JD1yNYZRMpZ4VHvhZ9e1=", true), &sent));
    try {
        AuthenticateScramSha1(wire, "user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
        FAIL() << "accepted a forged server signature";
    } catch (const EMongoAuthenticationFailed &e) {
        // The message is the same as for a wrong password.
        EXPECT_EQ(e.Message(), QStringLiteral("MongoWire: failed to authenticate as \"user\""));
    }
}

// ---- against the test server ----

QString FailureOf(const std::function<void()> &f)
{
    // Only authentication failures become a message. Any other exception propagates and fails the
    // test.
    try {
        f();
    } catch (const EMongoAuthenticationFailed &e) {
        return e.Message();
    }
    return QStringLiteral("<logged on>");
}

class MongoAuthServer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both servers run for the whole suite. The second user's name contains '=' and ',' and
        // its password contains ':', testing escaping end to end; the second server accepts only
        // SCRAM-SHA-1.
        FServer = new TTestServer({"--auth", "--user", "test:reader:pw", "--user", "test:a=b,c:s3cret:x"});
        FScramOnly = new TTestServer({"--auth", "--user", "test:reader:pw", "--auth-mechanisms", "SCRAM-SHA-1"});
    }
    static void TearDownTestSuite()
    {
        delete FServer;
        delete FScramOnly;
    }
    void SetUp() override
    {
        // A port of 0 means a server did not start.
        if (!FServer->Port() || !FScramOnly->Port())
            GTEST_SKIP() << "MongoDB test server unavailable";
    }
    static std::unique_ptr<TMongoWire> Connect(const TTestServer *server)
    {
        auto wire = std::make_unique<TMongoWire>(QStringLiteral("test"));
        // Opens without logging on; each test does its own logon.
        wire->Open(QStringLiteral("127.0.0.1"), server->Port());
        return wire;
    }
    // Reading needs a logon on these servers.
    static bool CanRead(TMongoWire &wire)
    {
        try {
            // Any EMongoException counts as no access, so the collection need not exist.
            wire.Count(QStringLiteral("c"));
            return true;
        } catch (const EMongoException &) {
            return false;
        }
    }

    static TTestServer *FServer;
    static TTestServer *FScramOnly;
};
TTestServer *MongoAuthServer::FServer = nullptr;
TTestServer *MongoAuthServer::FScramOnly = nullptr;

TEST_F(MongoAuthServer, ScramSha1LogsOnAndLogsOut)
{
    auto wire = Connect(FServer);
    // Before logon nothing can be read, after logon reading works, and after Logout it is refused
    // again.
    EXPECT_FALSE(CanRead(*wire));
    AuthenticateScramSha1(*wire, "reader", "pw");
    EXPECT_TRUE(CanRead(*wire));
    Logout(*wire);
    EXPECT_FALSE(CanRead(*wire));
}

TEST_F(MongoAuthServer, ScramSha1WrongPasswordFails)
{
    auto wire = Connect(FServer);
    EXPECT_EQ(FailureOf([&] { AuthenticateScramSha1(*wire, "reader", "wrong"); }),
              QStringLiteral("MongoWire: failed to authenticate as \"reader\""));
    EXPECT_FALSE(CanRead(*wire));
    // A failed logon leaves the connection open, so another attempt can follow on it.
    EXPECT_TRUE(wire->Connected());
}

TEST_F(MongoAuthServer, UserNameWithEqualsAndComma)
{
    auto wire = Connect(FServer);
    EXPECT_EQ(FailureOf([&] { AuthenticateScramSha1(*wire, "a=b,c", "wrong"); }),
              QStringLiteral("MongoWire: failed to authenticate as \"a=b,c\""));
    // The same connection logs on after the failed attempt.
    AuthenticateScramSha1(*wire, "a=b,c", "s3cret:x");
    EXPECT_TRUE(CanRead(*wire));
}

TEST_F(MongoAuthServer, ChallengeResponseLogsOn)
{
    auto wire = Connect(FServer);
    AuthenticateCR(*wire, "reader", "pw");
    EXPECT_TRUE(CanRead(*wire));
    // A second connection, because the first is already logged on.
    auto other = Connect(FServer);
    EXPECT_EQ(FailureOf([&] { AuthenticateCR(*other, "reader", "wrong"); }),
              QStringLiteral("MongoWire: failed to authenticate as \"reader\""));
}

TEST_F(MongoAuthServer, ScramSha1WorksWhereChallengeResponseIsOff)
{
    // The connection tries MONGODB-CR first and SCRAM-SHA-1 after any failure.
    auto wire = Connect(FScramOnly);
    // MONGODB-CR fails on the SCRAM-only server, yet the same connection still accepts a SCRAM
    // logon afterwards.
    EXPECT_THROW(AuthenticateCR(*wire, "reader", "pw"), EMongoException);
    AuthenticateScramSha1(*wire, "reader", "pw");
    EXPECT_TRUE(CanRead(*wire));
}

} // namespace
