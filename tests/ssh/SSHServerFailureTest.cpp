/*
 * Runs the tunnel against loopback peers that are not working SSH servers, and against a port
 * where nothing listens. Each connect must throw an exception whose message starts with the server
 * address, must do so in bounded time, and must leave the tunnel inactive.
 */
#include "SSHTestServers.h"
#include "targetdb/USSHConnection.h"

#include "platform/UExceptions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace
{

using namespace SSHTest;

// Servers that are not SSH servers, or stop being one half way: the
// connect fails with a clear message and within the timeout.
TEST(SSHServerFailureTest, BrokenServersFailWithinTheTimeout)
{
    const struct {
        const char *name;
        // Each case gets its own TTestServer, and so its own port.
        TTestServer::THandler handler;
    } cases[] = {
        {"says nothing", StaySilent},
        {"closes at once", CloseAtOnce},
        {"speaks another protocol", SendAndClose("HTTP/1.1 400 Bad Request\r\n\r\n")},
        {"closes after its greeting", SendAndClose("SSH-2.0-OpenSSH_9.2\r\n")},
        {"sends garbage after its greeting", SendAndClose(QByteArray("SSH-2.0-x\r\n") + QByteArray(300, '\x07'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestServer server(c.handler);
        TSSHConnection tunnel;
        tunnel.Host = QStringLiteral("127.0.0.1");
        tunnel.Port = server.Port();
        tunnel.User = QStringLiteral("nobody");
        tunnel.Password = QStringLiteral("pw");
        // The 8000 ms bound below leaves slack over this 2-second timeout for the handshake steps
        // and teardown.
        tunnel.TimeoutSeconds = 2;
        QElapsedTimer clock;
        clock.start();
        try {
            tunnel.OpenTunnel();
            // Reached only if OpenTunnel returned without throwing.
            ADD_FAILURE() << "connected";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("Cannot connect to SSH server 127.0.0.1:%1: ").arg(server.Port())))
                << e.Message().toStdString();
        }
        // The silent server is the case that needs the timeout; the others fail as soon as the
        // peer closes or misbehaves.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_FALSE(tunnel.IsActive());
    }
}

TEST(SSHServerFailureTest, NobodyListeningIsReportedAtOnce)
{
    TSSHConnection tunnel;
    tunnel.Host = QStringLiteral("127.0.0.1");
    // ClosedPort gives a port that was just free, so the connect is refused at once instead of
    // waiting; the 3000 ms bound shows the default 15-second timeout is not waited out.
    tunnel.Port = ClosedPort();
    QElapsedTimer clock;
    clock.start();
    try {
        tunnel.OpenTunnel();
        ADD_FAILURE() << "connected";
    } catch (const Exception &e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Cannot connect to SSH server 127.0.0.1:%1: ").arg(tunnel.Port)))
            << e.Message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 3000);
    // LocalPort still holds its initial 4217.
    EXPECT_EQ(tunnel.LocalPort(), 4217) << "no port is searched before the server answers";
}

} // namespace
