#include "targetdb/USSHForwarder.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

void TSSHSessionFree::operator()(ssh_session_struct *session) const noexcept
{
    ssh_disconnect(session);
    ssh_free(session);
}

TFileHandle &TFileHandle::operator=(TFileHandle &&other) noexcept
{
    if (this != &other) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = other.Release();
    }
    return *this;
}

TFileHandle::~TFileHandle()
{
    if (FFd >= 0)
        ::close(FFd);
}

int TFileHandle::Release() noexcept
{
    const int fd = FFd;
    FFd = -1;
    return fd;
}

namespace
{

constexpr int kPortProbes = 20;
// One chunk in flight per direction and connection: enough to keep a
// loopback SSH link busy, small enough that a slow reader holds little.
constexpr int kChunkSize = 64 * 1024;
// Chunks moved for one connection before the others get their turn.
constexpr int kChunksPerTurn = 16;

struct TSSHChannelFree
{
    void operator()(ssh_channel channel) const noexcept { ssh_channel_free(channel); }
};
using TSSHChannel = std::unique_ptr<ssh_channel_struct, TSSHChannelFree>;

struct TSSHEventFree
{
    void operator()(ssh_event event) const noexcept { ssh_event_free(event); }
};
using TSSHEvent = std::unique_ptr<ssh_event_struct, TSSHEventFree>;

// A listening socket on 127.0.0.1:port, or none when the port is taken.
TFileHandle TryListen(int port)
{
    if (port <= 0 || port > 65535)
        return TFileHandle();
    TFileHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        throw Exception(QStringLiteral("Can not use SSH tunneling: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    // Connections of an earlier tunnel on this port may linger in TIME_WAIT;
    // they must not make the port look taken. A listener still holds it.
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), SOMAXCONN) != 0)
        return TFileHandle();
    return socket;
}

} // namespace

TFileHandle ListenOnFreeLocalPort(int &port)
{
    for (int taken = 0;;) {
        if (TFileHandle listener = TryListen(port))
            return listener;
        if (++taken == kPortProbes)
            throw Exception(QStringLiteral("Can not use SSH tunneling: bing listen port error."));
        ++port;
    }
}

// The forwarding loop and everything only its thread may touch.
class TSSHForwarder::TLoop
{
public:
    TLoop(ssh_session session, TFileHandle listener, const QString &destHost, int destPort, int localPort);
    ~TLoop();

    // Forwards until woken or until the SSH connection is lost, then ends
    // every connection and stops listening, so that database clients see
    // the tunnel gone instead of waiting on it.
    void Run() noexcept;
    void Wake() noexcept;

private:
    // One accepted local connection and the channel that carries it.
    struct TLink
    {
        TLink(TFileHandle socket, TSSHChannel channel, ssh_channel_callbacks callbacks)
            : Socket(std::move(socket)), Channel(std::move(channel)), Callbacks(callbacks)
        {
            ssh_add_channel_callbacks(Channel.get(), Callbacks);
        }
        // libssh may keep a freed channel until the server confirms the
        // close, and would call our callbacks for it after we are gone.
        ~TLink() { ssh_remove_channel_callbacks(Channel.get(), Callbacks); }
        TLink(const TLink &) = delete;
        TLink &operator=(const TLink &) = delete;

        TFileHandle Socket;
        TSSHChannel Channel;
        ssh_channel_callbacks Callbacks;
        QByteArray ToSocket;         // came through the channel, not yet written to the socket
        QByteArray ToChannel;        // came from the socket, not yet written to the channel
        bool SocketEof = false;      // the local side will send nothing more
        bool ChannelEof = false;     // the remote side will send nothing more
        bool SocketShutDown = false; // we told the local side so
        bool ChannelEofSent = false; // we told the remote side so
        bool Failed = false;

        bool Finished() const
        {
            return Failed || (SocketShutDown && ChannelEofSent) ||
                   (ssh_channel_is_closed(Channel.get()) && ToSocket.isEmpty());
        }
    };

    void Serve();
    bool SessionAlive() const;
    void Accept();
    void Pump(TLink &link);
    void ReadSocket(TLink &link);
    void WriteSocket(TLink &link);
    void WriteChannel(TLink &link);
    QString Destination() const;

    static int OnChannelData(ssh_session, ssh_channel, void *, uint32_t, int, void *userdata);
    static void OnChannelEvent(ssh_session, ssh_channel, void *userdata);
    static int OnChannelWindow(ssh_session, ssh_channel, uint32_t, void *userdata);

    ssh_session FSession;
    TFileHandle FListener;
    QByteArray FDestHost;
    int FDestPort;
    int FLocalPort;
    TFileHandle FWakeRead;
    TFileHandle FWakeWrite;
    // Lets the loop make libssh read and handle whatever the server sent,
    // whichever channel it is for (see Serve).
    TSSHEvent FEvent;
    ssh_channel_callbacks_struct FCallbacks{};
    // Set by the channel callbacks: libssh took in data, an end or window
    // space while we were calling it, so the loop must look again before
    // it waits.
    bool FLibsshActed = false;
    std::vector<std::unique_ptr<TLink>> FLinks;
    char FBuffer[kChunkSize];
};

TSSHForwarder::TLoop::TLoop(ssh_session session, TFileHandle listener, const QString &destHost, int destPort,
                            int localPort)
    : FSession(session), FListener(std::move(listener)), FDestHost(destHost.toUtf8()), FDestPort(destPort),
      FLocalPort(localPort), FEvent(ssh_event_new())
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Exception(QStringLiteral("Can not use SSH tunneling: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    FWakeRead = TFileHandle(pipeEnds[0]);
    FWakeWrite = TFileHandle(pipeEnds[1]);
    if (!FEvent || ssh_event_add_session(FEvent.get(), FSession) != SSH_OK)
        throw Exception(
            QStringLiteral("Can not use SSH tunneling: %1").arg(QString::fromUtf8(ssh_get_error(FSession))));
    ssh_callbacks_init(&FCallbacks);
    FCallbacks.userdata = this;
    FCallbacks.channel_data_function = &TLoop::OnChannelData;
    FCallbacks.channel_eof_function = &TLoop::OnChannelEvent;
    FCallbacks.channel_close_function = &TLoop::OnChannelEvent;
    FCallbacks.channel_write_wontblock_function = &TLoop::OnChannelWindow;
}

TSSHForwarder::TLoop::~TLoop()
{
    // Channels go before the session leaves the event, while it still works.
    FLinks.clear();
    if (FEvent)
        ssh_event_remove_session(FEvent.get(), FSession);
}

int TSSHForwarder::TLoop::OnChannelData(ssh_session, ssh_channel, void *, uint32_t, int, void *userdata)
{
    static_cast<TLoop *>(userdata)->FLibsshActed = true;
    return 0; // leave the data in the channel; Pump reads it when the socket can take it
}

void TSSHForwarder::TLoop::OnChannelEvent(ssh_session, ssh_channel, void *userdata)
{
    static_cast<TLoop *>(userdata)->FLibsshActed = true;
}

int TSSHForwarder::TLoop::OnChannelWindow(ssh_session, ssh_channel, uint32_t, void *userdata)
{
    static_cast<TLoop *>(userdata)->FLibsshActed = true;
    return 0;
}

void TSSHForwarder::TLoop::Wake() noexcept
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(FWakeWrite.Get(), &byte, 1);
}

QString TSSHForwarder::TLoop::Destination() const
{
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(FDestHost)).arg(FDestPort);
}

bool TSSHForwarder::TLoop::SessionAlive() const
{
    return ssh_is_connected(FSession) && (ssh_get_status(FSession) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0;
}

// Waits on the wake-up pipe, the listening socket, the SSH socket and every
// local socket that can take or give data now. libssh reads the SSH socket
// inside many of its calls and keeps what it read in per-channel buffers, so
// readiness of the SSH socket alone does not tell which channel has data:
// the loop therefore pumps every connection on each turn, and the channel
// callbacks make it turn again at once when libssh took something in.
void TSSHForwarder::TLoop::Serve()
{
    for (;;) {
        FLibsshActed = false;
        for (auto &link : FLinks)
            Pump(*link);
        std::erase_if(FLinks, [](const auto &link) { return link->Finished(); });
        if (!SessionAlive()) {
            GetLogger().Error(QStringLiteral("SSH tunnel to %1 closed: the SSH connection was lost. %2")
                                  .arg(Destination(), QString::fromUtf8(ssh_get_error(FSession))));
            return;
        }

        std::vector<pollfd> fds;
        fds.push_back({FWakeRead.Get(), POLLIN, 0});
        fds.push_back({FListener.Get(), POLLIN, 0});
        // Output libssh could not hand to the kernel yet waits in its
        // buffer; only writability of the SSH socket lets it go on, and the
        // far end may answer nothing until it has it.
        const bool sshWritePending = (ssh_get_poll_flags(FSession) & SSH_WRITE_PENDING) != 0;
        fds.push_back({ssh_get_fd(FSession), short(POLLIN | (sshWritePending ? POLLOUT : 0)), 0});
        for (const auto &link : FLinks) {
            short events = 0;
            if (link->ToChannel.isEmpty() && !link->SocketEof)
                events |= POLLIN;
            if (!link->ToSocket.isEmpty())
                events |= POLLOUT;
            // A socket nobody waits on is left out: poll would still report
            // its hang-up on every turn and the loop would spin.
            fds.push_back({events ? link->Socket.Get() : -1, events, 0});
        }
        if (::poll(fds.data(), fds.size(), FLibsshActed ? 0 : -1) < 0) {
            if (errno == EINTR)
                continue;
            GetLogger().Error(QStringLiteral("SSH tunnel to %1 stopped: %2")
                                  .arg(Destination(), QString::fromLocal8Bit(strerror(errno))));
            return;
        }
        if (fds[0].revents)
            return; // CloseTunnel
        if (fds[2].revents)
            ssh_event_dopoll(FEvent.get(), 0);
        // Links accepted below are not in fds; the indexes stay valid.
        for (size_t i = 0, count = FLinks.size(); i < count; ++i) {
            const short revents = fds[3 + i].revents;
            // A hang-up or error surfaces as the failure of the next read
            // or write, whichever the link was waiting for.
            if (revents & (POLLIN | POLLHUP | POLLERR))
                ReadSocket(*FLinks[i]);
            if (revents & (POLLOUT | POLLHUP | POLLERR))
                WriteSocket(*FLinks[i]);
        }
        if (fds[1].revents & POLLIN)
            Accept();
    }
}

void TSSHForwarder::TLoop::Run() noexcept
{
    try {
        Serve();
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("SSH tunnel to %1 stopped: %2").arg(Destination(), ExceptionMessage(e)));
    }
    FLinks.clear();
    FListener = TFileHandle();
}

// Opens the channel for a new local connection. libssh opens channels only
// in blocking mode here, so the other connections wait until the server
// answers (at most the session timeout).
void TSSHForwarder::TLoop::Accept()
{
    TFileHandle socket(::accept4(FListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket)
        return;
    TSSHChannel channel(ssh_channel_new(FSession));
    if (!channel ||
        ssh_channel_open_forward(channel.get(), FDestHost.constData(), FDestPort, "127.0.0.1", FLocalPort) != SSH_OK) {
        // Closing the socket tells the database client; the log tells why.
        GetLogger().Error(QStringLiteral("SSH tunnel cannot reach %1: %2")
                              .arg(Destination(), QString::fromUtf8(ssh_get_error(FSession))));
        return;
    }
    FLinks.push_back(std::make_unique<TLink>(std::move(socket), std::move(channel), &FCallbacks));
    FLibsshActed = true; // the open may have buffered data for any channel
}

// Moves whatever can move without waiting, both ways.
void TSSHForwarder::TLoop::Pump(TLink &link)
{
    int turn = 0;
    for (; turn < kChunksPerTurn && link.ToSocket.isEmpty() && !link.ChannelEof && !link.Failed; ++turn) {
        const int read = ssh_channel_read_nonblocking(link.Channel.get(), FBuffer, kChunkSize, 0);
        if (read > 0) {
            link.ToSocket.append(FBuffer, read);
            WriteSocket(link);
        } else if (read == SSH_EOF || ssh_channel_is_eof(link.Channel.get())) {
            link.ChannelEof = true;
        } else if (read == SSH_ERROR) {
            link.Failed = true;
        } else {
            break; // nothing buffered yet
        }
    }
    // Stopped by the turn limit with the socket still taking data: libssh
    // may hold more of this channel, and no socket event would announce it
    // (at the end of a stream none comes), so the loop must turn again.
    if (turn == kChunksPerTurn && link.ToSocket.isEmpty())
        FLibsshActed = true;
    if (link.ChannelEof && link.ToSocket.isEmpty() && !link.SocketShutDown) {
        ::shutdown(link.Socket.Get(), SHUT_WR);
        link.SocketShutDown = true;
    }
    WriteChannel(link);
}

void TSSHForwarder::TLoop::ReadSocket(TLink &link)
{
    if (!link.ToChannel.isEmpty() || link.SocketEof)
        return;
    const ssize_t read = ::recv(link.Socket.Get(), FBuffer, kChunkSize, 0);
    if (read > 0)
        link.ToChannel.append(FBuffer, qsizetype(read));
    else if (read == 0)
        link.SocketEof = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        link.Failed = true;
    WriteChannel(link);
}

void TSSHForwarder::TLoop::WriteSocket(TLink &link)
{
    if (link.ToSocket.isEmpty())
        return;
    const ssize_t written =
        ::send(link.Socket.Get(), link.ToSocket.constData(), size_t(link.ToSocket.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0)
        link.ToSocket.remove(0, qsizetype(written));
    else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        link.Failed = true;
}

// Writes no more than the channel's window: a blocking write beyond it would
// stall every connection until the server made room, and the server makes
// room only when the far end reads, which may wait for us to deliver its
// replies first.
void TSSHForwarder::TLoop::WriteChannel(TLink &link)
{
    if (link.Failed)
        return;
    if (!link.ToChannel.isEmpty()) {
        const uint32_t room =
            std::min<uint32_t>(ssh_channel_window_size(link.Channel.get()), uint32_t(link.ToChannel.size()));
        if (room == 0)
            return;
        const int written = ssh_channel_write(link.Channel.get(), link.ToChannel.constData(), room);
        if (written == SSH_ERROR) {
            link.Failed = true;
            return;
        }
        link.ToChannel.remove(0, written);
    }
    if (link.SocketEof && link.ToChannel.isEmpty() && !link.ChannelEofSent) {
        ssh_channel_send_eof(link.Channel.get());
        link.ChannelEofSent = true;
    }
}

TSSHForwarder::TSSHForwarder(ssh_session_struct *session, TFileHandle listener, const QString &destHost, int destPort,
                             int localPort)
    : FLoop(std::make_unique<TLoop>(session, std::move(listener), destHost, destPort, localPort))
{
    FThread = std::thread([this] {
        FLoop->Run();
        FRunning = false;
    });
}

TSSHForwarder::~TSSHForwarder()
{
    Stop();
}

void TSSHForwarder::Stop() noexcept
{
    if (!FThread.joinable())
        return;
    FLoop->Wake();
    FThread.join();
    FRunning = false;
}
