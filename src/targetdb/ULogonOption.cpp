/*
 * Loads and saves the password part of a logon, either in the settings store under GetEntryKey or
 * in an ini section. It also keeps the recent-logon names and last-used servers under the
 * subclass's GetRegistryKey. Loading reads the encrypted flag before the password, since
 * DecipherStoredPassword needs it. Both save methods mark the password as encrypted and write it
 * enciphered or empty.
 */
#include "targetdb/ULogonOption.h"

#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "platform/UPasswordCipher.h"
#include "platform/USettingsStore.h"

QString TLogonOption::DecipherStoredPassword(const QString &stored, bool encrypted, const QString &key,
                                             const QString &where)
{
    // A password stored as plain text, or an empty one, comes back unchanged.
    if (!encrypted || stored.isEmpty())
        return stored;
    try {
        return DecryptPassword(stored);
    } catch (const Exception &e) {
        // The cipher's message is kept, but the stored text is not; key and where locate it, e.g.
        // "Value of "Password" in section "Logon" of "a.ini" is not an enciphered password: …".
        throw Exception(QStringLiteral("Value of \"%1\" %2 is not an enciphered password: %3")
                            .arg(key, where, e.Message()));
    }
}

QString TLogonOption::IniPlace(const QString &section, const QString &fileName)
{
    return QStringLiteral("in section \"%1\" of \"%2\"").arg(section, fileName);
}

void TLogonOption::LoadFromRegistry(const QString &entryName)
{
    const TSettingsStore entry(GetEntryKey(entryName));
    SavePassword = entry.ReadBool(QStringLiteral("Save Password"), false);
    // Read before Password, because the flag decides whether the stored text is deciphered.
    PasswordEncrypted = entry.ReadBool(QStringLiteral("PasswordEncrypted"), false);
    Password = DecipherStoredPassword(entry.ReadString(QStringLiteral("Password")), PasswordEncrypted,
                                      QStringLiteral("Password"),
                                      QStringLiteral("of the saved logon \"%1\"").arg(entryName));
}

void TLogonOption::SaveToRegistry(const QString &entryName) const
{
    TSettingsStore entry(GetEntryKey(entryName));
    entry.WriteBool(QStringLiteral("Save Password"), SavePassword);
    // Always true, because the Password value written next is either enciphered or empty.
    entry.WriteBool(QStringLiteral("PasswordEncrypted"), true);
    // The registry copy keeps the password only when SavePassword is set; otherwise the value is
    // overwritten with an empty string.
    entry.WriteString(QStringLiteral("Password"),
                      SavePassword && !Password.isEmpty() ? EncryptPassword(Password) : QString());
}

void TLogonOption::LoadFromIni(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    // The ini flags are read as integers, and any non-zero value counts as true.
    SavePassword = ini.ReadInteger(section, QStringLiteral("SavePassword"), 0) != 0;
    PasswordEncrypted = ini.ReadInteger(section, QStringLiteral("PasswordEncrypted"), 0) != 0;
    Password = DecipherStoredPassword(ini.ReadString(section, QStringLiteral("Password"), QString()),
                                      PasswordEncrypted, QStringLiteral("Password"), IniPlace(section, fileName));
}

void TLogonOption::SaveToIni(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteBool(section, QStringLiteral("SavePassword"), SavePassword);
    ini.WriteBool(section, QStringLiteral("PasswordEncrypted"), true);
    // Unlike SaveToRegistry, this writes any non-empty password whatever SavePassword says.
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
    // Taken by value so each name can be edited in place.
    for (QString name : TSettingsStore(GetRegistryKey()).SubKeys()) {
        // "LastTime" is a subkey of the same list but not a saved logon.
        if (name == QLatin1String("LastTime"))
            continue;
        name.replace(QStringLiteral("//"), QStringLiteral("\\"));
        // "_$slash$_" is decoded here as well, though GetEntryKey never produces it.
        name.replace(QStringLiteral("_$slash$_"), QStringLiteral("\\"));
        names << name;
    }
    return names;
}

QString TLogonOption::ReadLastServer(const QString &usage) const
{
    // The value name is built from usage: "Source" gives "LastSourceServer", and "" gives
    // "LastServer".
    return TSettingsStore(GetRegistryKey()).ReadString(QStringLiteral("Last") + usage + QStringLiteral("Server"));
}

void TLogonOption::WriteLastServer(const QString &name, const QString &usage) const
{
    TSettingsStore(GetRegistryKey()).WriteString(QStringLiteral("Last") + usage + QStringLiteral("Server"), name);
}
