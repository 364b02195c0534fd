#pragma once

#include <QString>
#include <QStringList>

// Base of the logon settings of both sides (MongoDB and the target
// database): the password with its saved flag, the per-user list of recent
// logons and the stored-password cipher. Passwords are plain in memory and
// enciphered wherever they are stored.
class TLogonOption
{
public:
    virtual ~TLogonOption() = default;

    QString Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    QString ErrorMessage;

    // Settings path of the recent-logon list, e.g. "Software\Brindlex\MongoList".
    virtual QString GetRegistryKey() const = 0;
    // False with ErrorMessage set when a required setting is missing.
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(const QString &entryName);
    virtual void SaveToRegistry(const QString &entryName) const;
    virtual void LoadFromIni(const QString &fileName, const QString &section);
    virtual void SaveToIni(const QString &fileName, const QString &section) const;
    virtual QString GetLogonKind() const = 0;
    virtual void LoadFromParams(const QStringList &params) = 0;
    virtual QString GetCmdLineParams() const = 0;
    virtual QString GetDescription() const { return {}; }

    // GetRegistryKey + "\" + the name with each backslash written "//".
    QString GetEntryKey(const QString &name) const;
    // Saved entry names, "LastTime" left out, "//" and "_$slash$_" turned
    // back into backslashes.
    QStringList GetSavedNames() const;
    // The "Last" + usage + "Server" value; usage "Source", "Dest" or "".
    QString ReadLastServer(const QString &usage) const;
    void WriteLastServer(const QString &name, const QString &usage) const;

    // A stored password, deciphered when encrypted says it is enciphered. A
    // text that does not decipher raises an error naming key and where
    // (a section of a file, an entry of the recent logons) but never the
    // text: enciphered with the program's fixed key, it is the password.
    static QString DecipherStoredPassword(const QString &stored, bool encrypted, const QString &key,
                                          const QString &where);
    static QString IniPlace(const QString &section, const QString &fileName);
};
