/*
 * Tests the Oracle and Postgres logon options in their three stores (a section of the session ini
 * file, the registry and the command line), plus how they fill and read a TUniConnection.
 * Passwords in the ini file are enciphered with EncryptPassword. A stored value that fails to
 * decipher is reported with its key, section and file. For Oracle, a connect text of the form
 * host:port:sid selects the TCP/IP protocol and a direct connection, while an alias or Easy
 * Connect text is passed to the Oracle client unchanged.
 */
#include "TestSupport.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"
#include "targetdb/UOracleDBLogonOption.h"
#include "platform/UPasswordCipher.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "platform/uni/UUniConnection.h"

#include <gtest/gtest.h>

TEST(OracleDBLogonOption, SessionSectionKeysInTheirWriteOrderAndBack)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("job.uld");
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "tiger";
    option.Protocol = "TCP/IP Connect";
    option.Server = "dbhost";
    option.Port = "1521";
    option.Database = "orcl";
    option.Mode = "normal";
    option.UseUnicode = "True";
    option.UseSSH = true;
    option.SSHOption().SSHHost = "bastion";
    option.SSHOption().SSHUserName = "ops";
    option.SSHOption().SSHPassword = "ssh-pw";
    option.SaveToIni(path, "TargetDB");

    const TIniFile ini(path);
    // Keys come out in write order: the base password keys, UseUnicode, UseSSH and DBType, then
    // the SSH keys, then the Oracle fields.
    EXPECT_EQ(ini.ReadSection("TargetDB"),
              QStringList({"SavePassword", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "DBType", "SSHHost",
                           "SSHPort", "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword",
                           "Username", "Protocol", "Server", "Port", "Database", "Mode"}));
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Oracle");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPassword", ""), EncryptPassword("ssh-pw"));

    TOracleDBLogonOption loaded;
    loaded.LoadFromIni(path, "TargetDB");
    EXPECT_EQ(loaded.Password, "tiger");
    EXPECT_EQ(loaded.UseUnicode, "True");
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption().SSHPassword, "ssh-pw");
    // SSHPort was never set, so it loads as 22.
    EXPECT_EQ(loaded.SSHOption().SSHPort, 22);
    EXPECT_EQ(loaded.GetConnectString(), "dbhost:1521:orcl");
    // UseSSH true is shown as -1 in the description.
    EXPECT_EQ(loaded.GetDescription(), "DBType: Oracle, UseSSH: -1, UseUnicode: True");

    // Loading a section that holds only Username puts the other fields back to their defaults
    // instead of keeping the previous load's values.
    TestSupport::WriteFile(path, "[TargetDB]\r\nUsername=u\r\n");
    loaded.LoadFromIni(path, "TargetDB");
    EXPECT_EQ(loaded.Port, "1521");
    EXPECT_FALSE(loaded.UseSSH);
    EXPECT_EQ(loaded.UseUnicode, "False");
}

// "not a Hex String" alone did not say which of two passwords of which
// section was broken; the stored text itself is never shown, as it is the
// password under the program's fixed key.
TEST(OracleDBLogonOption, APasswordThatDoesNotDecipherNamesItsKey)
{
    // Each case marks a password as enciphered while its value is plain text, which is not hex.
    // Loading must throw, and the expected message names the key and the file path around the
    // cipher's own error.
    TestSupport::TempDir dir;
    const QString path = dir.Path("job.uld");
    const struct
    {
        QByteArray Section;
        const char *Key;
    } cases[] = {
        {"PasswordEncrypted=1\r\nPassword=secret-in-clear\r\n", "Password"},
        {"UseSSH=1\r\nSSHPasswordEncrypted=1\r\nSSHPassword=also-in-clear\r\n", "SSHPassword"},
    };
    for (const auto &c : cases) {
        TestSupport::WriteFile(path, "[TargetDB]\r\nUsername=u\r\n" + c.Section);
        try {
            TOracleDBLogonOption().LoadFromIni(path, "TargetDB");
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
            ADD_FAILURE() << "no error for " << c.Key;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Value of \"%1\" in section \"TargetDB\" of \"%2\" is not an "
                                                  "enciphered password: Error: not a Hex String")
                                       .arg(c.Key, path));
        }
    }
}

TEST(OracleDBLogonOption, ConnectStringAndConnectionSettings)
{
    // First case: OCI with no server takes the whole host:port:sid from Database and connects
    // directly. Second: TCP/IP joins Server, Port and Database, and the mode matches in any letter
    // case. Third: OCI with server fields set uses only Database and leaves Direct unset. An empty
    // mode gives cmNormal.
    struct Case
    {
        QString protocol, server, port, database, mode;
        QString expectServer, expectDirect, expectMode;
    } cases[] = {
        {"OCI Connect", "", "", "dbhost:1521:orcl", "", "dbhost:1521:orcl", "True", "cmNormal"},
        {"TCP/IP Connect", "h", "1521", "orcl", "SYSDBA", "h:1521:orcl", "True", "cmSysDBA"},
        {"OCI Connect", "h", "1521", "orcl", "sysoper", "orcl", "", "cmSysOper"},
    };
    for (const Case &c : cases) {
        TOracleDBLogonOption option;
        option.Protocol = c.protocol;
        option.Server = c.server;
        option.Port = c.port;
        option.Database = c.database;
        option.Mode = c.mode;
        TUniConnection connection;
        option.ApplyToConnection(connection);
        EXPECT_EQ(connection.Server(), c.expectServer);
        EXPECT_EQ(connection.SpecificOption("Direct"), c.expectDirect) << c.database.toStdString();
        EXPECT_EQ(connection.SpecificOption("ConnectMode"), c.expectMode);
        EXPECT_EQ(connection.SpecificOption("CharLength"), "0");

        TOracleDBLogonOption back;
        back.ReadFromConnection(connection);
        // Read back from the connection, the mode is lower-case, and normal when none was given.
        EXPECT_EQ(back.Mode, c.mode.isEmpty() ? "normal" : c.mode.toLower());
    }
    TOracleDBLogonOption option;
    // Two colons mean host:port:sid and select TCP/IP; a plain name selects OCI and clears Server.
    option.ParseConnectString("h:1522:sales");
    EXPECT_EQ(option.Protocol, "TCP/IP Connect");
    EXPECT_EQ(option.Port, "1522");
    option.ParseConnectString("PROD");
    EXPECT_EQ(option.Protocol, "OCI Connect");
    EXPECT_EQ(option.Database, "PROD");
    EXPECT_EQ(option.Server, "");
}

TEST(OracleDBLogonOption, CommandLineTakesOracleNamesFirst)
{
    TOracleDBLogonOption option;
    // oracle_ keys win over the plain ones, so password=mongo-pw is ignored. A plain key is used
    // when no oracle_ form is given, key names match in any letter case, values are trimmed and
    // the mode is lower-cased.
    option.LoadFromParams({"Username=shared", "oracle_password= ora-pw ", "password=mongo-pw", "DATABASE=orcl",
                           "oracle_mode=SYSDBA", "unicode=True"});
    EXPECT_EQ(option.Username, "shared");
    EXPECT_EQ(option.Password, "ora-pw");
    EXPECT_EQ(option.Database, "orcl");
    EXPECT_EQ(option.Mode, "sysdba");
    EXPECT_EQ(option.UseUnicode, "True");
    // An empty list sets UseUnicode back to False rather than keeping True.
    option.LoadFromParams({});
    EXPECT_EQ(option.UseUnicode, "False");

    option.Username = "u";
    option.Password = "";
    option.Database = "d";
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Password.");
}

// The command line gives one connect text; the protocol follows from it. An
// alias or an Easy Connect text reaches the Oracle client as it is, a
// host:port:sid becomes a TCP/IP logon.
TEST(OracleDBLogonOption, CommandLineConnectTextChoosesTheProtocol)
{
    const struct
    {
        QString database, protocol, server, expectServer, expectDirect;
    } cases[] = {
        {"orcl", "OCI Connect", "", "orcl", ""},
        {"dbhost:1521:orcl", "TCP/IP Connect", "dbhost", "dbhost:1521:orcl", "True"},
        {"dbhost:1521/orclpdb1", "OCI Connect", "", "dbhost:1521/orclpdb1", ""},
        {"dbhost/orclpdb1", "OCI Connect", "", "dbhost/orclpdb1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        TOracleDBLogonOption option;
        option.LoadFromParams({"oracle_username=scott", "oracle_password=tiger", "oracle_database=" + c.database});
        EXPECT_EQ(option.Protocol, c.protocol);
        EXPECT_EQ(option.Server, c.server);
        // For all four forms GetConnectString returns the text as given; only the host:port:sid
        // form fills Server and sets Direct.
        EXPECT_EQ(option.GetConnectString(), c.database);
        EXPECT_TRUE(option.Validate()) << option.ErrorMessage.toStdString();
        TUniConnection connection;
        option.ApplyToConnection(connection);
        EXPECT_EQ(connection.Server(), c.expectServer);
        EXPECT_EQ(connection.SpecificOption("Direct"), c.expectDirect);
    }
}

TEST(OracleDBLogonOption, RegistryEntryAndTitle)
{
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "tiger";
    option.SavePassword = true;
    option.Database = "orcl";
    option.Protocol = "OCI Connect";
    // The registry key depends on the database kind; SavePassword is set, so the password is
    // stored and read back.
    EXPECT_EQ(option.GetRegistryKey(), "Software\\Brindlex\\OracleList");
    option.SaveToRegistry("scott@orcl");
    TOracleDBLogonOption loaded;
    loaded.LoadFromRegistry("scott@orcl");
    EXPECT_EQ(loaded.Password, "tiger");
    EXPECT_EQ(loaded.Database, "orcl");
    EXPECT_EQ(loaded.UseUnicode, "False");

    TUniConnection connection;
    connection.SetUsername("scott");
    connection.SetServer("h:1521:orcl");
    // The title is built from the connection's user and server, not from the option's own
    // Database.
    EXPECT_EQ(option.GetConnectionTitle(connection), "scott@h:1521:orcl");
}

TEST(PostgresDBLogonOption, ParamsFallBackAndApplyToConnection)
{
    TPostgresDBLogonOption option;
    // The postgres_ keys give server and port, and the plain keys supply database, username and
    // password. The port text becomes the number 5433, and a port that is not a number throws.
    option.LoadFromParams({"postgres_server=127.0.0.1", "postgres_port=5433", "database=sales", "username=etl",
                           "password=pw"});
    TUniConnection connection;
    option.ApplyToConnection(connection);
    EXPECT_EQ(connection.Server(), "127.0.0.1");
    EXPECT_EQ(connection.Port(), 5433);
    EXPECT_EQ(connection.Database(), "sales");
    EXPECT_EQ(option.GetConnectionTitle(connection), "etl@127.0.0.1:5433:sales");
    EXPECT_EQ(option.GetRegistryKey(), "Software\\Brindlex\\PostgresList");
    EXPECT_THROW(option.LoadFromParams({"postgres_port=abc"}), Exception);
}
