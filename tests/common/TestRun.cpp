/*
 * Sets up the process for a test run. PrivateHome points HOME and the XDG variables into its
 * temporary folder, and RunAllTestsRequiringPeers runs GoogleTest and turns skipped tests into a
 * failure when QM_REQUIRE_PEERS is set.
 */
#include "TestRun.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace TestSupport {

PrivateHome::PrivateHome()
{
    const QString home = FHome.path();
    // Set before main constructs QCoreApplication, so standard locations looked up later resolve
    // inside the folder.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home + "/Documents").toLocal8Bit());
    QDir().mkpath(home + "/Documents");
}

int RunAllTestsRequiringPeers(int &argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    // Applies only to an otherwise passing run, so a failing run keeps GoogleTest's code. The
    // variable only needs to be set, even when empty.
    if (result == 0 && skipped > 0 && qEnvironmentVariableIsSet("QM_REQUIRE_PEERS")) {
        fprintf(stderr, "%d test(s) skipped although QM_REQUIRE_PEERS is set: a peer or tool is missing\n", skipped);
        return 1;
    }
    return result;
}

} // namespace TestSupport
