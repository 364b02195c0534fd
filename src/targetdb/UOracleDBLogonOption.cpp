/*
 * Holds Oracle logon fields and moves them between command-line parameters, a TUniConnection, the
 * settings store and INI sections. Database holds either a whole connect text (Protocol "OCI
 * Connect") or just the SID, with Server and Port beside it ("TCP/IP Connect"). ParseConnectString
 * splits a text into those fields, and GetConnectString joins them back, so GetCmdLineParams and
 * LoadFromParams round-trip through the same form. The settings store and INI hold Username,
 * Protocol, Server, Port, Database and Mode, but not Password or UseUnicode.
 */
#include "targetdb/UOracleDBLogonOption.h"

#include "platform/UIniFile.h"
#include "platform/USettingsStore.h"
#include "platform/UStringListUtil.h"
#include "platform/uni/UUniConnection.h"

namespace {

// The "oracle_" argument, else the plain one.
QString Param(const QStringList &params, const QString &name)
{
    // With both oracle_username=scott and username=x given, this yields "scott"; an empty or blank
    // specific value falls back to the plain one.
    const QString specific = StringListUtil::ValueOf(params, QStringLiteral("oracle_") + name).trimmed();
    return specific.isEmpty() ? StringListUtil::ValueOf(params, name).trimmed() : specific;
}

} // namespace

bool TOracleDBLogonOption::Validate()
{
    // The checks run in this order and only the first missing value is reported in ErrorMessage.
    if (Username.isEmpty())
        ErrorMessage = QStringLiteral("Please enter Username.");
    else if (Password.isEmpty())
        ErrorMessage = QStringLiteral("Please enter Password.");
    else if (Database.isEmpty())
        ErrorMessage = QStringLiteral("Please select or input Database");
    else
        return true;
    return false;
}

void TOracleDBLogonOption::LoadFromParams(const QStringList &params)
{
    Username = Param(params, QStringLiteral("username"));
    Password = Param(params, QStringLiteral("password"));
    // The protocol follows from what is given: a "host:port:sid" makes a
    // TCP/IP logon, anything else (a TNS alias, "host:port/service") is
    // handed to the Oracle client as it is.
    ParseConnectString(Param(params, QStringLiteral("database")));
    const QString mode = StringListUtil::ValueOf(params, QStringLiteral("oracle_mode")).trimmed();
    // A value from oracle_mode is lower-cased, while one from plain mode is taken as written;
    // ApplyToConnection lower-cases again before mapping.
    Mode = mode.isEmpty() ? StringListUtil::ValueOf(params, QStringLiteral("mode")).trimmed() : mode.toLower();
    const QString unicode = StringListUtil::ValueOf(params, QStringLiteral("oracle_unicode")).trimmed();
    UseUnicode = unicode.isEmpty() ? StringListUtil::ValueOf(params, QStringLiteral("unicode")).trimmed() : unicode.toLower();
    // No unicode argument at all means "False".
    if (UseUnicode.isEmpty())
        UseUnicode = QStringLiteral("False");
}

QString TOracleDBLogonOption::GetCmdLineParams() const
{
    // Each value is written in double quotes under its oracle_ name, with a leading space, so the
    // text can be appended to other arguments. The database is written through GetConnectString,
    // so LoadFromParams reparses it into the same fields.
    return QStringLiteral(" oracle_username=\"") + Username + QStringLiteral("\" oracle_password=\"") + Password +
           QStringLiteral("\" oracle_database=\"") + GetConnectString() + QStringLiteral("\" oracle_mode=\"") + Mode +
           QStringLiteral("\" oracle_unicode=\"") + UseUnicode + u'"';
}

QString TOracleDBLogonOption::GetConnectString() const
{
    // For example, Server "db1", Port "1521" and Database "ORCL" give "db1:1521:ORCL".
    if (Protocol == QLatin1String("OCI Connect"))
        return Database;
    return Server + u':' + Port + u':' + Database;
}

void TOracleDBLogonOption::ParseConnectString(const QString &text)
{
    // Clearing first keeps parts of an earlier parse from surviving into an OCI result.
    Server.clear();
    Port.clear();
    Database.clear();
    const QStringList parts = text.split(u':');
    // "db1:1521:ORCL" is TCP/IP. "db1:1521/orcl" (has a slash), a parenthesised descriptor,
    // "db1:1521" (two parts) and an empty text (one part) all become OCI Connect, with the whole
    // text in Database.
    const bool hostPortSid = parts.size() == 3 && !text.contains(u'/') && !text.contains(u'(');
    if (!hostPortSid) {
        Protocol = QStringLiteral("OCI Connect");
        Database = text;
        return;
    }
    Protocol = QStringLiteral("TCP/IP Connect");
    Server = parts.value(0);
    Port = parts.value(1);
    Database = parts.value(2);
}

void TOracleDBLogonOption::ApplyToConnection(TUniConnection &connection) const
{
    connection.SetUsername(Username);
    connection.SetPassword(Password);
    // A Database with fewer than two colons goes through GetConnectString. One that already holds
    // a host:port:sid text is used as it is, so it is not prefixed a second time.
    connection.SetServer(Database.count(u':') < 2 ? GetConnectString() : Database);
    // A host:port:sid server turns Direct on; otherwise Direct keeps whatever the connection had,
    // which HasClientLoader then reads.
    if (connection.Server().count(u':') > 1)
        connection.SetSpecificOption(QStringLiteral("Direct"), QStringLiteral("True"));
    connection.SetSpecificOption(QStringLiteral("UseUnicode"), UseUnicode);
    // CharLength is "1" only when UseUnicode reads "true" in any case, and "0" otherwise.
    connection.SetSpecificOption(QStringLiteral("CharLength"),
                                 UseUnicode.toLower() == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0"));
    const QString mode = Mode.toLower();
    // Any mode other than sysdba or sysoper, including an empty one, connects as cmNormal.
    connection.SetSpecificOption(QStringLiteral("ConnectMode"), mode == QLatin1String("sysdba")    ? QStringLiteral("cmSysDBA")
                                                                : mode == QLatin1String("sysoper") ? QStringLiteral("cmSysOper")
                                                                                                   : QStringLiteral("cmNormal"));
}

void TOracleDBLogonOption::ReadFromConnection(const TUniConnection &connection)
{
    Username = connection.Username();
    Password = connection.Password();
    // The server text goes through the same parse as a database argument, so Protocol, Server,
    // Port and Database are rebuilt from it.
    ParseConnectString(connection.Server());
    const QString mode = connection.SpecificOption(QStringLiteral("ConnectMode"));
    // This reverses the ApplyToConnection mapping, with any unknown ConnectMode read back as
    // "normal".
    Mode = mode == QLatin1String("cmSysDBA")    ? QStringLiteral("sysdba")
           : mode == QLatin1String("cmSysOper") ? QStringLiteral("sysoper")
                                                : QStringLiteral("normal");
    // The option is copied as it is, with no default of "False" as in LoadFromParams.
    UseUnicode = connection.SpecificOption(QStringLiteral("UseUnicode"));
}

void TOracleDBLogonOption::LoadKindFromRegistry(const TSettingsStore &entry)
{
    Username = entry.ReadString(QStringLiteral("Username"));
    Protocol = entry.ReadString(QStringLiteral("Protocol"));
    Server = entry.ReadString(QStringLiteral("Server"));
    Port = entry.ReadString(QStringLiteral("Port"));
    Database = entry.ReadString(QStringLiteral("Database"));
    Mode = entry.ReadString(QStringLiteral("Mode"));
}

void TOracleDBLogonOption::SaveKindToRegistry(TSettingsStore &entry) const
{
    entry.WriteString(QStringLiteral("Username"), Username);
    entry.WriteString(QStringLiteral("Protocol"), Protocol);
    entry.WriteString(QStringLiteral("Server"), Server);
    entry.WriteString(QStringLiteral("Port"), Port);
    entry.WriteString(QStringLiteral("Database"), Database);
    entry.WriteString(QStringLiteral("Mode"), Mode);
}

void TOracleDBLogonOption::LoadKindFromIni(const TIniFile &ini, const QString &section)
{
    Username = ini.ReadString(section, QStringLiteral("Username"), QString());
    Protocol = ini.ReadString(section, QStringLiteral("Protocol"), QString());
    Server = ini.ReadString(section, QStringLiteral("Server"), QString());
    // Only Port has a default, "1521", when the INI key is absent; the settings-store load has no
    // such default.
    Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("1521"));
    Database = ini.ReadString(section, QStringLiteral("Database"), QString());
    Mode = ini.ReadString(section, QStringLiteral("Mode"), QString());
}

void TOracleDBLogonOption::SaveKindToIni(TIniFile &ini, const QString &section) const
{
    ini.WriteString(section, QStringLiteral("Username"), Username);
    ini.WriteString(section, QStringLiteral("Protocol"), Protocol);
    ini.WriteString(section, QStringLiteral("Server"), Server);
    ini.WriteString(section, QStringLiteral("Port"), Port);
    ini.WriteString(section, QStringLiteral("Database"), Database);
    ini.WriteString(section, QStringLiteral("Mode"), Mode);
}
