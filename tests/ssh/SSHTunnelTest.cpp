/*
 * Runs the tunnel end to end against a test sshd described by the QM_SSH_* peer settings, and
 * skips every test when none is configured. Each test starts with the known-hosts file removed and
 * no question handler. TQuestionAnswer installs a handler for its lifetime, acting as a user who
 * answers the host-key question. The tests cover the host-key rules, password failures, the local
 * port search, and data integrity and concurrency through a test server reached via DestPort. They
 * also cover idle CPU use, unreachable destinations, a lost SSH connection and a real PostgreSQL
 * query.
 */
#include "SSHTestServers.h"
#include "TestSupport.h"
#include "targetdb/USSHConnection.h"
#include "targetdb/USSHHostKey.h"

#include "platform/UExceptions.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using TestSupport::MessageOf;

namespace
{

using namespace SSHTest;
using TestSupport::PeerSetting;

// Public keys the test sshd does not have, in the two ways a stored key can
// stop matching: another key of the same type, or a key of another type.
const char kOtherEd25519[] = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIIFjfv1BGA6uwvsIFOFuwBJh57vOHwTXtmJXsL7HCHKm";
// The same RSA key blob as the rsa1024 case of the host-key test.
const char kOtherRsa[] =
    "ssh-rsa "
    "AAAAB3NzaC1yc2EAAAADAQABAAAAgQCyMr7KnEb0sOSx54QdrECutBXiAa+Maw7GV3odlmxOsfZ7W1FXRL5eO5VIkFEA4N6Bt26iIUJ9kpyB6KT6"
    "d01mrWwzsGxcemoPdDVjnZZP81Kd2EpPeGafV3b8iXsUSlH1Snas+8dlZcSaPoVRSEPyQ9szW4fc8AaSUGlhgRQQWQ==";

// Counts the host-key questions and answers them as told, for as long as
// it lives.
class TQuestionAnswer
{
public:
    // The handler captures this, so the object must outlive any connect that could ask; the
    // destructor removes the handler again.
    explicit TQuestionAnswer(bool answer)
    {
        SetSSHHostKeyQuestionHandler([this, answer](const QString &question) {
            Questions << question;
            return answer;
        });
    }
    // Resets to no handler, so a question after this object ends finds nobody to ask.
    ~TQuestionAnswer() { SetSSHHostKeyQuestionHandler(nullptr); }
    QStringList Questions;
};

// Tests against the throwaway sshd of scripts/test (QM_SSH_*), with an empty
// known-hosts store at the start of each test.
class SSHTunnelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty QM_SSH_PORT means no test sshd is configured.
        if (PeerSetting("QM_SSH_PORT").isEmpty())
            GTEST_SKIP() << "no test sshd (scripts/test starts one when run as root)";
        // A default tunnel gives the path of the store every tunnel shares; removing it makes
        // every host key unknown.
        QFile::remove(TSSHConnection().KnownHostsFile());
        // Clears any handler a failed earlier test may have left installed.
        SetSSHHostKeyQuestionHandler(nullptr);
    }

    // The sshd's port as an int, 0 when the setting is not a number.
    static int PeerPort() { return PeerSetting("QM_SSH_PORT").toInt(); }

    static void Configure(TSSHConnection &tunnel, int port = PeerPort())
    {
        tunnel.Host = PeerSetting("QM_SSH_HOST");
        tunnel.Port = port;
        tunnel.User = PeerSetting("QM_SSH_USER");
        tunnel.Password = PeerSetting("QM_SSH_PASSWORD");
    }

    // The fingerprint of the sshd's host key, from its public key file.
    static QString PeerFingerprint()
    {
        // A public key file line is the type, the base64 blob and a comment, split on spaces.
        // value(1) gives an empty array when the field is missing, so a digest is still computed
        // after a failed EXPECT.
        const QList<QByteArray> fields = TestSupport::ReadFile(PeerSetting("QM_SSH_HOST_KEY")).split(' ');
        EXPECT_GE(fields.size(), 2);
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromBase64(fields.value(1)), QCryptographicHash::Md5);
        // toHex(':') gives the same colon-separated lowercase form that the messages carry.
        return QString::fromLatin1(digest.toHex(':'));
    }

    // Accepts the key of the server at `port` as a user of the window
    // application would.
    static void Trust(int port)
    {
        // Answering yes makes the key accepted; the made-up password then fails the login after
        // the key step, and that exception is ignored.
        const TQuestionAnswer yes(true);
        TSSHConnection tunnel;
        Configure(tunnel, port);
        tunnel.Password = QStringLiteral("any: only the key matters here");
        try {
            tunnel.OpenTunnel();
        } catch (const Exception &) {
        }
        // Exactly one question shows the key was unknown and has now been offered; the ASSERT only
        // returns from Trust, not from the calling test.
        ASSERT_EQ(yes.Questions.size(), 1);
    }

    static void StoreKey(int port, const char *key)
    {
        QFile file(TSSHConnection().KnownHostsFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QStringLiteral("[127.0.0.1]:%1 %2\n").arg(port).arg(QLatin1String(key)).toLatin1());
    }

    // Opens a tunnel to a test server.
    void OpenTo(TSSHConnection &tunnel, const TTestServer &server)
    {
        // The tunnel listens on LocalPort and forwards each connection to the server's port
        // through the sshd.
        Trust(PeerPort());
        Configure(tunnel);
        tunnel.DestPort = server.Port();
        tunnel.OpenTunnel();
        ASSERT_TRUE(tunnel.IsActive());
    }
};

TEST_F(SSHTunnelTest, UnknownHostKeyIsRefusedWhenNobodyCanBeAsked)
{
    TSSHConnection tunnel;
    Configure(tunnel);
    // MessageOf gives the text of the exception OpenTunnel throws.
    const QString message = MessageOf([&] { tunnel.OpenTunnel(); });
    EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:%1").arg(PeerPort()))) << message.toStdString();
    EXPECT_TRUE(message.contains(PeerFingerprint())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("connect once from the window application"))) << message.toStdString();
    EXPECT_FALSE(tunnel.IsActive());
    // The store may not even exist after the refusal; either way the port number must not appear
    // in it.
    EXPECT_FALSE(TestSupport::ReadFile(tunnel.KnownHostsFile()).contains(QByteArray::number(PeerPort())));
}

TEST_F(SSHTunnelTest, UnknownHostKeyAcceptedOnceIsStoredAndNotAskedAgain)
{
    {
        const TQuestionAnswer yes(true);
        TSSHConnection tunnel;
        Configure(tunnel);
        tunnel.OpenTunnel();
        EXPECT_TRUE(tunnel.IsActive());
        // The one question must name the sshd's fingerprint and a key length of 256 bits.
        EXPECT_EQ(yes.Questions, QStringList{SSHHostKeyQuestion(PeerFingerprint(), 256)});
    }
    {
        // This handler would refuse the key if asked, so a successful connect with no questions
        // shows the stored key was used.
        const TQuestionAnswer no(false);
        TSSHConnection tunnel;
        Configure(tunnel);
        tunnel.OpenTunnel();
        EXPECT_TRUE(no.Questions.isEmpty());
    }
    // With no handler at all, the stored key is enough to connect.
    TSSHConnection commandLine;
    Configure(commandLine);
    commandLine.OpenTunnel();
    EXPECT_TRUE(commandLine.IsActive());
}

TEST_F(SSHTunnelTest, DeclinedHostKeyIsRefusedAndNotStored)
{
    const TQuestionAnswer no(false);
    TSSHConnection tunnel;
    Configure(tunnel);
    EXPECT_EQ(MessageOf([&] { tunnel.OpenTunnel(); }),
              QStringLiteral("The host key of SSH server 127.0.0.1:%1 was not accepted.").arg(PeerPort()));
    EXPECT_EQ(no.Questions.size(), 1);
    EXPECT_FALSE(TestSupport::ReadFile(tunnel.KnownHostsFile()).contains(QByteArray::number(PeerPort())));
}

TEST_F(SSHTunnelTest, ChangedHostKeyIsRefusedEvenWhenSomeoneCouldBeAsked)
{
    // Four runs: each wrong stored key, with and without someone to ask.
    for (const char *storedKey : {kOtherEd25519, kOtherRsa}) {
        for (bool window : {false, true}) {
            // The first 11 characters, such as "ssh-ed25519" or "ssh-rsa AAA", label the trace.
            SCOPED_TRACE(std::string(storedKey).substr(0, 11) + (window ? " window" : " command line"));
            // Each run starts from a store holding only the wrong key.
            QFile::remove(TSSHConnection().KnownHostsFile());
            StoreKey(PeerPort(), storedKey);
            // std::optional lets the handler exist only in the window case and go away at the end
            // of the iteration.
            std::optional<TQuestionAnswer> yes;
            if (window)
                yes.emplace(true);
            TSSHConnection tunnel;
            Configure(tunnel);
            const QString message = MessageOf([&] { tunnel.OpenTunnel(); });
            EXPECT_TRUE(message.contains(QStringLiteral("does not match"))) << message.toStdString();
            EXPECT_TRUE(message.contains(PeerFingerprint())) << message.toStdString();
            EXPECT_TRUE(message.contains(tunnel.KnownHostsFile())) << message.toStdString();
            if (yes) {
                // A changed key is refused without asking, even when someone could be asked.
                EXPECT_TRUE(yes->Questions.isEmpty());
            }
            EXPECT_FALSE(tunnel.IsActive());
        }
    }
}

TEST_F(SSHTunnelTest, WrongPasswordIsRefusedWithoutShowingIt)
{
    Trust(PeerPort());
    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.Password = QStringLiteral("not-the-password-42");
    const QString message = MessageOf([&] { tunnel.OpenTunnel(); });
    // The message must name both the user and the server address.
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("SSH authentication of user %1 at 127.0.0.1:%2 failed").arg(tunnel.User).arg(PeerPort())))
        << message.toStdString();
    // The wrong password must not appear anywhere in the message.
    EXPECT_FALSE(message.contains(tunnel.Password));
    EXPECT_FALSE(tunnel.IsActive());
}

TEST_F(SSHTunnelTest, ServerWithoutPasswordLoginsIsReported)
{
    // A second sshd port that allows no password logins; an unset setting gives 0 and fails the
    // ASSERT.
    const int keyOnly = PeerSetting("QM_SSH_KEYONLY_PORT").toInt();
    ASSERT_GT(keyOnly, 0);
    Trust(keyOnly);
    TSSHConnection tunnel;
    Configure(tunnel, keyOnly);
    EXPECT_EQ(MessageOf([&] { tunnel.OpenTunnel(); }),
              QStringLiteral("The SSH server 127.0.0.1:%1 does not offer password authentication.").arg(keyOnly));
}

TEST_F(SSHTunnelTest, TwentyTakenLocalPortsRaiseThePortError)
{
    Trust(PeerPort());
    // A port some other program holds already counts as taken too.
    std::vector<TFileHandle> taken;
    for (int port = 4217; port < 4237; ++port)
        taken.push_back(HoldPort(port));
    TSSHConnection tunnel;
    Configure(tunnel);
    EXPECT_EQ(MessageOf([&] { tunnel.OpenTunnel(); }),
              QStringLiteral("Can not use SSH tunneling: bing listen port error."));
    // The search stops on the last port tried, 4217 + 19.
    EXPECT_EQ(tunnel.LocalPort(), 4236);
    EXPECT_FALSE(tunnel.IsActive());
}

TEST_F(SSHTunnelTest, CarriesManyConnectionsAtOnce)
{
    const TTestServer echo(Echo);
    TSSHConnection tunnel;
    OpenTo(tunnel, echo);
    constexpr qint64 kSize = 3 * 1024 * 1024;
    std::vector<std::future<TEchoResult>> clients;
    // Twelve clients each echo 3 MiB at the same time, each with its own seed, so data crossing
    // between connections shows up as a mismatch.
    for (unsigned seed = 1; seed <= 12; ++seed)
        clients.push_back(std::async(std::launch::async, EchoThrough, tunnel.LocalPort(), kSize, seed));
    for (auto &client : clients)
        EXPECT_EQ(client.get(), (TEchoResult{kSize, -1}));
    EXPECT_TRUE(tunnel.IsActive());
}

TEST_F(SSHTunnelTest, CarriesFiftyMegabytesBothWaysIntact)
{
    const TTestServer echo(Echo);
    TSSHConnection tunnel;
    OpenTo(tunnel, echo);
    constexpr qint64 kSize = 50 * 1024 * 1024;
    EXPECT_EQ(EchoThrough(tunnel.LocalPort(), kSize, 7), (TEchoResult{kSize, -1}));
}

// Processor time of this whole process, in milliseconds.
qint64 CpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Adds user and system time; microsecond sums above a second still count correctly after the
    // division.
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

TEST_F(SSHTunnelTest, IdleTunnelWaitsWithoutSpinning)
{
    const TTestServer silent(StaySilent);
    TSSHConnection tunnel;
    OpenTo(tunnel, silent);
    // One connection stays open and silent, while the other closes its write side; both are idle
    // states the tunnel must hold.
    const int quiet = ConnectLoopback(tunnel.LocalPort());
    const int halfClosed = ConnectLoopback(tunnel.LocalPort());
    ASSERT_GE(quiet, 0);
    ASSERT_GE(halfClosed, 0);
    ::shutdown(halfClosed, SHUT_WR);
    QThread::msleep(200); // let the tunnel take both in
    const qint64 before = CpuMilliseconds();
    QThread::msleep(1000);
    // Less than 200 ms of processor time over 1000 ms of waiting; a loop that polls without
    // blocking would use far more.
    EXPECT_LT(CpuMilliseconds() - before, 200);
    EXPECT_TRUE(tunnel.IsActive());
    ::close(quiet);
    ::close(halfClosed);
}

TEST_F(SSHTunnelTest, UnreachableDestinationEndsThatConnectionOnly)
{
    const TTestServer echo(Echo);
    TSSHConnection tunnel;
    OpenTo(tunnel, echo);
    tunnel.CloseTunnel();
    // Nothing listens on this port, so each forwarded connection fails at the far end.
    tunnel.DestPort = ClosedPort();
    tunnel.OpenTunnel();
    const int client = ConnectLoopback(tunnel.LocalPort(), 10);
    ASSERT_GE(client, 0);
    char byte;
    // The local connection must be closed rather than left open; the 10-second receive timeout
    // bounds the wait.
    EXPECT_LE(::recv(client, &byte, 1, 0), 0) << "the local connection is closed";
    ::close(client);
    // The failure of one forwarded connection leaves the tunnel itself active.
    EXPECT_TRUE(tunnel.IsActive());
}

TEST_F(SSHTunnelTest, CloseTunnelStopsListeningAndTheLocalPortNeverGoesBack)
{
    const TTestServer echo(Echo);
    TSSHConnection tunnel;
    OpenTo(tunnel, echo);
    const int first = tunnel.LocalPort();
    EXPECT_GE(first, 4217);
    tunnel.CloseTunnel();
    EXPECT_FALSE(tunnel.IsActive());
    // ConnectLoopback returns -1 because the connect is refused.
    EXPECT_LT(ConnectLoopback(first), 0) << "nothing listens after CloseTunnel";

    // Someone else takes the port meanwhile: the next connect moves on...
    TFileHandle held = HoldPort(first);
    ASSERT_TRUE(held);
    tunnel.OpenTunnel();
    const int second = tunnel.LocalPort();
    // The search went past the held port.
    EXPECT_GT(second, first);
    EXPECT_EQ(EchoThrough(second, 1000, 3), (TEchoResult{1000, -1}));

    // ...and does not come back once the port is free again.
    held = TFileHandle();
    tunnel.OpenTunnel();
    // The reopened tunnel keeps its current LocalPort instead of going back to the earlier one.
    EXPECT_EQ(tunnel.LocalPort(), second);
}

TEST_F(SSHTunnelTest, DroppedSSHConnectionEndsForwardingWithinSeconds)
{
    const TTestServer echo(Echo);
    // All SSH traffic passes through this relay, so DropConnections cuts the session mid-way.
    TTestServer network(RelayTo(PeerPort())); // the path to the SSH server, which we can cut
    // The key is trusted for the relay's port, since stored keys are tied to host and port.
    Trust(network.Port());
    TSSHConnection tunnel;
    Configure(tunnel, network.Port());
    tunnel.DestPort = echo.Port();
    tunnel.OpenTunnel();
    const int client = ConnectLoopback(tunnel.LocalPort(), 10);
    ASSERT_GE(client, 0);
    char bytes[4] = {'p', 'i', 'n', 'g'};
    ASSERT_EQ(::send(client, bytes, 4, MSG_NOSIGNAL), 4);
    // MSG_WAITALL waits for all four echoed bytes, showing the path works before the cut.
    ASSERT_EQ(::recv(client, bytes, 4, MSG_WAITALL), 4);

    network.DropConnections();
    QElapsedTimer clock;
    clock.start();
    // Must end rather than hang; the 10-second receive timeout bounds the wait.
    EXPECT_LE(::recv(client, bytes, 4, 0), 0) << "the forwarded connection ends";
    ::close(client);
    // Polls every 20 ms, for up to 10 seconds, for the tunnel to notice the loss.
    while (tunnel.IsActive() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(tunnel.IsActive());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_LT(ConnectLoopback(tunnel.LocalPort()), 0) << "nothing listens once the SSH connection is lost";
    // Called on a tunnel that has already stopped by itself.
    tunnel.CloseTunnel();
}

// The tunnel carries a real database protocol: the throwaway PostgreSQL
// (QM_PG_*) is reached only through the SSH server.
TEST_F(SSHTunnelTest, PostgreSQLAnswersThroughTheTunnel)
{
    if (PeerSetting("QM_PG_PORT").isEmpty())
        GTEST_SKIP() << "no test PostgreSQL";
    Trust(PeerPort());
    TSSHConnection tunnel;
    Configure(tunnel);
    // The database port as the sshd sees it; the client connects only to the tunnel's local port.
    tunnel.DestPort = PeerSetting("QM_PG_PORT").toInt();
    tunnel.OpenTunnel();
    const QByteArray conninfo =
        QStringLiteral("host=127.0.0.1 port=%1 user=%2 password=%3 dbname=%4 connect_timeout=10")
            .arg(tunnel.LocalPort())
            .arg(PeerSetting("QM_PG_USER"), PeerSetting("QM_PG_PASSWORD"), PeerSetting("QM_PG_DATABASE"))
            .toUtf8();
    // The deleter PQfinish closes the connection even when an ASSERT returns early.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(conninfo.constData()), &PQfinish);
    ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    // About 13 MB of rows, so the answer spans many SSH packets.
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(connection.get(), "select i, repeat(md5(i::text), 20) from generate_series(1, 20000) i order by i"),
        &PQclear);
    ASSERT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection.get());
    ASSERT_EQ(PQntuples(result.get()), 20000);
    for (int row = 0; row < 20000; ++row) {
        // Rows are counted from 0 while generate_series starts at 1, so row r holds i = r + 1: the
        // hex MD5 of its decimal text, 32 characters, repeated 20 times.
        const QByteArray md5 = QCryptographicHash::hash(QByteArray::number(row + 1), QCryptographicHash::Md5).toHex();
        // The ASSERT stops at the first wrong row, naming it.
        ASSERT_EQ(QByteArray(PQgetvalue(result.get(), row, 1)), md5.repeated(20)) << "row " << row;
    }
}

} // namespace
