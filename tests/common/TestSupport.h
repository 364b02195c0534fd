#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Test helpers shared by every test executable. The test main points HOME and
// the XDG folders at a fresh temporary folder, so tests never touch the
// user's real settings, application data or documents.
namespace TestSupport {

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

} // namespace TestSupport
