#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDBLogonOption;
class TUniConnection;
class TSSHConnection;

// Logs on to the target database: owns the one target connection, the SSH
// tunnel it may go through and the logon settings of its database kind.
// The connection object lives as long as the logon, so everything that
// borrows it stays valid when the kind changes.
class TDBLogon
{
public:
    explicit TDBLogon(const QString &kind);
    ~TDBLogon();

    const QString &Kind() const { return FKind; }
    // Switches to another database kind (while disconnected): a new logon
    // option and the kind's provider on the same connection object.
    void SetKind(const QString &kind);

    TUniConnection &Connection() const { return *FConnection; }
    TSSHConnection &Tunnel() const { return *FTunnel; }
    TDBLogonOption &GetLogonOption() const { return *FLogonOption; }

    // Logs on with the settings of a session-file section; raises "Can not
    // via ini login database ..." on failure. Returns whether connected.
    bool ConnectFromIni(const QString &fileName, const QString &section);
    // Logs on with command-line arguments; raises "Can not via cmd login
    // database ..." on failure.
    bool ConnectFromParams(const QStringList &params);
    // Logs on with the settings the logon option holds now (the logon
    // window fills them), through the SSH tunnel when the option asks for
    // one. Raises the tunnel's or the database's own message. Returns
    // whether connected.
    bool ConnectWithOption();
    // Checks the connection with the kind's liveness query and reconnects
    // when it is gone; never raises (a failure is logged).
    bool EnsureConnected();
    void Disconnect();
    QString GetConnectionTitle() const;

    // The password to log on with when the settings of a connect leave it
    // empty (the command line takes it from the environment).
    void SetFallbackPassword(const QString &password) { FFallbackPassword = password; }

private:
    void ApplyFallbackPassword();
    bool FinishConnect();

    QString FKind;
    std::unique_ptr<TUniConnection> FConnection;
    std::unique_ptr<TSSHConnection> FTunnel;
    std::unique_ptr<TDBLogonOption> FLogonOption;
    QString FFallbackPassword;
};
