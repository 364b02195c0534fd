/*
 * Tests the local listening-port search and the tunnel object's defaults and settings copies.
 * FreeRun finds a random run of currently free ports, and HoldPort occupies a chosen number of
 * them. ListenOnFreeLocalPort is then expected to move its in-out port past the taken ones and to
 * throw once 20 in a row are taken. The TSSHConnection tests need no server: they check the
 * defaults, the copy to and from TSSHConnectionOption, and that closing a closed tunnel is
 * harmless.
 */
#include "SSHTestServers.h"
#include "targetdb/USSHConnection.h"
#include "targetdb/USSHConnectionOption.h"
#include "targetdb/USSHForwarder.h"

#include "platform/UExceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <random>

namespace
{

using SSHTest::HoldPort;

// The first of `count` consecutive ports that are all free right now.
int FreeRun(int count)
{
    // Seeded from random_device so repeated or parallel runs pick different ranges; at most 100
    // tries are made.
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first port lies in 20000 to 49999.
        const int first = 20000 + int(random() % 30000);
        bool free = true;
        // Each HoldPort handle is dropped at once, so this only proves the port could be listened
        // on right now; it does not reserve it.
        for (int port = first; port < first + count && free; ++port)
            free = bool(HoldPort(port, true));
        // For example, with count 21 and first 31000, the ports 31000 through 31020 were all
        // probed.
        if (free)
            return first;
    }
    // Returning 0 lets the caller go on, but the test is already marked failed.
    ADD_FAILURE() << "no run of free ports";
    return 0;
}

TEST(SSHLocalPortTest, TakenPortsAreSkippedAndTheTwentiethRaises)
{
    const struct {
        int taken;
        int expectedOffset; // where the port ends, from the first one tried
        bool raises;
    } cases[] = {{0, 0, false}, {1, 1, false}, {5, 5, false}, {19, 19, false}, {20, 19, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.taken);
        // 21 ports, so the port just after the last possible taken one is also free.
        const int first = FreeRun(21);
        // The handles stay open until the end of each iteration, keeping those ports taken during
        // the call.
        std::vector<TFileHandle> held;
        for (int i = 0; i < c.taken; ++i)
            held.push_back(HoldPort(first + i, true));
        int port = first;
        if (c.raises) {
            try {
                ListenOnFreeLocalPort(port);
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Can not use SSH tunneling: bing listen port error."));
            }
        } else {
            // Kept alive until the checks below, so the found port is still held.
            const TFileHandle listener = ListenOnFreeLocalPort(port);
            EXPECT_TRUE(listener);
            // HoldPort failing on the returned port shows the listener really owns it.
            EXPECT_FALSE(HoldPort(port, true)) << "the port found is not listened on";
        }
        // The port is also updated when the search fails, leaving the last port tried.
        EXPECT_EQ(port, first + c.expectedOffset);
    }
}

TEST(SSHLocalPortTest, AClosedListenerFreesItsPort)
{
    const int first = FreeRun(2);
    int port = first;
    // The returned handle is a temporary destroyed at the end of this statement, which closes the
    // listener.
    ListenOnFreeLocalPort(port); // the listener is dropped at once
    int again = first;
    const TFileHandle listener = ListenOnFreeLocalPort(again);
    // The freed port is found again at once, so a closed listener leaves nothing behind that
    // blocks a new bind.
    EXPECT_EQ(again, first);
}

TEST(SSHConnectionTest, StartsClosedOnPort4217WithItsStoreInTheApplicationDataFolder)
{
    // No settings are given, so every value checked here is a default.
    const TSSHConnection tunnel;
    EXPECT_EQ(tunnel.LocalPort(), 4217);
    EXPECT_EQ(tunnel.Port, 22);
    EXPECT_EQ(tunnel.TimeoutSeconds, 15);
    EXPECT_FALSE(tunnel.IsActive());
    EXPECT_EQ(QFileInfo(tunnel.KnownHostsFile()).fileName(), QStringLiteral("known_hosts"));
    EXPECT_EQ(QFileInfo(tunnel.KnownHostsFile()).dir().dirName(), QStringLiteral("Quillmere"));
    EXPECT_TRUE(QFileInfo(tunnel.KnownHostsFile()).dir().exists());
}

TEST(SSHConnectionTest, CopiesSettingsToAndFromTheLogonOption)
{
    TSSHConnectionOption option;
    option.SSHHost = QStringLiteral("gate.example");
    option.SSHPort = 2222;
    option.SSHUserName = QStringLiteral("dba");
    option.SSHPassword = QStringLiteral("s3cret");
    TSSHConnection tunnel;
    tunnel.AssignFrom(option);
    EXPECT_EQ(tunnel.Host, option.SSHHost);
    EXPECT_EQ(tunnel.Port, 2222);
    EXPECT_EQ(tunnel.User, option.SSHUserName);
    EXPECT_EQ(tunnel.Password, option.SSHPassword);

    TSSHConnectionOption back;
    back.SSHSavePassword = true;
    tunnel.AssignTo(back);
    EXPECT_EQ(back.SSHHost, option.SSHHost);
    EXPECT_EQ(back.SSHPort, 2222);
    EXPECT_EQ(back.SSHUserName, option.SSHUserName);
    EXPECT_EQ(back.SSHPassword, option.SSHPassword);
    // AssignTo writes only the fields the tunnel holds, so SSHSavePassword set beforehand must
    // survive.
    EXPECT_TRUE(back.SSHSavePassword) << "settings the tunnel does not hold stay as they were";
}

TEST(SSHConnectionTest, ClosingAClosedTunnelDoesNothing)
{
    TSSHConnection tunnel;
    tunnel.CloseTunnel();
    tunnel.CloseTunnel();
    EXPECT_FALSE(tunnel.IsActive());
}

} // namespace
