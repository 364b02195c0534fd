/*
 * Reads and writes the shared part of a target database's logon settings (the Unicode flag and the
 * SSH tunnel settings) to the settings store and to session ini files, and moves them between a
 * live connection, its tunnel and the option. Each load and save runs the base class first, then
 * the Unicode and SSH keys, then the kind's own keys through the subclass hooks, so a subclass
 * adds only its own keys. SSH passwords are written encrypted and deciphered on load according to
 * the stored flag. It also builds the short title shown for a connection.
 */
#include "targetdb/UDBLogonOption.h"

#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "platform/UPasswordCipher.h"
#include "targetdb/USSHConnection.h"
#include "platform/USettingsStore.h"
#include "platform/uni/UUniConnection.h"

namespace {

QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Accepts "true" in any case and with any surrounding spaces, or any integer other than zero: " 1"
// and "-1" give true, while "False", "0", "yes" and "" give false.
bool TextToBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n != 0;
}

} // namespace

TDBLogonOption::TDBLogonOption() : FSSHOption(std::make_unique<TSSHConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

QString TDBLogonOption::GetRegistryKey() const
{
    // Two kinds get a shorter name in the key, so "PostgreSQL" gives a key ending in
    // "PostgresList" and "SQL Server" one ending in "SqlServerList"; every other kind is used as
    // it stands.
    QString kind = GetDBType();
    if (kind == QLatin1String("PostgreSQL"))
        kind = QStringLiteral("Postgres");
    else if (kind == QLatin1String("SQL Server"))
        kind = QStringLiteral("SqlServer");
    return QStringLiteral("Software\\Brindlex\\") + kind + QStringLiteral("List");
}

void TDBLogonOption::LoadFromRegistry(const QString &entryName)
{
    TLogonOption::LoadFromRegistry(entryName);
    const TSettingsStore entry(GetEntryKey(entryName));
    // An entry without "UseUnicode" gets "0", which TextToBool reads back as false, so a later
    // save writes False for it.
    UseUnicode = entry.ValueExists(QStringLiteral("UseUnicode"))
                     ? BoolText(entry.ReadBool(QStringLiteral("UseUnicode"), false))
                     : QStringLiteral("0");
    UseSSH = entry.ReadBool(QStringLiteral("UseSSH"), false);
    // SSH keys are read only when the tunnel is on; otherwise the SSH option keeps whatever it
    // held before.
    if (UseSSH) {
        TSSHConnectionOption &ssh = SSHOption();
        ssh.SSHHost = entry.ReadString(QStringLiteral("SSHHost"));
        ssh.SSHPort = entry.ReadInteger(QStringLiteral("SSHPort"), 22);
        ssh.SSHUserName = entry.ReadString(QStringLiteral("SSHUserName"));
        ssh.SSHSavePassword = entry.ReadBool(QStringLiteral("SSHSavePassword"), false);
        ssh.SSHPasswordEncrypted = entry.ReadBool(QStringLiteral("SSHPasswordEncrypted"), false);
        // The flag read just above tells DecipherStoredPassword whether the stored text needs
        // deciphering.
        ssh.SSHPassword = DecipherStoredPassword(entry.ReadString(QStringLiteral("SSHPassword")),
                                                 ssh.SSHPasswordEncrypted, QStringLiteral("SSHPassword"),
                                                 QStringLiteral("of the saved logon \"%1\"").arg(entryName));
    }
    // Kind keys come last, through the subclass hook.
    LoadKindFromRegistry(entry);
}

void TDBLogonOption::SaveToRegistry(const QString &entryName) const
{
    TLogonOption::SaveToRegistry(entryName);
    TSettingsStore entry(GetEntryKey(entryName));
    entry.WriteBool(QStringLiteral("UseUnicode"), TextToBool(UseUnicode));
    entry.WriteBool(QStringLiteral("UseSSH"), UseSSH);
    if (UseSSH) {
        const TSSHConnectionOption &ssh = SSHOption();
        entry.WriteString(QStringLiteral("SSHHost"), ssh.SSHHost);
        entry.WriteInteger(QStringLiteral("SSHPort"), ssh.SSHPort);
        entry.WriteString(QStringLiteral("SSHUserName"), ssh.SSHUserName);
        entry.WriteBool(QStringLiteral("SSHSavePassword"), ssh.SSHSavePassword);
        // A save always marks the password as encrypted, because it is either written through
        // EncryptPassword or left empty.
        entry.WriteBool(QStringLiteral("SSHPasswordEncrypted"), true);
        // The password is kept only when saving it was asked for and it is not empty; otherwise an
        // empty text is written over any earlier one.
        entry.WriteString(QStringLiteral("SSHPassword"), ssh.SSHSavePassword && !ssh.SSHPassword.isEmpty()
                                                             ? EncryptPassword(ssh.SSHPassword)
                                                             : QString());
    }
    SaveKindToRegistry(entry);
}

void TDBLogonOption::LoadFromIni(const QString &fileName, const QString &section)
{
    TLogonOption::LoadFromIni(fileName, section);
    const TMyIniFile ini(fileName);
    // Ini files hold the flag as an integer, and a missing key reads as 0, which gives "False".
    UseUnicode = BoolText(ini.ReadInteger(section, QStringLiteral("UseUnicode"), 0) != 0);
    UseSSH = ini.ReadInteger(section, QStringLiteral("UseSSH"), 0) != 0;
    if (UseSSH) {
        TSSHConnectionOption &ssh = SSHOption();
        ssh.SSHHost = ini.ReadString(section, QStringLiteral("SSHHost"), QString());
        ssh.SSHPort = ini.ReadInteger(section, QStringLiteral("SSHPort"), 22);
        ssh.SSHUserName = ini.ReadString(section, QStringLiteral("SSHUserName"), QString());
        ssh.SSHSavePassword = ini.ReadInteger(section, QStringLiteral("SSHSavePassword"), 0) != 0;
        ssh.SSHPasswordEncrypted = ini.ReadInteger(section, QStringLiteral("SSHPasswordEncrypted"), 0) != 0;
        ssh.SSHPassword =
            DecipherStoredPassword(ini.ReadString(section, QStringLiteral("SSHPassword"), QString()),
                                   ssh.SSHPasswordEncrypted, QStringLiteral("SSHPassword"), IniPlace(section, fileName));
    }
    LoadKindFromIni(ini, section);
}

void TDBLogonOption::SaveToIni(const QString &fileName, const QString &section) const
{
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    ini.WriteBool(section, QStringLiteral("UseUnicode"), TextToBool(UseUnicode));
    ini.WriteBool(section, QStringLiteral("UseSSH"), UseSSH);
    ini.WriteString(section, QStringLiteral("DBType"), GetDBType());
    if (UseSSH) {
        const TSSHConnectionOption &ssh = SSHOption();
        ini.WriteString(section, QStringLiteral("SSHHost"), ssh.SSHHost);
        ini.WriteInteger(section, QStringLiteral("SSHPort"), ssh.SSHPort);
        ini.WriteString(section, QStringLiteral("SSHUserName"), ssh.SSHUserName);
        ini.WriteBool(section, QStringLiteral("SSHSavePassword"), ssh.SSHSavePassword);
        ini.WriteBool(section, QStringLiteral("SSHPasswordEncrypted"), true);
        // Here any non-empty password is written encrypted, whatever SSHSavePassword says.
        ini.WriteString(section, QStringLiteral("SSHPassword"),
                        ssh.SSHPassword.isEmpty() ? QString() : EncryptPassword(ssh.SSHPassword));
    }
    SaveKindToIni(ini, section);
}

QString TDBLogonOption::GetDescription() const
{
    // UseSSH shows as "-1" or "0" and UseUnicode as its text, for example "DBType: PostgreSQL,
    // UseSSH: -1, UseUnicode: True".
    return QStringLiteral("DBType: %1, UseSSH: %2, UseUnicode: %3")
        .arg(GetDBType(), UseSSH ? QStringLiteral("-1") : QStringLiteral("0"), UseUnicode);
}

void TDBLogonOption::ReadFromConnectionAndTunnel(const TUniConnection &connection, const TSSHConnection *tunnel)
{
    // UseSSH follows whether the tunnel is active, not whether one exists; an inactive tunnel's
    // settings are still copied, so they are kept for the next connect.
    UseSSH = tunnel && tunnel->IsActive();
    if (tunnel)
        tunnel->AssignTo(SSHOption());
    ReadFromConnection(connection);
}

void TDBLogonOption::ApplyToConnectionAndTunnel(TUniConnection &connection, TSSHConnection *tunnel) const
{
    // With no tunnel, only the connection settings are applied.
    if (tunnel)
        tunnel->AssignFrom(SSHOption());
    ApplyToConnection(connection);
}

QString TDBLogonOption::GetConnectionTitle(const TUniConnection &connection) const
{
    return ConnectionTitle(connection);
}

QString ConnectionTitle(const TUniConnection &connection)
{
    // Each part brings its own separator, and only a trailing ":" is dropped at the end. For
    // example, user "sa", server "db1", port 0 and no database give "sa@db1:" and then "sa@db1"; a
    // user alone gives "sa@", and no parts at all give an empty title.
    QString title;
    if (!connection.Username().isEmpty())
        title += connection.Username() + u'@';
    if (!connection.Server().isEmpty())
        title += connection.Server() + u':';
    if (connection.Port() > 0)
        title += QString::number(connection.Port()) + u':';
    if (!connection.Database().isEmpty())
        title += connection.Database();
    if (title.endsWith(u':'))
        title.chop(1);
    return title;
}
