/*
 * Opens an SSH tunnel. Connect creates a libssh session limited to our own options and known-hosts
 * file, connects, and then requires VerifyHostKey and Authenticate to pass, in that order.
 * OpenTunnel binds a local listener and hands the session and listener to a forwarder. The object
 * owns both, and CloseTunnel releases the forwarder before the session.
 */
#include "targetdb/USSHConnection.h"

#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "targetdb/USSHConnectionOption.h"
#include "targetdb/USSHHostKey.h"

#include <libssh/libssh.h>

#include <QFile>

namespace
{

struct TSSHKeyFree
{
    // Lets unique_ptr free a libssh key on every path, including the throw when the export fails.
    void operator()(ssh_key key) const noexcept { ssh_key_free(key); }
};
using TSSHKey = std::unique_ptr<ssh_key_struct, TSSHKeyFree>;

QString LastError(ssh_session session)
{
    return QString::fromUtf8(ssh_get_error(session));
}

// The server's public key in SSH wire form, as fingerprints are taken of it.
QByteArray ServerKeyBlob(ssh_session session)
{
    ssh_key rawKey = nullptr;
    if (ssh_get_server_publickey(session, &rawKey) != SSH_OK)
        throw Exception(QStringLiteral("The SSH server sent no host key: %1").arg(LastError(session)));
    const TSSHKey key(rawKey);
    char *base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &base64) != SSH_OK)
        throw Exception(QStringLiteral("The host key of the SSH server cannot be read."));
    const QByteArray blob = QByteArray::fromBase64(base64);
    // The base64 text is owned by libssh and is released with its own function once fromBase64 has
    // produced the blob.
    ssh_string_free_char(base64);
    return blob;
}

} // namespace

TSSHConnection::TSSHConnection() : FKnownHostsFile(AppPaths::AppDataFolder() + QStringLiteral("known_hosts")) {}

TSSHConnection::~TSSHConnection()
{
    CloseTunnel();
}

void TSSHConnection::AssignFrom(const TSSHConnectionOption &option)
{
    Host = option.SSHHost;
    Port = option.SSHPort;
    User = option.SSHUserName;
    Password = option.SSHPassword;
}

void TSSHConnection::AssignTo(TSSHConnectionOption &option) const
{
    option.SSHHost = Host;
    option.SSHPort = Port;
    option.SSHUserName = User;
    option.SSHPassword = Password;
}

void TSSHConnection::OpenTunnel()
{
    // Closing first ensures a repeated OpenTunnel never leaves an older forwarder running on the
    // old session.
    CloseTunnel();
    // If Connect or the port search throws, the local session and listener are destroyed during
    // unwinding and the members stay empty, so the tunnel remains closed.
    TSSHSession session = Connect();
    // FLocalPort is passed by reference and advanced past taken ports, so the next tunnel starts
    // its search from the port found here.
    TFileHandle listener = ListenOnFreeLocalPort(FLocalPort);
    GetLogger().Debug(QStringLiteral("SSH tunnel from 127.0.0.1:%1 to port %2 through %3")
                          .arg(FLocalPort)
                          .arg(DestPort)
                          .arg(HostTitle()));
    FForwarder = std::make_unique<TSSHForwarder>(session.get(), std::move(listener), Host, DestPort, FLocalPort);
    // The forwarder holds the raw session pointer; moving the unique_ptr into the member does not
    // move the session itself.
    FSession = std::move(session);
}

void TSSHConnection::CloseTunnel() noexcept
{
    FForwarder.reset(); // stops the forwarding thread while the session still exists
    FSession.reset();
}

bool TSSHConnection::IsActive() const
{
    // A forwarder whose thread has ended, such as after the SSH link dropped, counts as inactive
    // even before CloseTunnel.
    return FForwarder && FForwarder->IsRunning();
}

QString TSSHConnection::HostTitle() const
{
    return QStringLiteral("%1:%2").arg(Host).arg(Port);
}

TSSHSession TSSHConnection::Connect() const
{
    TSSHSession session(ssh_new());
    if (!session)
        throw Exception(QStringLiteral("Cannot start an SSH session."));
    ssh_session s = session.get();
    const QByteArray host = Host.toUtf8();
    const QByteArray user = User.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(FKnownHostsFile);
    // libssh reads the port as unsigned int and the timeout as long through pointers, so both are
    // first stored in variables of exactly those types.
    const unsigned int port = unsigned(Port);
    const long timeout = TimeoutSeconds;
    // Only our own settings count: the user's ~/.ssh/config could change the
    // host, the port or the known-hosts files behind our back.
    const bool processConfig = false;
    // The system-wide list is pointed at our file too, so a key trusted by
    // some other program never counts as accepted here.
    const bool optionsSet = ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig) == 0 &&
                            ssh_options_set(s, SSH_OPTIONS_HOST, host.constData()) == 0 &&
                            ssh_options_set(s, SSH_OPTIONS_PORT, &port) == 0 &&
                            (user.isEmpty() || ssh_options_set(s, SSH_OPTIONS_USER, user.constData()) == 0) &&
                            ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) == 0 &&
                            ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData()) == 0 &&
                            ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData()) == 0;
    // The chain above stops at the first ssh_options_set that fails; an empty User skips the user
    // option.
    if (!optionsSet)
        throw Exception(QStringLiteral("Cannot connect to SSH server %1: %2").arg(HostTitle(), LastError(s)));
    if (ssh_connect(s) != SSH_OK)
        throw Exception(QStringLiteral("Cannot connect to SSH server %1: %2").arg(HostTitle(), LastError(s)));
    // The host key is checked before any password is sent, so a refused server never receives it.
    VerifyHostKey(s);
    Authenticate(s);
    return session;
}

// Unknown keys need the user's yes; changed keys are refused outright, since
// the usual reason a stored key stops matching is someone in between.
void TSSHConnection::VerifyHostKey(ssh_session session) const
{
    const QByteArray blob = ServerKeyBlob(session);
    const QString fingerprint = SSHKeyFingerprint(blob);
    switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
        return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        throw Exception(QStringLiteral("The host key of SSH server %1 (fingerprint %2) does not match the key stored "
                                       "for it in \"%3\". The connection is refused, as the server may be an "
                                       "impostor; if its key was replaced on purpose, remove its line from that file.")
                            .arg(HostTitle(), fingerprint, FKnownHostsFile));
    // Both cases mean no stored key for this server, so the user is asked below.
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        break;
    default:
        throw Exception(
            QStringLiteral("Cannot check the host key of SSH server %1: %2").arg(HostTitle(), LastError(session)));
    }

    // Without an installed question handler, an unknown key is refused, never trusted.
    const TSSHHostKeyQuestionHandler ask = SSHHostKeyQuestionHandler();
    if (!ask)
        throw Exception(QStringLiteral("The host key of SSH server %1 is not known yet (fingerprint %2). There is no "
                                       "one to confirm it in this mode, so the connection is refused; connect once "
                                       "from the window application to accept the key.")
                            .arg(HostTitle(), fingerprint));
    if (!ask(SSHHostKeyQuestion(fingerprint, SSHKeyBits(blob))))
        throw Exception(QStringLiteral("The host key of SSH server %1 was not accepted.").arg(HostTitle()));
    // The key is written to our known-hosts file only after the user accepts it, so the next
    // connect to this server returns SSH_KNOWN_HOSTS_OK.
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        throw Exception(QStringLiteral("Cannot store the host key of SSH server %1 in \"%2\": %3")
                            .arg(HostTitle(), FKnownHostsFile, LastError(session)));
}

void TSSHConnection::Authenticate(ssh_session session) const
{
    // "none" asks the server which methods it takes (and lets it admit us
    // when it wants nothing).
    int result = ssh_userauth_none(session, nullptr);
    if (result == SSH_AUTH_SUCCESS)
        return;
    if (result == SSH_AUTH_ERROR)
        throw Exception(QStringLiteral("SSH authentication at %1 failed: %2").arg(HostTitle(), LastError(session)));
    // Password is the only method tried, so a server that offers only other methods is refused
    // here.
    if ((ssh_userauth_list(session, nullptr) & SSH_AUTH_METHOD_PASSWORD) == 0)
        throw Exception(QStringLiteral("The SSH server %1 does not offer password authentication.").arg(HostTitle()));
    QByteArray password = Password.toUtf8();
    result = ssh_userauth_password(session, nullptr, password.constData());
    // The UTF-8 copy is zeroed right after use so the password does not linger in that buffer.
    password.fill('\0');
    // Denied, partial and error results all end in this same exception.
    if (result != SSH_AUTH_SUCCESS)
        throw Exception(QStringLiteral("SSH authentication of user %1 at %2 failed: %3")
                            .arg(User, HostTitle(), LastError(session)));
}
