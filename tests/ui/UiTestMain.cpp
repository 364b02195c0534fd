#include "ui/UQuillmereApplication.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

// The widget tests run in the window application's own message loop (so an
// error escaping a click reaches the error box as it does for a user), with
// a private home folder and, unless told otherwise, the offscreen platform.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit());
    QDir().mkpath(home.path() + "/Documents");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQuillmereApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (result == 0 && skipped > 0 && qEnvironmentVariableIsSet("QM_REQUIRE_PEERS")) {
        fprintf(stderr, "%d test(s) skipped although QM_REQUIRE_PEERS is set: a peer or tool is missing\n", skipped);
        return 1;
    }
    return result;
}
