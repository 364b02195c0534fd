/*
 * Keeps the logon settings for a PostgreSQL target and moves them between command-line parameters,
 * the data-access connection, the settings store and INI files. Validate checks the required
 * fields before a connect. A Port entry missing from the store or INI file falls back to 5432.
 */
#include "targetdb/UPostgresDBLogonOption.h"

#include "platform/UExceptions.h"
#include "platform/UIniFile.h"
#include "platform/USettingsStore.h"
#include "platform/UStringListUtil.h"
#include "platform/uni/UUniConnection.h"

namespace {

// Looks up "postgres_<name>" first. The plain name is consulted only when that value is empty and
// fallBack is set, so postgres_database=b with database=a gives b, and database=a alone gives a.
// Results are trimmed.
QString Param(const QStringList &params, const QString &name, bool fallBack)
{
    const QString specific = StringListUtil::ValueOf(params, QStringLiteral("postgres_") + name).trimmed();
    if (!specific.isEmpty() || !fallBack)
        return specific;
    return StringListUtil::ValueOf(params, name).trimmed();
}

} // namespace

bool TPostgresDBLogonOption::Validate()
{
    // Checks Server, then Username, then Database, and reports only the first one that is missing;
    // an empty password is accepted.
    if (Server.isEmpty())
        ErrorMessage = QStringLiteral("Please enter Server.");
    else if (Username.isEmpty())
        ErrorMessage = QStringLiteral("Please enter Username.");
    else if (Database.isEmpty())
        ErrorMessage = QStringLiteral("Please select or input Database");
    else
        return true;
    return false;
}

void TPostgresDBLogonOption::LoadFromParams(const QStringList &params)
{
    Server = Param(params, QStringLiteral("server"), false);
    // Server and port have no plain-name fallback. A missing port keeps the current Port, while a
    // non-numeric one such as "54x" raises.
    const QString port = Param(params, QStringLiteral("port"), false);
    if (!port.isEmpty()) {
        bool ok = false;
        Port = port.toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid port number").arg(port));
    }
    Database = Param(params, QStringLiteral("database"), true);
    Username = Param(params, QStringLiteral("username"), true);
    Password = Param(params, QStringLiteral("password"), true);
}

QString TPostgresDBLogonOption::GetCmdLineParams() const
{
    // Writes the same postgres_ names that LoadFromParams reads first, so the output can be read
    // back. The port is always included, even at its default.
    return QStringLiteral(" postgres_username=\"") + Username + QStringLiteral("\" postgres_password=\"") + Password +
           QStringLiteral("\" postgres_server=\"") + Server + QStringLiteral("\" postgres_port=\"") +
           QString::number(Port) + QStringLiteral("\" postgres_database=\"") + Database + u'"';
}

void TPostgresDBLogonOption::ApplyToConnection(TUniConnection &connection) const
{
    connection.SetUsername(Username);
    connection.SetPassword(Password);
    connection.SetServer(Server);
    connection.SetPort(Port);
    connection.SetDatabase(Database);
    // UseUnicode comes from the base class and travels as a driver-specific option, not as a plain
    // connection setting.
    connection.SetSpecificOption(QStringLiteral("UseUnicode"), UseUnicode);
}

void TPostgresDBLogonOption::ReadFromConnection(const TUniConnection &connection)
{
    Username = connection.Username();
    Password = connection.Password();
    Server = connection.Server();
    Port = connection.Port();
    Database = connection.Database();
    UseUnicode = connection.SpecificOption(QStringLiteral("UseUnicode"));
}

void TPostgresDBLogonOption::LoadKindFromRegistry(const TSettingsStore &entry)
{
    // The four Kind methods neither read nor write the password.
    Username = entry.ReadString(QStringLiteral("Username"));
    Server = entry.ReadString(QStringLiteral("Server"));
    Port = entry.ReadInteger(QStringLiteral("Port"), 5432);
    Database = entry.ReadString(QStringLiteral("Database"));
}

void TPostgresDBLogonOption::SaveKindToRegistry(TSettingsStore &entry) const
{
    entry.WriteString(QStringLiteral("Username"), Username);
    entry.WriteString(QStringLiteral("Server"), Server);
    entry.WriteInteger(QStringLiteral("Port"), Port);
    entry.WriteString(QStringLiteral("Database"), Database);
}

void TPostgresDBLogonOption::LoadKindFromIni(const TIniFile &ini, const QString &section)
{
    Username = ini.ReadString(section, QStringLiteral("Username"), QString());
    Server = ini.ReadString(section, QStringLiteral("Server"), QString());
    Port = ini.ReadInteger(section, QStringLiteral("Port"), 5432);
    Database = ini.ReadString(section, QStringLiteral("Database"), QString());
}

void TPostgresDBLogonOption::SaveKindToIni(TIniFile &ini, const QString &section) const
{
    ini.WriteString(section, QStringLiteral("Username"), Username);
    ini.WriteString(section, QStringLiteral("Server"), Server);
    ini.WriteInteger(section, QStringLiteral("Port"), Port);
    ini.WriteString(section, QStringLiteral("Database"), Database);
}
