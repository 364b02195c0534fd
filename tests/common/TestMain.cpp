#include "TestRun.h"

#include <QCoreApplication>

// Every test runs with a private home folder and a core application object.
int main(int argc, char **argv)
{
    const TestSupport::PrivateHome home;
    QCoreApplication app(argc, argv);
    return TestSupport::RunAllTestsRequiringPeers(argc, argv);
}
