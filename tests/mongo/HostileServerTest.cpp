// A MongoDB server that cannot be trusted (tools/mongoserver --hostile):
// one that never answers, stops in the middle of a reply, announces a reply
// it never sends, asks for an absurd SCRAM iteration count or fails ping.
// Every case must end in an error that names the server, within the
// time-outs the connection is given, never in a hang.

#include "MongoSourceFixture.h"
#include "TestSupport.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoLogon.h"
#include "mongo/mongoAuth3.h"
#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace MongoSourceFixture;

namespace {

// Time-outs short enough for a test; what matters is that they end the wait.
TSocketTimeouts ShortTimeouts()
{
    TSocketTimeouts t;
    t.ConnectMs = 500;
    t.ReadMs = 500;
    return t;
}

void Settings(TMongoConnection &c, uint16_t port, const QString &user = QString(), const QString &password = QString())
{
    c.Host = QStringLiteral("127.0.0.1");
    c.Port = port;
    c.Database = QStringLiteral("shop");
    c.Username = user;
    c.Password = password;
    c.Timeouts = ShortTimeouts();
}

// The message of what f raises; fails the test when it raises nothing.
template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    }
    ADD_FAILURE() << "no error";
    return QString();
}

QString Server(uint16_t port) { return QStringLiteral("\"127.0.0.1:%1\"").arg(port); }

} // namespace

// Never an answer, half an answer, or a large answer that stalls: during
// the handshake (the first message) and after it (a query), over the
// legacy protocol and OP_MSG.
TEST(HostileServer, SilenceEndsInAReadTimeOutThatNamesTheServer)
{
    struct TCase
    {
        const char *Mode;
        const char *Commands;
    };
    const TCase cases[] = {
        {"silent", "isMaster"}, {"half-reply", "isMaster"}, {"stall-large", "isMaster"},
        {"silent", "find"},     {"half-reply", "find"},     {"stall-large", "getMore"},
    };
    for (const char *version : {"3.0", "6.0"}) {
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(version) + " " + c.Mode + " on " + c.Commands);
            auto server = StartServer({"--version", version, "--hostile", c.Mode, "--hostile-commands", c.Commands,
                                       "--seed", MongoTestUtil::RepoRoot() + "/tests/mongo/hostile-seed.json"});
            SKIP_WITHOUT_SERVER(server->Port());
            TMongoConnection connection;
            Settings(connection, server->Port());
            const QString message = ErrorOf([&] {
                connection.Connect();
                TMongoWireQuery cursor(connection.Wire());
                cursor.SetNumberToReturn(2); // a get-more after the first batch
                cursor.Query(QStringLiteral("people"), IBSONDocumentPtr());
                const IBSONDocumentPtr doc = CreateBSONDocument();
                while (cursor.Next(doc)) {
                }
            });
            EXPECT_TRUE(message.contains(Server(server->Port()) + " sent nothing for 0.5 s (SocketTimeoutMS)"))
                << message.toStdString();
        }
    }
}

// A server whose queue of connections is full takes no new one: the
// connect waits until its time-out.
TEST(HostileServer, AConnectionNobodyTakesEndsInAConnectTimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const uint16_t port = ntohs(address.sin_port);
    // Connections nobody accepts fill the queue; the kernel then drops new
    // attempts instead of refusing them.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(s);
    }

    TTcpSocket socket(ShortTimeouts());
    const QString message = ErrorOf([&] { socket.Connect("127.0.0.1", port); });
    EXPECT_EQ(message, "MongoWire: the server " + Server(port) + " did not take the connection within 0.5 s "
                       "(ConnectTimeoutMS)");
    for (int s : fillers)
        ::close(s);
    ::close(listener);
}

// A server that takes the connection but reads nothing: once the socket
// buffers are full, a send waits until the read time-out bounds it too.
TEST(HostileServer, ARequestNobodyReadsEndsInATimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const uint16_t port = ntohs(address.sin_port);

    TTcpSocket socket(ShortTimeouts());
    socket.Connect("127.0.0.1", port);
    const QByteArray request(1 << 20, 'x');
    const QString message = ErrorOf([&] {
        // Far more than any socket buffer takes; the bound only stops a
        // socket that would never time out.
        for (int i = 0; i < 1024; ++i)
            socket.SendBuf(request.constData(), request.size());
    });
    EXPECT_EQ(message, "MongoWire: the server " + Server(port) + " took nothing of the request for 0.5 s "
                       "(SocketTimeoutMS)");
    EXPECT_FALSE(socket.Connected());
    ::close(listener);
}

// The server picks the SCRAM iteration count, and the client pays for it
// before it learns whether the server knows the password.
TEST(HostileServer, AnAbsurdScramIterationCountIsRefusedAtOnce)
{
    // SCRAM-SHA-1 on 3.0 (with MONGODB-CR off: it would be taken first),
    // SCRAM-SHA-256 on 6.0.
    for (const QStringList &version : {QStringList{"--version", "3.0", "--auth-mechanisms", "SCRAM-SHA-1"},
                                       QStringList{"--version", "6.0"}}) {
        SCOPED_TRACE(version.join(' ').toStdString());
        auto server = StartServer(version + QStringList{"--auth", "--user", "shop:u:pw", "--scram-iterations",
                                                        "2147483647"});
        SKIP_WITHOUT_SERVER(server->Port());
        TMongoConnection connection;
        Settings(connection, server->Port(), "u", "pw");
        EXPECT_EQ(ErrorOf([&] { connection.Connect(); }),
                  "MongoWire: failed to authenticate as \"u\": the server asks for 2147483647 SCRAM iterations, "
                  "more than the 10000000 this program allows");
        EXPECT_FALSE(connection.HasWire());
    }
}

TEST(ScramClient, IterationCountsAboveTheLimitAreRefusedBeforeAnyWork)
{
    const QByteArray nonce = "fyko+d2lbbFgONRv9qkxdawL";
    for (const char *count : {"10000001", "2147483647", "99999999999999999999"}) {
        TScramSha1Client scram("user", "pencil", nonce);
        QString refusal;
        EXPECT_FALSE(scram.ReceiveServerFirst("r=" + nonce + "3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=" + count,
                                              &refusal));
        EXPECT_TRUE(refusal.contains("SCRAM iterations, more than the 10000000")) << refusal.toStdString();
    }
    TScramSha1Client scram("user", "pencil", nonce);
    EXPECT_TRUE(scram.ReceiveServerFirst("r=" + nonce + "3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096"));
}

// A server that gets through the handshake but fails ping, by refusing it
// or by dropping the connection, fails the logon with the reason.
TEST(HostileServer, AFailingPingFailsTheLogonAndSaysWhy)
{
    struct TCase
    {
        const char *Version;
        const char *FailPoint;
        const char *Reason;
        TErrorCategory Category;  // a dropped connection stays one through the wrapping
    };
    const TCase cases[] = {
        {"3.0", R"({"failCommands": ["ping"], "errorCode": 13, "errmsg": "not today"})",
         "Command \"ping\" failed: not today", TErrorCategory::General},
        {"6.0", R"({"failCommands": ["ping"], "errorCode": 13, "errmsg": "not today"})",
         "Command \"ping\" failed: not today", TErrorCategory::General},
        {"3.0", R"({"failCommands": ["ping"], "closeConnection": true})", "MongoWire: invalid response",
         TErrorCategory::ConnectionLost},
        {"6.0", R"({"failCommands": ["ping"], "closeConnection": true})", "MongoWire: invalid response",
         TErrorCategory::ConnectionLost},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Version) + " " + c.FailPoint);
        auto server = StartServer({"--version", c.Version, "--fail-command", c.FailPoint});
        SKIP_WITHOUT_SERVER(server->Port());
        TMongoLogon logon;
        const QStringList params{"Host=127.0.0.1", "Port=" + QString::number(server->Port()), "Database=shop",
                                 "SocketTimeoutMS=500"};
        try {
            logon.ConnectFromParams(params);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_EQ(ExceptionMessage(e), "Can not via cmd login database shop. MongoWire: ping to " +
                                               Server(server->Port()) + " failed: " + c.Reason);
            EXPECT_EQ(ExceptionCategory(e), c.Category);
        }
        EXPECT_FALSE(logon.IsConnected());
    }
}
