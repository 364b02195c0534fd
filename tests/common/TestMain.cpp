#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

// Runs every test with a private home folder and a core application object.
// A test whose peer is absent skips itself, which suits a developer's partial
// run; scripts/test sets QM_REQUIRE_PEERS, and then a skipped test fails the
// run, so a missing peer can never pass for a green suite.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit());
    QDir().mkpath(home.path() + "/Documents");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (result == 0 && skipped > 0 && qEnvironmentVariableIsSet("QM_REQUIRE_PEERS")) {
        fprintf(stderr, "%d test(s) skipped although QM_REQUIRE_PEERS is set: a peer or tool is missing\n", skipped);
        return 1;
    }
    return result;
}
