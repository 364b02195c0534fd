#pragma once

#include "platform/UClock.h"
#include "platform/UExceptions.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>

// Test helpers shared by every test executable. The test main points HOME and
// the XDG folders at a fresh temporary folder, so tests never touch the
// user's real settings, application data or documents.
namespace TestSupport {

// A clock that stands where it is set, installed for its lifetime, so
// elapsed-time texts do not depend on how fast the machine is.
class ManualClock : public TClock
{
public:
    ManualClock() { TClock::Install(this); }
    ~ManualClock() override { TClock::Install(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    double MonotonicMs() const override { return FMs; }
    void Advance(double ms) { FMs += ms; }

private:
    double FMs = 1000000;
};

// A fresh temporary folder for one test.
class TempDir
{
public:
    TempDir();
    QString Path(const QString &name = QString()) const;

private:
    QTemporaryDir FDir;
};

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &bytes);
// Value of an environment variable naming a test peer; empty when unset.
QString PeerSetting(const char *name);
// The fake OCI library (tools/fakeoci): from QM_FAKEOCI_LIBRARY when the
// build passes it, else next to the test executable where it is built;
// empty when neither exists.
QString FakeOciLibrary();
// Bytes of heap in use, to check what a structure holds: glibc's own
// accounting, or the sanitizer allocator's in sanitizer builds.
size_t HeapInUse();

// The message of the exception of type E (or one derived from it) that
// action raises; "<no error>" when it raises none. Any other exception
// escapes, so a test sees a wrong type as a failure of its own.
template <typename E = Exception, typename F>
QString MessageOf(F &&action)
{
    try {
        action();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace TestSupport
