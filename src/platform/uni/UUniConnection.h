#pragma once

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class TUniProvider;
class TUniQuery;

// A connection to one target database through a named provider: "Oracle"
// (OCI of an installed Instant Client) or "PostgreSQL" (libpq). The settings
// take effect at the next Connect. Specific options are name=value texts
// compared without regard to case: "Direct", "UseUnicode", "CharLength",
// "ConnectMode" (cmNormal, cmSysDBA, cmSysOper), "ClientLibrary" (the OCI
// library path) and "ConnectionTimeout" (seconds).
//
// Without StartTransaction every statement commits by itself; after it,
// statements wait for Commit or Rollback. Queries bound to the connection are
// closed and unprepared when it disconnects.
class TUniConnection
{
public:
    TUniConnection();
    ~TUniConnection();
    TUniConnection(const TUniConnection &) = delete;
    TUniConnection &operator=(const TUniConnection &) = delete;

    const QString &ProviderName() const noexcept { return FProviderName; }
    // Disconnects, and makes bound queries list their parameters anew.
    void SetProviderName(const QString &name);
    const QString &Server() const noexcept { return FServer; }
    void SetServer(const QString &server) { FServer = server; }
    int Port() const noexcept { return FPort; }
    void SetPort(int port) { FPort = port; }
    const QString &Username() const noexcept { return FUsername; }
    void SetUsername(const QString &username) { FUsername = username; }
    const QString &Password() const noexcept { return FPassword; }
    void SetPassword(const QString &password) { FPassword = password; }
    const QString &Database() const noexcept { return FDatabase; }
    void SetDatabase(const QString &database) { FDatabase = database; }

    // Empty when the option is not set.
    QString SpecificOption(const QString &name) const;
    void SetSpecificOption(const QString &name, const QString &value);
    // All options, keyed by lower-case name.
    const QMap<QString, QString> &SpecificOptions() const noexcept { return FOptions; }

    // Logs on; does nothing when connected. Raises EUniError with the
    // database's or the client library's message.
    void Connect();
    void Disconnect() noexcept;
    bool Connected() const noexcept { return FProvider != nullptr; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // See TUniProvider::InputPending; false when not connected.
    bool InputPending() const { return FProvider && ProviderInputPending(); }

    QString ServerVersion() const;
    QString ServerVersionFull() const;

    // Asks the server to stop the statement now running on this connection,
    // from another thread (see TUniProvider::Cancel); the caller keeps the
    // connection alive meanwhile.
    void Cancel() noexcept;

    // Runs one statement without parameters; returns the rows it affected.
    qint64 ExecSQL(const QString &sql);

    // The provider of the open session; raises EUniError when not connected.
    TUniProvider &Provider() const;

private:
    friend class TUniQuery;
    bool ProviderInputPending() const;
    void AttachQuery(TUniQuery *query);
    void DetachQuery(TUniQuery *query) noexcept;

    QString FProviderName;
    QString FServer;
    int FPort = 0;
    QString FUsername;
    QString FPassword;
    QString FDatabase;
    QMap<QString, QString> FOptions;
    std::unique_ptr<TUniProvider> FProvider;
    std::vector<TUniQuery *> FQueries; // bound queries, not owned
};
