#pragma once

#include "targetdb/ULogonOption.h"
#include "targetdb/USSHConnectionOption.h"

#include <memory>

class TUniConnection;
class TSSHConnection;

// Logon settings of a target database: the base settings plus Unicode and
// the optional SSH tunnel. Subclasses add the settings of one database kind.
class TDBLogonOption : public TLogonOption
{
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    QString UseUnicode = QStringLiteral("False");  // "True"/"False", copied into the connection
    bool UseSSH = false;
    TSSHConnectionOption &SSHOption() { return *FSSHOption; }
    const TSSHConnectionOption &SSHOption() const { return *FSSHOption; }

    QString GetRegistryKey() const override;
    void LoadFromRegistry(const QString &entryName) override;
    void SaveToRegistry(const QString &entryName) const override;
    void LoadFromIni(const QString &fileName, const QString &section) override;
    void SaveToIni(const QString &fileName, const QString &section) const override;
    QString GetLogonKind() const override { return GetDBType(); }
    QString GetDescription() const override;

    virtual void ReadFromConnection(const TUniConnection &connection) = 0;
    virtual void ApplyToConnection(TUniConnection &connection) const = 0;
    virtual QString GetDBType() const = 0;
    virtual void ReadFromConnectionAndTunnel(const TUniConnection &connection, const TSSHConnection *tunnel);
    virtual void ApplyToConnectionAndTunnel(TUniConnection &connection, TSSHConnection *tunnel) const;
    virtual void PrepareConnection(TUniConnection &connection) const {}
    virtual void AfterConnect(TUniConnection &connection) const {}
    virtual QString GetConnectionTitle(const TUniConnection &connection) const;

protected:
    // The kind's own keys, written after the base and SSH keys.
    virtual void LoadKindFromRegistry(const class TSettingsStore &entry) = 0;
    virtual void SaveKindToRegistry(class TSettingsStore &entry) const = 0;
    virtual void LoadKindFromIni(const class TIniFile &ini, const QString &section) = 0;
    virtual void SaveKindToIni(class TIniFile &ini, const QString &section) const = 0;

private:
    std::unique_ptr<TSSHConnectionOption> FSSHOption;
};

// user@server:port:database, each part only when set, no trailing ":".
QString ConnectionTitle(const TUniConnection &connection);
