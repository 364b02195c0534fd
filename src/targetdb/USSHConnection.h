#pragma once

#include "targetdb/USSHForwarder.h"

#include <QString>
#include <memory>

struct TSSHConnectionOption;

// An SSH tunnel to a target database: a password-authenticated SSH session
// to Host and a local port on 127.0.0.1 whose connections are forwarded to
// DestPort on Host, as seen from the SSH server. One object serves every
// connect of a logon; each OpenTunnel starts from a fresh session.
//
// Host keys are kept in our own known_hosts file in the application data
// folder. An unknown key is trusted only when the user accepts it through
// the installed host-key question (USSHHostKey.h); a key that differs from
// the stored one is always refused.
class TSSHConnection
{
public:
    // Raises "Cannot create \"<folder>\"" when the application data folder
    // cannot be created.
    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection &) = delete;
    TSSHConnection &operator=(const TSSHConnection &) = delete;

    QString Host;
    int Port = 22;
    QString User;
    QString Password; // plain in memory; never logged
    int DestPort = 0; // the database port on Host
    // Bounds the SSH connect, every wait for the server and the opening of
    // each forwarded connection.
    int TimeoutSeconds = 15;

    void AssignFrom(const TSSHConnectionOption &option);
    void AssignTo(TSSHConnectionOption &option) const;

    // The port the tunnel listens on: 4217 at first, then the last one
    // used; it never goes back, so later connects start from there.
    int LocalPort() const { return FLocalPort; }
    QString KnownHostsFile() const { return FKnownHostsFile; }

    // Closes any earlier tunnel, connects and authenticates, finds a free
    // local port and starts forwarding. Raises on any failure, leaving the
    // tunnel closed.
    void OpenTunnel();
    // Ends forwarding and the SSH session. Never raises; safe when closed.
    void CloseTunnel() noexcept;
    // Whether the tunnel forwards: opened and the SSH connection not lost.
    bool IsActive() const;

private:
    TSSHSession Connect() const;
    void VerifyHostKey(ssh_session_struct *session) const;
    void Authenticate(ssh_session_struct *session) const;
    QString HostTitle() const;

    int FLocalPort = 4217;
    QString FKnownHostsFile;
    TSSHSession FSession; // declared before the forwarder, which uses it
    std::unique_ptr<TSSHForwarder> FForwarder;
};
