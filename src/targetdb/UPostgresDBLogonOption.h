#pragma once

#include "targetdb/UDBLogonOption.h"

// PostgreSQL logon settings: server, port, database and user.
class TPostgresDBLogonOption : public TDBLogonOption
{
public:
    QString Username;
    QString Server;
    int Port = 5432;
    QString Database;

    bool Validate() override;
    // "postgres_server", "postgres_port", "postgres_database",
    // "postgres_username", "postgres_password"; the last three fall back to
    // "database", "username" and "password".
    void LoadFromParams(const QStringList &params) override;
    QString GetCmdLineParams() const override;
    void ReadFromConnection(const TUniConnection &connection) override;
    void ApplyToConnection(TUniConnection &connection) const override;
    QString GetDBType() const override { return QStringLiteral("Postgres"); }

protected:
    void LoadKindFromRegistry(const TSettingsStore &entry) override;
    void SaveKindToRegistry(TSettingsStore &entry) const override;
    void LoadKindFromIni(const TIniFile &ini, const QString &section) override;
    void SaveKindToIni(TIniFile &ini, const QString &section) const override;
};
