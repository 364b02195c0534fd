/*
 * Builds a TLogonBatchFileCreator over one MongoDB and one PostgreSQL logon and uses the
 * TLogonBatchOptions it hands out. The options hold the session, log and batch paths and validate
 * them together with the logons. WriteBatchFile writes both logons into the session file and
 * writes a shell script that runs the executable on it. Free helpers propose the sibling file
 * names and mask passwords in the displayed parameter text.
 */
#include "TestSupport.h"
#include "batch/ULogonBatchFileCreator.h"
#include "mongo/UMongoLogonOption.h"
#include "platform/UPasswordCipher.h"
#include "session/UMyIniFile.h"
#include "targetdb/UPostgresDBLogonOption.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// The batch-file options over the two logons: validation, the proposed
// files, and the session file that carries the logons.
namespace {

// Both logons are filled in; the Mongo password holds double quotes so its quoting in written
// parameters is exercised.
struct Logons
{
    Logons()
    {
        mongo.Host = QStringLiteral("db1");
        mongo.Database = QStringLiteral("shop");
        mongo.Username = QStringLiteral("reader");
        mongo.Password = QStringLiteral("mongo-\"secret\"");
        pg.Server = QStringLiteral("pg1");
        pg.Database = QStringLiteral("sales");
        pg.Username = QStringLiteral("loader");
        pg.Password = QStringLiteral("pg-secret");
    }
    TMongoLogonOption mongo;
    TPostgresDBLogonOption pg;
};

} // namespace

TEST(LogonBatchOptions, ValidationChecksTheLogonsThenTheThreeFilesInOrder)
{
    Logons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    TLogonBatchOptions options = creator.NewOptions();
    struct Case
    {
        QString session, log, batch, mongoHost, pgServer, message;
    };
    // Each case meets one more requirement than the one before, so the message names the first
    // check still failing: Mongo host, PostgreSQL server, session, log, then batch file.
    const Case cases[] = {
        {"", "", "", "", "pg1", "Please enter Host (hostname or ip)."},
        {"", "", "", "db1", "", "Please enter Server."},
        {"", "", "", "db1", "pg1", "Please enter sessoin file name."},
        {"s.uld", "", "b", "db1", "pg1", "Please enter log file name."},
        {"s.uld", "s.log", "", "db1", "pg1", "Please enter batch file name."},
        {"s.uld", "s.log", "s.sh", "db1", "pg1", ""},
    };
    for (const Case &c : cases) {
        options.SessionFile = c.session;
        options.LogFile = c.log;
        options.BatchFile = c.batch;
        // The expectations need ValidateBatch to see these logon changes made after NewOptions.
        logons.mongo.Host = c.mongoHost;
        logons.pg.Server = c.pgServer;
        // Cleared before each call so a message left by the previous case cannot pass for this
        // one.
        options.ErrorMessage.clear();
        EXPECT_EQ(options.ValidateBatch(), c.message.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(options.ErrorMessage, c.message);
    }
}

TEST(LogonBatchOptions, ASessionFileProposesItsLogAndBatchFilesBesideIt)
{
    Logons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    const TLogonBatchOptions options = creator.NewOptionsForSession(QStringLiteral("/data/nightly/sales.uld"));
    EXPECT_EQ(options.SessionFile, QStringLiteral("/data/nightly/sales.uld"));
    EXPECT_EQ(options.LogFile, QStringLiteral("/data/nightly/sales.log"));
    EXPECT_EQ(options.BatchFile, QStringLiteral("/data/nightly/sales.sh"));
    // Only the file's own extension is replaced, never a folder's.
    EXPECT_EQ(ProposedLogFile(QStringLiteral("/data/old.uld files/sales.uld")),
              QStringLiteral("/data/old.uld files/sales.log"));
    // The dot in a folder name is no extension, so a file without one gets .log appended.
    EXPECT_EQ(ProposedLogFile(QStringLiteral("/data/v1.2/sales")), QStringLiteral("/data/v1.2/sales.log"));
    // A name that is only a leading dot counts as having no extension, so .sh is appended.
    EXPECT_EQ(ProposedBatchFile(QStringLiteral("/data/.hidden")), QStringLiteral("/data/.hidden.sh"));
    // The uppercase .ULD is replaced despite the backslash separators and the dotted folder.
    EXPECT_EQ(ReplaceExtension(QStringLiteral(R"(C:\my.files\sales.ULD)"), QStringLiteral(".bat")),
              QStringLiteral(R"(C:\my.files\sales.bat)"));
}

TEST(LogonBatchOptions, TheLabelsShowTheKindsAndTheParametersWithThePasswordMasked)
{
    Logons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    EXPECT_EQ(creator.SourceTypeText(), QStringLiteral("Mongo (Source DB)"));
    EXPECT_EQ(creator.TargetTypeText(), QStringLiteral("Postgres (Target DB)"));
    EXPECT_FALSE(creator.SourceParamsText().contains(QStringLiteral("secret")));
    EXPECT_TRUE(creator.SourceParamsText().contains(QStringLiteral("mongo_password=\"******")));
    EXPECT_FALSE(creator.TargetParamsText().contains(QStringLiteral("pg-secret")));
    // Everything between the quotes after password= becomes six asterisks, blanks included, and
    // the other parameters are kept; text without a password passes through unchanged.
    EXPECT_EQ(MaskPassword(QStringLiteral(" user=\"a\" password=\"x y\" host=\"h\"")),
              QStringLiteral(" user=\"a\" password=\"******\" host=\"h\""));
    EXPECT_EQ(MaskPassword(QStringLiteral(" host=\"h\"")), QStringLiteral(" host=\"h\""));
}

TEST(LogonBatchOptions, TheSessionFileCarriesTheLogonsWithEncipheredPasswordsAndTheBatchFileNone)
{
    TestSupport::TempDir dir;
    const QString session = dir.Path(QStringLiteral("sales.uld"));
    // An existing session whose DestTable entry must survive the logons being written into it.
    TestSupport::WriteFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\nDestTable=orders\r\n");
    Logons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    TLogonBatchOptions options = creator.NewOptionsForSession(session);
    options.Executable = QStringLiteral("/opt/quillmere/bin/quillmere");
    ASSERT_TRUE(options.ValidateBatch());
    options.WriteBatchFile();

    const QByteArray sessionText = TestSupport::ReadFile(session);
    // Both passwords contain "secret", so this proves neither is stored in plain text.
    EXPECT_FALSE(sessionText.contains("secret")) << sessionText.toStdString();
    const TMyIniFile ini(session);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Convert"), QStringLiteral("DestTable"), QString()), QStringLiteral("orders"));
    // The SourceDB and TargetDB sections each hold a Password entry that DecryptPassword turns
    // back into the original.
    EXPECT_EQ(DecryptPassword(ini.ReadString(QStringLiteral("SourceDB"), QStringLiteral("Password"), QString())),
              logons.mongo.Password);
    EXPECT_EQ(DecryptPassword(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("Password"), QString())),
              logons.pg.Password);
    TMongoLogonOption mongo;
    mongo.LoadFromIni(session, QStringLiteral("SourceDB"));
    EXPECT_EQ(mongo.Host, QStringLiteral("db1"));
    EXPECT_EQ(mongo.Password, logons.mongo.Password);
    TPostgresDBLogonOption pg;
    pg.LoadFromIni(session, QStringLiteral("TargetDB"));
    EXPECT_EQ(pg.Server, QStringLiteral("pg1"));
    EXPECT_EQ(pg.Password, logons.pg.Password);
    // Owner read and write only: no execute bit and nothing for group or other, since the file
    // holds the logons.
    EXPECT_EQ(QFileInfo(session).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The script runs the executable with exec and single-quoted session= and logfile= arguments,
    // using the log path proposed beside the session file, and holds no password.
    EXPECT_EQ(TestSupport::ReadFile(options.BatchFile),
              "#!/bin/sh\nexec '/opt/quillmere/bin/quillmere' 'session=" + session.toUtf8() + "' 'logfile=" +
                  dir.Path(QStringLiteral("sales.log")).toUtf8() + "'\n");
}
