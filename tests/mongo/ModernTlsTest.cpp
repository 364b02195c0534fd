// TLS on the MongoDB connection against the test server's generated
// certificates: verification is on unless explicitly allowed off.

#include "MongoTestUtil.h"
#include "mongo/UMongoOpen.h"
#include "mongo/mongoWire.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MongoTestUtil;

namespace {

// The certificates of make_test_cert.sh, made once for the test group.
class ModernTls : public testing::Test
{
protected:
    // Runs the certificate script once for the whole suite into a fresh temporary directory.
    // Failure does not stop the suite here: FReady records the outcome and each test's SetUp skips
    // on it.
    static void SetUpTestSuite()
    {
        // Kept on the heap because it is a static that must outlive every test of the suite;
        // deleting it in TearDownTestSuite removes the directory and all generated certificates.
        FDir = new QTemporaryDir;
        QProcess p;
        p.start(QStringLiteral("bash"), {RepoRoot() + QStringLiteral("/tools/mongoserver/make_test_cert.sh"), FDir->path()});
        // A run longer than 60 seconds or a nonzero exit code both leave FReady false, so a
        // machine without bash or openssl skips these tests instead of failing them.
        FReady = p.waitForFinished(60000) && p.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete FDir;
        // Reset to null so the next SetUpTestSuite in the same process starts from the same state.
        FDir = nullptr;
    }
    void SetUp() override
    {
        // Every test needs FDir's files, so skipping here keeps File and Server from building
        // paths to certificates that were never made.
        if (!FReady)
            GTEST_SKIP() << "openssl could not make the test certificates";
    }
    // Only joins the name to the suite's directory; the file need not exist, which the missing-CA
    // case relies on.
    static QString File(const char *name) { return FDir->filePath(QString::fromLatin1(name)); }
    // A 6.0 server serving TLS with the named certificate (server, wronghost, untrusted).
    static std::unique_ptr<TTestServer> Server(const char *cert)
    {
        // The name is the base of both files, so "server" selects server.pem and server.key.
        const QString base = QString::fromLatin1(cert);
        // Each server requires a logon and gets one user, root with password secret in database
        // admin. These are the values TryOpen logs on with.
        return std::make_unique<TTestServer>(QStringList{
            QStringLiteral("--version"), QStringLiteral("6.0"), QStringLiteral("--tls-cert"),
            FDir->filePath(base + QStringLiteral(".pem")), QStringLiteral("--tls-key"),
            FDir->filePath(base + QStringLiteral(".key")), QStringLiteral("--auth"), QStringLiteral("--user"),
            QStringLiteral("admin:root:secret")});
    }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite.
    static QTemporaryDir *FDir;
    // True only when the script finished in time with exit code 0.
    static bool FReady;
};
QTemporaryDir *ModernTls::FDir = nullptr;
bool ModernTls::FReady = false;

// "<no error>" or the message of the failure.
QString TryOpen(uint16_t port, const QString &host, const TMongoTlsSettings &tls)
{
    TMongoWire wire(QStringLiteral("shop"));
    try {
        // Connect, TLS handshake and logon all report failure by throwing, so any of them ends in
        // the catch below.
        OpenMongoWire(wire, host, port, tls, {QStringLiteral("root"), QStringLiteral("secret"), QStringLiteral("admin")});
        // A completed open is not enough. A ping and a count on an absent collection, which must
        // be 0, have to go through too; otherwise the result is "<no answer>".
        if (!wire.Ping() || wire.Count(QStringLiteral("none")) != 0)
            return QStringLiteral("<no answer>");
        return QStringLiteral("<no error>");
    } catch (const Exception &e) {
        // The message is returned whole, so a case can match just a part of it.
        return e.Message();
    }
}

TEST_F(ModernTls, VerifiesCertificatesAndHostNames)
{
    // Three servers run together, one per certificate. Each is an owning pointer that stops its
    // server when the test ends.
    const auto good = Server("server");
    const auto wrongHost = Server("wronghost");
    const auto untrusted = Server("untrusted");
    // A port of 0 means that server did not start.
    if (!good->Port() || !wrongHost->Port() || !untrusted->Port())
        GTEST_SKIP() << "MongoDB test server unavailable";

    // TLS is always on; an empty ca gives no CA file, and allowInvalid turns certificate
    // verification off.
    auto settings = [](const QString &ca, bool allowInvalid) {
        TMongoTlsSettings s;
        s.Enabled = true;
        s.CAFile = ca;
        s.AllowInvalidCertificates = allowInvalid;
        return s;
    };
    const QString ca = File("ca.pem");
    const QString localhost = QStringLiteral("localhost"), ip = QStringLiteral("127.0.0.1");
    struct TCase
    {
        const char *Name;
        uint16_t Port;
        QString Host;
        TMongoTlsSettings Tls;
        const char *Error; // null: the connection works; else a part of the message
    } cases[] = {
        {"valid certificate by name", good->Port(), localhost, settings(ca, false), nullptr},
        {"valid certificate by address", good->Port(), ip, settings(ca, false), nullptr},
        {"our CA is not in the system store", good->Port(), localhost, settings(QString(), false),
         "the server's certificate was refused"},
        {"wrong host name", wrongHost->Port(), localhost, settings(ca, false), "hostname mismatch"},
        {"untrusted certificate", untrusted->Port(), localhost, settings(ca, false),
         "the server's certificate was refused"},
        {"untrusted certificate, explicitly allowed", untrusted->Port(), localhost, settings(ca, true), nullptr},
        {"wrong host name, explicitly allowed", wrongHost->Port(), localhost, settings(QString(), true), nullptr},
        {"missing CA file", good->Port(), localhost, settings(File("nothing.pem"), false),
         "cannot load the certificate authorities"},
        {"plain client, TLS server", good->Port(), localhost, TMongoTlsSettings(), ""}, // the server hangs up
    };
    // Each case makes its own connection, so one case's failure cannot affect the next.
    for (const TCase &c : cases) {
        const QString message = TryOpen(c.Port, c.Host, c.Tls);
        // A non-null Error demands a failure whose message contains that text. In the plain-client
        // case the text is empty, which every message contains, so any failure passes there.
        if (c.Error)
            EXPECT_TRUE(message != QStringLiteral("<no error>") && message.contains(QString::fromLatin1(c.Error))) << c.Name << ": " << message.toStdString();
        else
            EXPECT_EQ(message, QStringLiteral("<no error>")) << c.Name;
    }
}

TEST_F(ModernTls, ServerNameSettingOverridesTheHost)
{
    // The wrong-host certificate is accepted when the name it carries is the one asked for.
    const auto wrongHost = Server("wronghost");
    if (!wrongHost->Port())
        GTEST_SKIP() << "MongoDB test server unavailable";
    // Reads the subject alternative names from the generated certificate instead of writing the
    // name into the test, so the test follows whatever name the script chose.
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-ext"),
                                        QStringLiteral("subjectAltName"), QStringLiteral("-in"), File("wronghost.pem")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString san = QString::fromUtf8(p.readAllStandardOutput());
    // The first "DNS:" entry is used. Its name is the text after the 4-character prefix up to the
    // next comma, trimmed: "DNS:x, IP:y" gives "x".
    const qsizetype at = san.indexOf(QStringLiteral("DNS:"));
    ASSERT_GE(at, 0) << san.toStdString();
    const QString name = san.mid(at + 4).section(QLatin1Char(','), 0, 0).trimmed();
    TMongoTlsSettings tls;
    tls.Enabled = true;
    tls.CAFile = File("ca.pem");
    tls.ServerName = name;
    EXPECT_EQ(TryOpen(wrongHost->Port(), QStringLiteral("127.0.0.1"), tls), QStringLiteral("<no error>")) << name.toStdString();
}

} // namespace
