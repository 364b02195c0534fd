#include "ui/UQuillmereApplication.h"

#include "TestRun.h"

// The widget tests run in the window application's own message loop (so an
// error escaping a click reaches the error box as it does for a user), with
// a private home folder and, unless told otherwise, the offscreen platform.
int main(int argc, char **argv)
{
    const TestSupport::PrivateHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQuillmereApplication app(argc, argv);
    return TestSupport::RunAllTestsRequiringPeers(argc, argv);
}
