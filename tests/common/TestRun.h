#pragma once

#include <QTemporaryDir>

// What every test executable's main does around the tests themselves.
namespace TestSupport {

// Points HOME and the XDG folders at a fresh temporary folder for its
// lifetime, so tests never touch the user's real settings, application data
// or documents.
class PrivateHome
{
public:
    PrivateHome();

private:
    QTemporaryDir FHome;
};

// Runs every test. A test whose peer is absent skips itself, which suits a
// developer's partial run; scripts/test sets QM_REQUIRE_PEERS, and then a
// skipped test fails the run, so a missing peer can never pass for a green
// suite.
int RunAllTestsRequiringPeers(int &argc, char **argv);

} // namespace TestSupport
