// The MongoDB logon settings in their stored forms, the connection with its
// two logon mechanisms, the logon's wrapped messages, the dictionary and the
// object factory.

#include "MongoSourceFixture.h"
#include "TestSupport.h"
#include "parsing/UConvertError.h"
#include "platform/UIniFile.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoLogonOption.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UPasswordCipher.h"
#include "mongo/mongoWire.h"

#include <gtest/gtest.h>

using namespace MongoSourceFixture;

namespace {

// ---- settings ----

TEST(MongoLogonOption, SourceDBSectionDefaultsAndGarbage)
{
    struct TCase
    {
        const char *Name;
        QByteArray Section;
        QString Host;
        int Port;
        QString Database;
        QString Username;
    };
    // Missing keys fall back to host localhost, port 27017 and database test, with no user, and
    // key names match in any case.
    const TCase cases[] = {
        {"only host", "Host=db1\n", "db1", 27017, "test", ""},
        {"empty section", "", "localhost", 27017, "test", ""},
        {"every key", "Host=h\nPort=2000\nDatabase=shop\nUsername=u\n", "h", 2000, "shop", "u"},
        {"keys in any case", "HOST=h2\nport=3\ndatabase=d\n", "h2", 3, "d", ""},
    };
    TestSupport::TempDir dir;
    for (const TCase &c : cases) {
        // The same file is rewritten for each case.
        const QString file = dir.Path(QStringLiteral("s.uld"));
        TestSupport::WriteFile(file, "[SourceDB]\n" + c.Section);
        TMongoLogonOption option;
        option.LoadFromIni(file, QStringLiteral("SourceDB"));
        EXPECT_EQ(option.Host, c.Host) << c.Name;
        EXPECT_EQ(option.Port, c.Port) << c.Name;
        EXPECT_EQ(option.Database, c.Database) << c.Name;
        EXPECT_EQ(option.Username, c.Username) << c.Name;
        // No case writes a Password key, so each load must leave the password empty.
        EXPECT_TRUE(option.Password.isEmpty()) << c.Name;
    }
}

// A Port that was no number used to become 27017 and connect to whatever
// listened there; numbers that are no numbers are errors naming the key.
TEST(MongoLogonOption, SourceDBSectionNumbersThatAreNoNumbersAreErrors)
{
    const struct
    {
        QByteArray Line;
        QString Key, Value, Expected;
    } cases[] = {
        {"Port=abc", "Port", "abc", "a whole number"},
        {"Port=99999999999", "Port", "99999999999", "a whole number"},
        {"ConnectTimeoutMS=30s", "ConnectTimeoutMS", "30s", "a whole number"},
        {"SocketTimeoutMS=-1", "SocketTimeoutMS", "-1", "a time-out in milliseconds"},
    };
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.uld"));
    for (const auto &c : cases) {
        // Host and Database are valid every time, so the only error comes from the case's line.
        TestSupport::WriteFile(file, "[SourceDB]\nHost=h\nDatabase=shop\n" + c.Line + "\n");
        // The message names the key, the section, the file and what was expected, then quotes the
        // value as written.
        const QString expected =
            QStringLiteral("Value of \"%1\" in section \"SourceDB\" of \"%2\" is not %3: \"%4\"")
                .arg(c.Key, file, c.Expected, c.Value);
        try {
            TMongoLogonOption().LoadFromIni(file, QStringLiteral("SourceDB"));
            ADD_FAILURE() << "no error for " << c.Line.constData();
        } catch (const EIniFileError &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        // The command line's logon says which database it was for.
        try {
            // Loading through TMongoLogon wraps the same message in a prefix naming the section's
            // database, so the database is read even though loading fails.
            TMongoLogon().ConnectFromIni(file, QStringLiteral("SourceDB"));
            ADD_FAILURE() << "no error for " << c.Line.constData();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Can not via ini login database shop. " + expected);
        }
    }
}

TEST(MongoLogonOption, TimeOutsInTheSectionAndOnTheCommandLine)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.uld"));
    TestSupport::WriteFile(file, "[SourceDB]\nHost=h\n");
    TMongoLogonOption option;
    option.LoadFromIni(file, QStringLiteral("SourceDB"));
    // Defaults when the section has no time-out keys: 30000 ms to connect, 300000 ms to read.
    EXPECT_EQ(option.Timeouts.ConnectMs, 30000);
    EXPECT_EQ(option.Timeouts.ReadMs, 300000);
    option.Timeouts.ConnectMs = 1500;
    // 0 is a valid read time-out, and the round trip must keep it rather than restore the default.
    option.Timeouts.ReadMs = 0;
    option.SaveToIni(file, QStringLiteral("SourceDB"));
    TMongoLogonOption back;
    back.LoadFromIni(file, QStringLiteral("SourceDB"));
    EXPECT_EQ(back.Timeouts.ConnectMs, 1500);
    EXPECT_EQ(back.Timeouts.ReadMs, 0);
    TMongoConnection connection;
    // ApplyToConnection copies the time-outs onto the connection.
    back.ApplyToConnection(connection);
    EXPECT_EQ(connection.Timeouts.ConnectMs, 1500);
    EXPECT_EQ(connection.Timeouts.ReadMs, 0);

    // Keys match in any case and values are trimmed, so " 750 " gives 750; SocketTimeoutMS sets
    // ReadMs.
    option.LoadFromParams({"Host=h", "connecttimeoutms=250", "SocketTimeoutMS= 750 "});
    EXPECT_EQ(option.Timeouts.ConnectMs, 250);
    EXPECT_EQ(option.Timeouts.ReadMs, 750);
    // Loading parameters without time-out keys restores the defaults rather than keeping the
    // previous values.
    option.LoadFromParams({"Host=h"});
    EXPECT_EQ(option.Timeouts.ConnectMs, 30000);
    EXPECT_EQ(option.Timeouts.ReadMs, 300000);
    // Bad time-outs on the command line raise EConvertError, not the ini file's EIniFileError.
    EXPECT_THROW(option.LoadFromParams({"Host=h", "SocketTimeoutMS=-5"}), EConvertError);
    EXPECT_THROW(option.LoadFromParams({"Host=h", "ConnectTimeoutMS=soon"}), EConvertError);
}

TEST(MongoLogonOption, SourceDBSectionRoundTripEnciphersThePassword)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.uld"));
    TMongoLogonOption option;
    option.Host = QStringLiteral("h");
    option.Port = 1234;
    option.Database = QStringLiteral("shop");
    option.Username = QStringLiteral("u");
    option.Password = QStringLiteral("pw");
    option.SaveToIni(file, QStringLiteral("SourceDB"));

    const QByteArray text = TestSupport::ReadFile(file);
    // The plain password must not appear in the file.
    EXPECT_FALSE(text.contains("=pw")) << text.constData();
    // This match relies on EncryptPassword giving the same text for the same password on each
    // call.
    EXPECT_TRUE(text.contains("Password=" + EncryptPassword(QStringLiteral("pw")).toLatin1()));
    // The base logon keys, Password and DBType, are written before the MongoDB keys such as Host.
    EXPECT_LT(text.indexOf("Password="), text.indexOf("DBType=Mongo"));  // base keys first
    EXPECT_LT(text.indexOf("DBType="), text.indexOf("Host="));

    TMongoLogonOption back;
    back.LoadFromIni(file, QStringLiteral("SourceDB"));
    EXPECT_EQ(back.Host, option.Host);
    EXPECT_EQ(back.Port, option.Port);
    EXPECT_EQ(back.Database, option.Database);
    EXPECT_EQ(back.Username, option.Username);
    // The password comes back deciphered.
    EXPECT_EQ(back.Password, option.Password);
}

TEST(MongoLogonOption, RegistryEntryRoundTrip)
{
    TMongoLogonOption option;
    option.Host = QStringLiteral("reg-host");
    option.Port = 27018;
    option.Database = QStringLiteral("db");
    option.Username = QStringLiteral("u");
    option.Password = QStringLiteral("secret");
    option.SavePassword = true;
    // The entry name uses the user@host:port:database form of the connection title.
    const QString entry = QStringLiteral("u@reg-host:27018:db");
    option.SaveToRegistry(entry);
    // Records this entry as the last one used for the "Source" role.
    option.WriteLastServer(entry, QStringLiteral("Source"));

    TMongoLogonOption back;
    EXPECT_TRUE(back.GetSavedNames().contains(entry));
    EXPECT_EQ(back.ReadLastServer(QStringLiteral("Source")), entry);
    back.LoadFromRegistry(entry);
    EXPECT_EQ(back.Host, option.Host);
    EXPECT_EQ(back.Port, option.Port);
    EXPECT_EQ(back.Database, option.Database);
    EXPECT_EQ(back.Username, option.Username);
    EXPECT_EQ(back.Password, option.Password);
    // Every saved entry lives under one fixed registry key.
    EXPECT_EQ(back.GetRegistryKey(), QStringLiteral("Software\\Brindlex\\MongoList"));
}

TEST(MongoLogonOption, CommandLineArguments)
{
    struct TCase
    {
        const char *Name;
        QStringList Params;
        QString Host;
        int Port;
        QString Database;
        QString Username;
        QString Password;
    };
    // Both the plain names and the mongo_-prefixed names are read, and unrelated arguments are
    // ignored. With no Database argument the database stays empty, unlike the ini file's default
    // of "test".
    const TCase cases[] = {
        {"all", {"Host=h", "Port=2000", "Database=d", "Username=u", "Password=p"}, "h", 2000, "d", "u", "p"},
        {"any case, trimmed", {"HOST= h ", "port= 12 ", "database=d", "USERNAME=u "}, "h", 12, "d", "u", ""},
        {"no port", {"Host=h"}, "h", 27017, "", "", ""},
        {"displayed names", {"mongo_host=h", "mongo_port=5", "mongo_database=d", "mongo_username=u", "mongo_password=p"},
         "h", 5, "d", "u", "p"},
        {"other arguments ignored", {"session=a.uld", "logfile=l.log", "Host=h"}, "h", 27017, "", "", ""},
    };
    for (const TCase &c : cases) {
        TMongoLogonOption option;
        option.LoadFromParams(c.Params);
        EXPECT_EQ(option.Host, c.Host) << c.Name;
        EXPECT_EQ(option.Port, c.Port) << c.Name;
        EXPECT_EQ(option.Database, c.Database) << c.Name;
        EXPECT_EQ(option.Username, c.Username) << c.Name;
        EXPECT_EQ(option.Password, c.Password) << c.Name;
    }
    TMongoLogonOption option;
    try {
        // A non-numeric port raises the conversion error itself, which quotes the text but names
        // no key.
        option.LoadFromParams({"Host=h", "Port=27x"});
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'27x' is not a valid integer value"));
    }
}

TEST(MongoLogonOption, CmdLineParamsTextValidateAndTitle)
{
    TMongoLogonOption option;
    // An empty option fails on Host first and leaves the reason in ErrorMessage.
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, QStringLiteral("Please enter Host (hostname or ip)."));
    option.Host = QStringLiteral("h");
    option.Port = 27017;
    option.Database = QStringLiteral("d");
    option.Username = QStringLiteral("u");
    option.Password = QStringLiteral("p");
    EXPECT_TRUE(option.Validate());
    // The command-line form has a leading space and quoted values, in the order user name,
    // password, host, database, port, using the mongo_ names that LoadFromParams also accepts.
    EXPECT_EQ(option.GetCmdLineParams(),
              QStringLiteral(" mongo_username=\"u\" mongo_password=\"p\" mongo_host=\"h\" mongo_database=\"d\" "
                             "mongo_port=\"27017\""));
    EXPECT_EQ(option.GetLogonKind(), QStringLiteral("Mongo"));
    TMongoConnection connection;
    option.ApplyToConnection(connection);
    // The title is built from the connection as user@host:port:database.
    EXPECT_EQ(option.GetConnectionTitle(connection), QStringLiteral("u@h:27017:d"));
    EXPECT_EQ(connection.Password, QStringLiteral("p"));
}

// ---- connection ----

class MongoConnectionTest : public ::testing::Test
{
protected:
    // Skips every test of this fixture when the shared test server is not running.
    void SetUp() override { SKIP_WITHOUT_SERVER(Port()); }

    // Sets only what Connect uses to reach the server and log on.
    static void Settings(TMongoConnection &c, uint16_t port, const QString &db, const QString &user,
                         const QString &password)
    {
        c.Host = QStringLiteral("127.0.0.1");
        c.Port = port;
        c.Database = db;
        c.Username = user;
        c.Password = password;
    }
};

TEST_F(MongoConnectionTest, ConnectsWithAndWithoutAUser)
{
    struct TCase
    {
        const char *Name;
        const char *Db;
        const char *User;
        const char *Password;
    };
    // A user without a password must connect without any logon attempt.
    const TCase cases[] = {
        {"no user", "shop", "", ""},
        {"user without password: no logon", "shop", "u", ""},
        {"challenge-response", "shop", "u", "pw"},
        {"admin user", "admin", "root", "secret"},
    };
    for (const TCase &c : cases) {
        TMongoConnection connection;
        Settings(connection, Port(), c.Db, c.User, c.Password);
        EXPECT_FALSE(connection.IsConnected()) << c.Name;
        connection.Connect();
        EXPECT_TRUE(connection.IsConnected()) << c.Name;
        connection.Disconnect();
        EXPECT_FALSE(connection.IsConnected()) << c.Name;
        // Disconnect drops the wire as well as the connected state.
        EXPECT_FALSE(connection.HasWire()) << c.Name;
    }
}

TEST_F(MongoConnectionTest, FallsBackToScramWhenChallengeResponseIsRefused)
{
    struct TCase
    {
        const char *Version;
        QStringList Extra;
    };
    const TCase cases[] = {
        {"3.0", {"--auth-mechanisms", "SCRAM-SHA-1"}},
        {"4.0", {}},  // MONGODB-CR is gone from 4.0 on
    };
    // Each case starts its own server. With MONGODB-CR refused, 3.0 by setting and 4.0 in any
    // case, Connect must still log on by SCRAM-SHA-1.
    for (const TCase &c : cases) {
        auto server = StartServer(QStringList{"--version", c.Version, "--auth", "--user", "shop:u:pw"} + c.Extra);
        ASSERT_NE(server->Port(), 0);
        TMongoConnection connection;
        Settings(connection, server->Port(), "shop", "u", "pw");
        EXPECT_NO_THROW(connection.Connect()) << c.Version;
        EXPECT_TRUE(connection.IsConnected()) << c.Version;
        // Logged on: a command that needs authentication runs.
        EXPECT_NO_THROW(connection.RunCommand("{ listCollections: 1 }")) << c.Version;
        connection.Disconnect();
    }
}

TEST_F(MongoConnectionTest, WrongPasswordLeavesNoWire)
{
    auto server = StartServer({"--auth", "--user", "shop:u:pw"});
    ASSERT_NE(server->Port(), 0);
    TMongoConnection connection;
    Settings(connection, server->Port(), "shop", "u", "wrong");
    try {
        connection.Connect();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MongoWire: failed to authenticate as \"u\""));
    }
    // A failed logon keeps no wire, so a later command raises EMongoNotConnected rather than a
    // socket error.
    EXPECT_FALSE(connection.HasWire());
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_THROW(connection.RunCommand("{ping: 1}"), EMongoNotConnected);
}

TEST_F(MongoConnectionTest, UnreachableServerAndBadPort)
{
    TMongoConnection connection;
    // Nothing listens on port 1, so Connect throws and keeps no wire.
    Settings(connection, 1, "shop", "", "");
    EXPECT_THROW(connection.Connect(), Exception);
    EXPECT_FALSE(connection.HasWire());
    // 70000 does not fit a 16-bit port, so it is refused by name before any connection attempt.
    connection.Port = 70000;
    try {
        connection.Connect();
        FAIL() << "no error";
    } catch (const EMongoConnectFailed &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MongoWire: invalid port 70000"));
    }
}

TEST_F(MongoConnectionTest, RunCommandAndBuildInfo)
{
    TMongoConnection connection;
    Settings(connection, Port(), "shop", "", "");
    connection.Connect();
    EXPECT_TRUE(connection.GetBuildInfo().contains(QStringLiteral("\"version\"")));
    EXPECT_TRUE(connection.RunCommand("{ ping: 1 }").contains(QStringLiteral("\"ok\"")));
    // A command the server rejects raises EMongoCommandError; text that is not JSON fails before
    // anything is sent.
    EXPECT_THROW(connection.RunCommand("{ noSuchCommand: 1 }"), EMongoCommandError);
    EXPECT_THROW(connection.RunCommand("not json"), Exception);
}

// ---- dictionary ----

TEST_F(MongoConnectionTest, DictionaryListsDatabasesAndCollections)
{
    TMongoConnection connection;
    // The connection uses admin to list databases; shop and other must exist on the test server.
    Settings(connection, Port(), "admin", "", "");
    connection.Connect();
    TMongoDictionary dictionary;
    dictionary.SetConnection(&connection);
    const QStringList databases = dictionary.GetDatabaseNames();
    EXPECT_TRUE(databases.contains(QStringLiteral("shop"))) << databases.join(u',').toStdString();
    EXPECT_TRUE(databases.contains(QStringLiteral("other")));

    // Connect is called again after the database changes; the dictionary sees the change through
    // the same connection pointer.
    connection.Database = QStringLiteral("shop");
    connection.Connect();
    QStringList collections = dictionary.GetCollectionNames();
    collections.sort();
    // Sorted because the server's order is not fixed.
    EXPECT_EQ(collections, (QStringList{"bA", "nac", "people", "small"}));
    EXPECT_EQ(dictionary.GetDatabaseName(), QStringLiteral("shop"));
}

TEST(MongoDictionary, WithoutAConnectionRaises)
{
    TMongoDictionary dictionary;
    // Without a connection, listing throws while GetDatabaseName returns an empty string.
    EXPECT_THROW(dictionary.GetCollectionNames(), Exception);
    EXPECT_EQ(dictionary.GetDatabaseName(), QString());
    TMongoConnection closed;
    dictionary.SetConnection(&closed);
    // A connection that was set but never connected raises EMongoNotConnected.
    EXPECT_THROW(dictionary.GetDatabaseNames(), EMongoNotConnected);
}

// ---- logon ----

TEST_F(MongoConnectionTest, LogonFromTheSourceDBSection)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.uld"));
    struct TCase
    {
        const char *Name;
        QString Password;
        bool Enciphered;
        QString Error;
    };
    // The garbage case is flagged as enciphered, so deciphering fails and the error names the
    // Password key and the file.
    const TCase cases[] = {
        {"enciphered", EncryptPassword("pw"), true, ""},
        {"plain", "pw", false, ""},
        {"wrong password", EncryptPassword("nope"), true,
         "Can not via ini login database shop. MongoWire: failed to authenticate as \"u\""},
        // The stored text is not shown: deciphered with the program's fixed
        // key, it would be the password.
        {"garbage password", "zz-not-hex", true,
         "Can not via ini login database shop. Value of \"Password\" in section \"SourceDB\" of \"" + file +
             "\" is not an enciphered password: Error: not a Hex String"},
    };
    for (const TCase &c : cases) {
        // PasswordEncrypted says whether Password holds enciphered text; the plain case is used as
        // written.
        TestSupport::WriteFile(file, QStringLiteral("[SourceDB]\nHost=127.0.0.1\nPort=%1\nDatabase=shop\nUsername=u\n"
                                                    "PasswordEncrypted=%2\nPassword=%3\n")
                                         .arg(Port())
                                         .arg(c.Enciphered ? 1 : 0)
                                         .arg(c.Password)
                                         .toUtf8());
        TMongoLogon logon;
        if (c.Error.isEmpty()) {
            // Success cases check the title, then disconnect.
            EXPECT_TRUE(logon.ConnectFromIni(file, QStringLiteral("SourceDB"))) << c.Name;
            EXPECT_EQ(logon.GetConnectionTitle(), QStringLiteral("u@127.0.0.1:%1:shop").arg(Port())) << c.Name;
            logon.Disconnect();
            EXPECT_FALSE(logon.IsConnected()) << c.Name;
            continue;
        }
        try {
            // Every failure is wrapped with the "via ini" prefix naming the database.
            logon.ConnectFromIni(file, QStringLiteral("SourceDB"));
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Error) << c.Name;
        }
        // No connection may remain after a failure.
        EXPECT_FALSE(logon.IsConnected()) << c.Name;
    }
}

TEST_F(MongoConnectionTest, LogonFromTheCommandLine)
{
    const QString port = QString::number(Port());
    struct TCase
    {
        const char *Name;
        QStringList Params;
        QString Error;
    };
    // Keys are lower case here. Every failure, including a bad port and a refused connection, is
    // wrapped with the "via cmd" prefix naming the database.
    const TCase cases[] = {
        {"user", {"host=127.0.0.1", "port=" + port, "database=shop", "username=u", "password=pw"}, ""},
        {"no user", {"host=127.0.0.1", "port=" + port, "database=shop"}, ""},
        {"wrong password",
         {"host=127.0.0.1", "port=" + port, "database=shop", "username=u", "password=x"},
         "Can not via cmd login database shop. MongoWire: failed to authenticate as \"u\""},
        {"port no number",
         {"host=127.0.0.1", "port=abc", "database=shop"},
         "Can not via cmd login database shop. 'abc' is not a valid integer value"},
        {"nobody listening",
         {"host=127.0.0.1", "port=1", "database=shop"},
         "Can not via cmd login database shop. Connection refused"},
    };
    for (const TCase &c : cases) {
        TMongoLogon logon;
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(logon.ConnectFromParams(c.Params)) << c.Name;
            continue;
        }
        try {
            logon.ConnectFromParams(c.Params);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Error) << c.Name;
        }
        EXPECT_FALSE(logon.IsConnected()) << c.Name;
    }
}

TEST(MongoLogon, NoFormWithoutAWindowLayer)
{
    TMongoLogon logon;
    // With no form maker set, there is no form.
    EXPECT_EQ(logon.GetLogonForm(), nullptr);

    struct TForm : IMongoLogonForm
    {
        TMongoConnection *Connection = nullptr;
        void SetConnection(TMongoConnection *connection) override { Connection = connection; }
    };
    // The maker is static and shared by every TMongoLogon. It is cleared at the end so other tests
    // see none.
    TMongoLogon::SetLogonFormMaker([](TMongoLogonOption &) { return std::make_unique<TForm>(); });
    TMongoLogon windowed;
    // The form is made on the first GetLogonForm call and handed the logon's own connection.
    auto *form = dynamic_cast<TForm *>(windowed.GetLogonForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Connection, &windowed.Connection());
    EXPECT_EQ(windowed.GetLogonForm(), form);  // made once
    TMongoLogon::SetLogonFormMaker(nullptr);
}

TEST(MongoObjectFactory, OwnsOneConnectionSharedByTheDictionary)
{
    // No factory is registered outside this block.
    EXPECT_EQ(MongoObjectFactory(), nullptr);
    {
        TMongoObjectFactory factory;
        // Registered by pointer and unregistered before the block ends, so the global never points
        // to a destroyed factory.
        SetMongoObjectFactory(&factory);
        EXPECT_EQ(MongoObjectFactory(), &factory);
        // The factory, its logon and its dictionary all share one connection object.
        EXPECT_EQ(&factory.GetConnection(), &factory.GetLogon().Connection());
        EXPECT_EQ(factory.GetDictionary().Connection(), &factory.GetConnection());
        SetMongoObjectFactory(nullptr);
    }
}

} // namespace
