#include "targetdb/ULogonOption.h"

#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "platform/UPasswordCipher.h"
#include "platform/USettingsStore.h"

void TLogonOption::LoadFromRegistry(const QString &entryName)
{
    const TSettingsStore entry(GetEntryKey(entryName));
    SavePassword = entry.ReadBool(QStringLiteral("Save Password"), false);
    PasswordEncrypted = entry.ReadBool(QStringLiteral("PasswordEncrypted"), false);
    const QString stored = entry.ReadString(QStringLiteral("Password"));
    Password = PasswordEncrypted && !stored.isEmpty() ? DecryptPassword(stored) : stored;
}

void TLogonOption::SaveToRegistry(const QString &entryName) const
{
    TSettingsStore entry(GetEntryKey(entryName));
    entry.WriteBool(QStringLiteral("Save Password"), SavePassword);
    entry.WriteBool(QStringLiteral("PasswordEncrypted"), true);
    entry.WriteString(QStringLiteral("Password"),
                      SavePassword && !Password.isEmpty() ? EncryptPassword(Password) : QString());
}

void TLogonOption::LoadFromIni(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    SavePassword = ini.ReadInteger(section, QStringLiteral("SavePassword"), 0) != 0;
    PasswordEncrypted = ini.ReadInteger(section, QStringLiteral("PasswordEncrypted"), 0) != 0;
    const QString stored = ini.ReadString(section, QStringLiteral("Password"), QString());
    Password = PasswordEncrypted && !stored.isEmpty() ? DecryptPassword(stored) : stored;
}

void TLogonOption::SaveToIni(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteBool(section, QStringLiteral("SavePassword"), SavePassword);
    ini.WriteBool(section, QStringLiteral("PasswordEncrypted"), true);
    ini.WriteString(section, QStringLiteral("Password"), Password.isEmpty() ? QString() : EncryptPassword(Password));
}

QString TLogonOption::GetEntryKey(const QString &name) const
{
    QString escaped = name;
    escaped.replace(u'\\', QStringLiteral("//"));
    return GetRegistryKey() + u'\\' + escaped;
}

QStringList TLogonOption::GetSavedNames() const
{
    QStringList names;
    for (QString name : TSettingsStore(GetRegistryKey()).SubKeys()) {
        if (name == QLatin1String("LastTime"))
            continue;
        name.replace(QStringLiteral("//"), QStringLiteral("\\"));
        name.replace(QStringLiteral("_$slash$_"), QStringLiteral("\\"));
        names << name;
    }
    return names;
}

QString TLogonOption::ReadLastServer(const QString &usage) const
{
    return TSettingsStore(GetRegistryKey()).ReadString(QStringLiteral("Last") + usage + QStringLiteral("Server"));
}

void TLogonOption::WriteLastServer(const QString &name, const QString &usage) const
{
    TSettingsStore(GetRegistryKey()).WriteString(QStringLiteral("Last") + usage + QStringLiteral("Server"), name);
}
