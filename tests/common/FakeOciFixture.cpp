/*
 * Start points the Oracle provider at the fake OCI library through environment variables, with a
 * log and a script file in the test folder; Stop undoes that after a final check. Tests script the
 * fake with SetScript and read its call log back line by line. ExpectPreparedSqlIsOracle, run by
 * ClearLog and Stop, fails on each VIOLATION line and passes every prepared statement outside
 * SkipSyntaxCheck through the Oracle grammar.
 */
#include "FakeOciFixture.h"

#include "platform/uni/UUniConnection.h"

#include <QCoreApplication>
#include <QFileInfo>

bool FakeOciClient::Start()
{
    const QString library = TestSupport::FakeOciLibrary();
    // The build makes it next to the tests; without it these tests prove nothing.
    if (library.isEmpty()) {
        ADD_FAILURE() << "the fake OCI library is not built (ninja fakeoci)";
        return false;
    }
    // The variables must be in place before a connection loads the OCI library.
    qputenv("QUILLMERE_OCI_LIBRARY", library.toLocal8Bit());
    qputenv("FAKEOCI_LOG", FDir.Path(QStringLiteral("oci.log")).toLocal8Bit());
    qputenv("FAKEOCI_SCRIPT", FDir.Path(QStringLiteral("oci.script")).toLocal8Bit());
    // Writes an empty script so the script file exists from the start.
    SetScript(QString());
    return true;
}

void FakeOciClient::Stop()
{
    // Checked before the variables go, so the last statements are still judged.
    ExpectPreparedSqlIsOracle();
    qunsetenv("QUILLMERE_OCI_LIBRARY");
    qunsetenv("FAKEOCI_LOG");
    qunsetenv("FAKEOCI_SCRIPT");
}

void FakeOciClient::SetScript(const QString &script)
{
    TestSupport::WriteFile(FDir.Path(QStringLiteral("oci.script")), script.toUtf8());
}

QStringList FakeOciClient::Log() const
{
    return QString::fromUtf8(TestSupport::ReadFile(FDir.Path(QStringLiteral("oci.log"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

void FakeOciClient::ClearLog()
{
    // Checked before clearing, or the statements logged so far would never be judged.
    ExpectPreparedSqlIsOracle();
    TestSupport::WriteFile(FDir.Path(QStringLiteral("oci.log")), QByteArray());
}

QStringList FakeOciClient::LogFrom(const QString &from) const
{
    const QStringList lines = Log();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(from))
            return lines.mid(i);
    // Empty when no line starts with from.
    return {};
}

void FakeOciClient::SkipSyntaxCheck(const QString &statement)
{
    // The log shows line breaks as blanks.
    QString logged = statement;
    // Kept in the logged form because the exclusion compares whole statements taken from the log.
    logged.replace(u'\r', u' ').replace(u'\n', u' ');
    FNotOracle << logged;
}

void FakeOciClient::ExpectPreparedSqlIsOracle() const
{
    // The fake's report of a broken OCI rule that Oracle would not refuse at
    // once: a leaked handle, a statement released after logoff, ...
    for (const QString &line : Log())
        if (line.startsWith(QStringLiteral("VIOLATION ")))
            ADD_FAILURE() << "the fake OCI library reports: " << line.toStdString();
    QStringList statements = TestSupport::FakeOciPreparedSql(Log());
    statements.removeIf([this](const QString &sql) { return FNotOracle.contains(sql); });
    TestSupport::ExpectOracleSyntax(statements);
}

void FakeOciFixture::SetUp()
{
    ASSERT_TRUE(FClient.Start());
}

void FakeOciFixture::TearDown()
{
    FClient.Stop();
}

std::unique_ptr<TUniConnection> FakeOciFixture::Connect()
{
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName(QStringLiteral("Oracle"));
    connection->SetServer(QStringLiteral("dbhost:1521:orcl"));
    connection->SetUsername(QStringLiteral("scott"));
    connection->SetPassword(QStringLiteral("tiger"));
    connection->Connect();
    return connection;
}
