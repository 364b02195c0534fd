#pragma once

#include "mongo/bsonDoc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include <ostream>

class QProcess;

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Helpers shared by the MongoDB client tests.
namespace MongoTestUtil {

QByteArray FromHex(const char *hex);
// Decodes one document from bytes; every byte must belong to it.
IBSONDocumentPtr DecodeAll(const QByteArray &bytes);
QByteArray Encode(const IBSONDocumentPtr &doc);
// A compact, kind-revealing text of a value, for comparing in tables:
// "Integer:5", "String:abc", "Array<8204>[Integer:1,String:x]", "{a=Integer:1}".
QString Describe(const TVariant &value);
QString Describe(const IBSONDocumentPtr &doc);

// The folder of the repository, found from this file's place in it.
QString RepoRoot();

// A MongoDB test server started for one test group and stopped on scope
// exit. Port() is 0 when the server cannot run here (the test then skips).
class TTestServer
{
public:
    // Extra command-line arguments, e.g. {"--auth", "--user", "test:u:pw"}.
    explicit TTestServer(const QStringList &arguments);
    ~TTestServer();
    uint16_t Port() const { return FPort; }
    const QString &Log() const { return FLogPath; }

private:
    std::unique_ptr<QProcess> FProcess;
    uint16_t FPort = 0;
    QString FLogPath;
};

// The port of the shared legacy test server from QM_MONGO_PORT, 0 if none.
uint16_t SharedServerPort();

} // namespace MongoTestUtil
