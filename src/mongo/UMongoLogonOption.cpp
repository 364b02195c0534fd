/*
 * These are the MongoDB logon settings, loaded from and saved to the settings store, a
 * session-file section and command-line arguments. Before connecting, ApplyToConnection copies
 * them onto a TMongoConnection. The store and the session file fall back to localhost, 27017 and
 * "test". The command line instead overwrites every field, leaving host and database empty when
 * they are not given. Each load and save calls the TLogonOption base first, so its keys are
 * handled alongside these.
 */
#include "mongo/UMongoLogonOption.h"

#include "parsing/UConvertError.h"
#include "platform/UIniFile.h"
#include "mongo/UMongoConnection.h"
#include "session/UMyIniFile.h"
#include "platform/USettingsStore.h"
#include "platform/UStringListUtil.h"

#include <limits>

namespace {

const QString kDefaultHost = QStringLiteral("localhost");
constexpr int kDefaultPort = 27017;
const QString kDefaultDatabase = QStringLiteral("test");

// A command-line value: the name the logon reads, or else the name the
// batch-file dialog displays ("mongo_host"), so a copied label also works.
QString Param(const QStringList &params, const QString &name)
{
    // The plain name wins; the "mongo_" form is tried only when the plain value is empty after
    // trimming.
    QString value = StringListUtil::ValueOf(params, name).trimmed();
    if (value.isEmpty())
        value = StringListUtil::ValueOf(params, QStringLiteral("mongo_") + name).trimmed();
    return value;
}

// A time-out of a session-file section: missing means the default.
int ReadTimeout(const TIniFile &ini, const QString &section, const QString &key, int def)
{
    const int value = ini.ReadInteger(section, key, def);
    // A negative time-out is rejected through RaiseBadValue; zero is accepted.
    if (value < 0)
        ini.RaiseBadValue(section, key, QString::number(value), QStringLiteral("a time-out in milliseconds"));
    return value;
}

// A number of the command line; empty gives def.
int ParamNumber(const QStringList &params, const QString &name, int def, int minimum)
{
    const QString text = Param(params, name);
    // An absent or blank argument gives def without checking the minimum.
    if (text.isEmpty())
        return def;
    bool ok = false;
    const int number = text.toInt(&ok);
    // toInt fails on non-digits and on values outside int; with minimum 0, "-5" is rejected with
    // the same message as "abc".
    if (!ok || number < minimum)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return number;
}

} // namespace

bool TMongoLogonOption::Validate()
{
    // Only Host is checked; ErrorMessage holds the text for the caller to show.
    if (Host.isEmpty()) {
        ErrorMessage = QStringLiteral("Please enter Host (hostname or ip).");
        return false;
    }
    return true;
}

void TMongoLogonOption::LoadFromRegistry(const QString &entryName)
{
    TLogonOption::LoadFromRegistry(entryName);
    // The entry holds only host, port, database and user name; AuthDatabase, TLS and time-outs
    // keep the values they had.
    const TSettingsStore entry(GetEntryKey(entryName));
    Host = entry.ReadString(QStringLiteral("Host"), kDefaultHost);
    Port = entry.ReadInteger(QStringLiteral("Port"), kDefaultPort);
    Database = entry.ReadString(QStringLiteral("Database"), kDefaultDatabase);
    Username = entry.ReadString(QStringLiteral("Username"));
}

void TMongoLogonOption::SaveToRegistry(const QString &entryName) const
{
    TLogonOption::SaveToRegistry(entryName);
    TSettingsStore entry(GetEntryKey(entryName));
    entry.WriteString(QStringLiteral("Host"), Host);
    entry.WriteInteger(QStringLiteral("Port"), Port);
    entry.WriteString(QStringLiteral("Database"), Database);
    entry.WriteString(QStringLiteral("Username"), Username);
}

void TMongoLogonOption::LoadFromIni(const QString &fileName, const QString &section)
{
    TLogonOption::LoadFromIni(fileName, section);
    const TMyIniFile ini(fileName);
    Host = ini.ReadString(section, QStringLiteral("Host"), kDefaultHost);
    Port = ini.ReadInteger(section, QStringLiteral("Port"), kDefaultPort);
    Database = ini.ReadString(section, QStringLiteral("Database"), kDefaultDatabase);
    Username = ini.ReadString(section, QStringLiteral("Username"), QString());
    AuthDatabase = ini.ReadString(section, QStringLiteral("AuthDatabase"), QString());
    Tls = ini.ReadBool(section, QStringLiteral("TLS"), false);
    TlsCAFile = ini.ReadString(section, QStringLiteral("TLSCAFile"), QString());
    TlsAllowInvalidCertificates = ini.ReadBool(section, QStringLiteral("TLSAllowInvalidCertificates"), false);
    // A missing time-out key takes the TSocketTimeouts default, not the value held before.
    const TSocketTimeouts defaults;
    Timeouts.ConnectMs = ReadTimeout(ini, section, QStringLiteral("ConnectTimeoutMS"), defaults.ConnectMs);
    Timeouts.ReadMs = ReadTimeout(ini, section, QStringLiteral("SocketTimeoutMS"), defaults.ReadMs);
}

void TMongoLogonOption::SaveToIni(const QString &fileName, const QString &section) const
{
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    // DBType records which logon kind the section belongs to.
    ini.WriteString(section, QStringLiteral("DBType"), GetLogonKind());
    ini.WriteString(section, QStringLiteral("Host"), Host);
    ini.WriteInteger(section, QStringLiteral("Port"), Port);
    ini.WriteString(section, QStringLiteral("Database"), Database);
    ini.WriteString(section, QStringLiteral("Username"), Username);
    ini.WriteString(section, QStringLiteral("AuthDatabase"), AuthDatabase);
    ini.WriteBool(section, QStringLiteral("TLS"), Tls);
    ini.WriteString(section, QStringLiteral("TLSCAFile"), TlsCAFile);
    ini.WriteBool(section, QStringLiteral("TLSAllowInvalidCertificates"), TlsAllowInvalidCertificates);
    ini.WriteInteger(section, QStringLiteral("ConnectTimeoutMS"), Timeouts.ConnectMs);
    ini.WriteInteger(section, QStringLiteral("SocketTimeoutMS"), Timeouts.ReadMs);
}

void TMongoLogonOption::LoadFromParams(const QStringList &params)
{
    // Every field is assigned, so an argument left out clears an earlier value rather than keeping
    // it.
    Host = Param(params, QStringLiteral("Host"));
    Database = Param(params, QStringLiteral("Database"));
    Username = Param(params, QStringLiteral("Username"));
    Password = Param(params, QStringLiteral("Password"));
    AuthDatabase = Param(params, QStringLiteral("authdb"));
    const auto flag = [&](const QString &name) {
        const QString v = Param(params, name).toLower();
        // Case is folded first: "TRUE" and "Yes" give true, while "on" or an absent flag give
        // false.
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
    };
    Tls = flag(QStringLiteral("tls"));
    TlsCAFile = Param(params, QStringLiteral("tlscafile"));
    TlsAllowInvalidCertificates = flag(QStringLiteral("tlsallowinvalidcertificates"));
    // Converted last, so that the logon's message on a bad number names the
    // database of these arguments. A command line without a port means the
    // usual one; only a number that is given and is no number is an error.
    const TSocketTimeouts defaults;
    Timeouts.ConnectMs = ParamNumber(params, QStringLiteral("ConnectTimeoutMS"), defaults.ConnectMs, 0);
    Timeouts.ReadMs = ParamNumber(params, QStringLiteral("SocketTimeoutMS"), defaults.ReadMs, 0);
    // The minimum of INT_MIN lets any int through, negative ports included; Connect rejects ports
    // outside 1 to 65535 when it runs.
    Port = ParamNumber(params, QStringLiteral("Port"), kDefaultPort, std::numeric_limits<int>::min());
}

QString TMongoLogonOption::GetCmdLineParams() const
{
    // The password goes into the text as it is. AuthDatabase, TLS and time-outs are not written
    // here.
    return QStringLiteral(" mongo_username=\"") + Username + QStringLiteral("\" mongo_password=\"") + Password +
           QStringLiteral("\" mongo_host=\"") + Host + QStringLiteral("\" mongo_database=\"") + Database +
           QStringLiteral("\" mongo_port=\"") + QString::number(Port) + u'"';
}

void TMongoLogonOption::ApplyToConnection(TMongoConnection &connection) const
{
    connection.Host = Host;
    connection.Port = Port;
    connection.Database = Database;
    connection.Username = Username;
    // An empty password is copied as empty; TMongoLogon fills in its fallback password after this
    // call.
    connection.Password = Password;
    connection.AuthDatabase = AuthDatabase;
    connection.Tls.Enabled = Tls;
    connection.Tls.CAFile = TlsCAFile;
    connection.Tls.AllowInvalidCertificates = TlsAllowInvalidCertificates;
    connection.Timeouts = Timeouts;
}

QString TMongoLogonOption::GetConnectionTitle(const TMongoConnection &connection) const
{
    // User "reader", host "db", port 27017 and database "test" give "reader@db:27017:test";
    // without a user the title starts with "@".
    return connection.Username + u'@' + connection.Host + u':' + QString::number(connection.Port) + u':' +
           connection.Database;
}
