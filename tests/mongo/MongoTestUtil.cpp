/*
 * Test helpers for BSON and for a local MongoDB test server. DecodeAll and Encode convert between
 * bytes and documents through an in-memory stream. The two Describe overloads call each other to
 * turn a document, or a variant nested inside one, into plain text that assertions can compare.
 * TTestServer runs a Python script as a child process, waits for it to publish its port in a file,
 * and stops it on destruction. All servers in one run share a temporary folder, with a counter
 * naming each server's port and log files.
 */
#include "MongoTestUtil.h"

#include "mongo/UMemoryStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

namespace MongoTestUtil {

// QByteArray::fromHex skips characters that are not hex digits.
QByteArray FromHex(const char *hex) { return QByteArray::fromHex(QByteArray(hex)); }

IBSONDocumentPtr DecodeAll(const QByteArray &bytes)
{
    TMemoryStream stream;
    stream.Assign(bytes);
    IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Load(stream);
    // The bytes must hold exactly one document. Anything left after it throws.
    if (stream.Position() != stream.Size())
        throw EBSONException(QStringLiteral("bytes left after the document"));
    return doc;
}

QByteArray Encode(const IBSONDocumentPtr &doc)
{
    TMemoryStream stream;
    doc->Save(stream, false);
    return stream.ToByteArray();
}

QString Describe(const IBSONDocumentPtr &doc)
{
    const TVariant pairs = doc->ToPairArray();
    const auto &items = pairs.AsArray().Items();
    QStringList parts;
    // The pair array alternates key and value. Because the loop needs i + 1 < size, a trailing key
    // without a value is left out.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        parts << items[i].AsString() + QLatin1Char('=') + Describe(items[i + 1]);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString Describe(const TVariant &v)
{
    if (v.IsArray()) {
        const TVarArray &a = v.AsArray();
        // Byte arrays are shown as hex. Other arrays are tagged with their kind number and listed
        // item by item.
        if (a.IsBytes())
            return QStringLiteral("Bytes:") + QString::fromLatin1(a.Bytes().toHex());
        QStringList parts;
        for (const TVariant &item : a.Items())
            parts << Describe(item);
        return QStringLiteral("Array<%1>[").arg(v.Kind()) + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    switch (v.Kind()) {
    case VarKind::Empty: return QStringLiteral("Empty");
    case VarKind::Null: return QStringLiteral("Null");
    case VarKind::Boolean: return v.AsBoolean() ? QStringLiteral("Boolean:true") : QStringLiteral("Boolean:false");
    case VarKind::SmallInt: return QStringLiteral("SmallInt:%1").arg(v.AsInt64());
    case VarKind::Integer: return QStringLiteral("Integer:%1").arg(v.AsInt64());
    case VarKind::Int64: return QStringLiteral("Int64:%1").arg(v.AsInt64());
    // 17 significant digits are enough for any two different doubles to print differently.
    case VarKind::Double: return QStringLiteral("Double:") + QString::number(v.AsDouble(), 'g', 17);
    case VarKind::String: return QStringLiteral("String:") + v.AsString();
    case VarKind::Date: {
        // Dates are held as a double and split into calendar parts for display.
        const MongoDate::TParts p = MongoDate::Decode(v.AsDouble());
        return QString::asprintf("Date:%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                                 p.Second, p.Millisecond);
    }
    // A variant of unknown kind that holds an interface is described as a nested BSON document.
    // One without an interface is shown as "nil".
    case VarKind::Unknown:
        if (!v.AsInterface())
            return QStringLiteral("nil");
        return Describe(AsBSONDocument(v));
    default: return QStringLiteral("Kind%1").arg(v.Kind());
    }
}

QString RepoRoot() { return QStringLiteral(QM_SOURCE_DIR); }

namespace {
QString Python()
{
    // The test server needs Debian's pymongo and mongomock, which only the
    // system interpreter sees.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}
} // namespace

TTestServer::TTestServer(const QStringList &arguments) : FProcess(std::make_unique<QProcess>())
{
    const QString script = RepoRoot() + QStringLiteral("/tools/mongoserver/mongoserver.py");
    if (!QFile::exists(script))
        throw std::runtime_error("the MongoDB test server is missing: " + script.toStdString());
    // These statics live for the whole run, so every server gets its own serverN.port and
    // serverN.log in the same folder.
    static QTemporaryDir dir; // one folder for every server of the test run
    static int serial = 0;
    const QString name = QStringLiteral("server%1").arg(++serial);
    const QString portFile = dir.filePath(name + QStringLiteral(".port"));
    FLogPath = dir.filePath(name + QStringLiteral(".log"));
    // The real port is not passed in; it comes back through the port file.
    QStringList args{script, QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
                     QStringLiteral("--log"), FLogPath};
    // "--version 3.0" is added only when the caller did not pass its own "--version".
    if (!arguments.contains(QStringLiteral("--version")))
        args << QStringLiteral("--version") << QStringLiteral("3.0");
    args << arguments;
    // The script's stderr goes to the test output, and its stdout is discarded.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    FProcess->start(Python(), args);
    if (!FProcess->waitForStarted(10000))
        throw std::runtime_error("the MongoDB test server did not start: " + FProcess->errorString().toStdString());
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms for up to 30 s while the process is alive. An empty or partly written port
    // file reads as 0, so polling goes on.
    while (timer.elapsed() < 30000 && FProcess->state() == QProcess::Running) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            FPort = uint16_t(f.readAll().trimmed().toUInt());
            if (FPort)
                return;
        }
        QThread::msleep(50);
    }
    // A test must never run against port 0 and report "Connection refused".
    QFile log(FLogPath);
    log.open(QIODevice::ReadOnly);
    // If the wait times out or the process exits first, the error carries the server's log.
    throw std::runtime_error("the MongoDB test server did not open its port; its log:\n" + log.readAll().toStdString());
}

TTestServer::~TTestServer()
{
    // Asks the process to terminate and waits 5 s. If it is still running, it is killed and given
    // 2 s more.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(2000);
        }
    }
}

// Returns 0 when QM_MONGO_PORT is unset or is not a number.
uint16_t SharedServerPort() { return uint16_t(qEnvironmentVariableIntValue("QM_MONGO_PORT")); }

} // namespace MongoTestUtil
