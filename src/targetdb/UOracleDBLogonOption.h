#pragma once

#include "targetdb/UDBLogonOption.h"

// Oracle logon settings: a TNS alias ("OCI Connect") or server, port and
// SID/service ("TCP/IP Connect"), and the connect mode.
class TOracleDBLogonOption : public TDBLogonOption
{
public:
    QString Username;
    QString Protocol;
    QString Server;
    QString Port;
    QString Database;
    QString Mode;

    bool Validate() override;
    void LoadFromParams(const QStringList &params) override;
    QString GetCmdLineParams() const override;
    void ReadFromConnection(const TUniConnection &connection) override;
    void ApplyToConnection(TUniConnection &connection) const override;
    QString GetDBType() const override { return QStringLiteral("Oracle"); }

    // Database alone for "OCI Connect", else Server:Port:Database.
    QString GetConnectString() const;
    // "host:port:sid" is a TCP/IP logon; any other text (a TNS alias, an
    // Easy Connect "host:port/service", a descriptor) an OCI one that hands
    // the text to the client as it is.
    void ParseConnectString(const QString &text);

protected:
    void LoadKindFromRegistry(const TSettingsStore &entry) override;
    void SaveKindToRegistry(TSettingsStore &entry) const override;
    void LoadKindFromIni(const TIniFile &ini, const QString &section) override;
    void SaveKindToIni(TIniFile &ini, const QString &section) const override;
};
