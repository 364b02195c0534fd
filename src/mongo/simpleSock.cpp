/*
 * Implements an IPv4 TCP client that blocks only up to its time-outs, on top of a non-blocking
 * descriptor. Connect resolves the host, starts a non-blocking connect and waits for it.
 * ReceiveBuf and SendBuf try the call first and wait in WaitFor only on EAGAIN. WaitFor polls the
 * socket together with an eventfd, so an Interrupt from another thread wakes a wait in progress,
 * and the shared FInterrupted flag then makes it shut the stream down and throw. Send, receive and
 * wait failures call Disconnect before throwing, so Connected() turns false, while the descriptor
 * itself is closed only by CloseHandle, from Connect or the destructor.
 */
#include "mongo/simpleSock.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString SystemErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// "30 s", "0.25 s": time-outs are set in milliseconds but read in seconds.
QString Seconds(int milliseconds) { return QString::number(milliseconds / 1000.0) + QStringLiteral(" s"); }

// A peer that has gone must surface as an error, not kill the process.
#ifdef MSG_NOSIGNAL
constexpr int SendFlags = MSG_NOSIGNAL;
#else
constexpr int SendFlags = 0;
#endif

} // namespace

// The eventfd is non-blocking, so neither Interrupt's write nor ClearInterrupt's read can hang. If
// it cannot be created, FWakeHandle stays negative and waits poll the socket alone.
TTcpSocket::TTcpSocket(const TSocketTimeouts &timeouts)
    : FTimeouts(timeouts), FWakeHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TTcpSocket::~TTcpSocket()
{
    // Shut down before closing, in the same order Connect uses to drop an earlier connection.
    Disconnect();
    CloseHandle();
    if (FWakeHandle >= 0)
        ::close(FWakeHandle);
}

void TTcpSocket::Interrupt() noexcept
{
    // The flag is set before the wake-up is written, so a poll woken by the write sees the flag
    // when its loop turns.
    FInterrupted = true;
    if (FWakeHandle >= 0) {
        // Writing to an eventfd adds to its counter, which makes its descriptor readable and ends
        // a poll that includes it.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FWakeHandle, &one, sizeof one);
    }
}

void TTcpSocket::ClearInterrupt() noexcept
{
    FInterrupted = false;
    if (FWakeHandle >= 0) {
        uint64_t count = 0;
        // Reading an eventfd returns its counter and resets it to zero; with nothing written the
        // non-blocking read fails instead of waiting.
        [[maybe_unused]] const ssize_t n = ::read(FWakeHandle, &count, sizeof count);
    }
}

void TTcpSocket::CloseHandle() noexcept
{
    if (FHandle >= 0)
        ::close(FHandle);
    // Setting -1 makes a second call, or the destructor after a failed Connect, a no-op.
    FHandle = -1;
}

void TTcpSocket::Connect(const QByteArray &host, uint16_t port)
{
    Disconnect();
    CloseHandle();
    // Set before anything can throw, so every error message names the server.
    FPeer = QString::fromLocal8Bit(host) + u':' + QString::number(port);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // A dotted address is parsed directly; an unparsable one such as "1.2.x" raises the EINVAL
    // text.
    if (!host.isEmpty() && host[0] >= '0' && host[0] <= '9') {
        if (::inet_pton(AF_INET, host.constData(), &address.sin_addr) != 1)
            throw ETcpSocketError(SystemErrorText(EINVAL));
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int rc = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
        if (rc != 0 || !found)
            throw ETcpSocketError(QString::fromLocal8Bit(::gai_strerror(rc)));
        // Only the first IPv4 result is used; the address is copied out before the list is freed.
        address.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }

    // Non-blocking throughout: every wait goes through poll with its time-out.
    FHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FHandle < 0)
        RaiseLastError();
    int code = 0;
    if (::connect(FHandle, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        code = errno;
        // A non-blocking connect normally reports EINPROGRESS; the socket becomes writable once
        // the attempt ends, either way.
        if (code == EINPROGRESS || code == EINTR) {
            if (!WaitFor(POLLOUT, FTimeouts.ConnectMs)) {
                CloseHandle();
                throw ETcpTimeout(QStringLiteral("MongoWire: the server \"%1\" did not take the connection within %2 "
                                                 "(ConnectTimeoutMS)")
                                      .arg(FPeer, Seconds(FTimeouts.ConnectMs)));
            }
            socklen_t size = sizeof code;
            // SO_ERROR holds the outcome of the finished attempt: 0 means connected, otherwise it
            // is the refusal's error code.
            if (::getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
                code = errno;
        }
    }
    // Any other error from connect itself also lands here, with the handle closed before the
    // throw.
    if (code != 0) {
        CloseHandle();
        throw ETcpSocketError(SystemErrorText(code));
    }
    FConnected = true;
}

bool TTcpSocket::WaitFor(short events, int timeoutMs)
{
    // A time-out of 0 or less waits for ever, which gives remainingTime -1 and so poll -1.
    QDeadlineTimer deadline = timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    for (;;) {
        if (FInterrupted) {
            Disconnect();
            throw ETcpInterrupted(QStringLiteral("MongoWire: the wait for the server \"%1\" was stopped").arg(FPeer));
        }
        pollfd fds[2] = {{FHandle, events, 0}, {FWakeHandle, POLLIN, 0}};
        // The remaining time is recomputed on each turn, so an EINTR restart does not lengthen the
        // total wait.
        const qint64 left = deadline.remainingTime();
        // Without a wake handle only the socket is polled and fds[1].revents stays 0, so an
        // Interrupt takes effect only when a later wait begins.
        const int rc = ::poll(fds, FWakeHandle >= 0 ? 2 : 1, left < 0 ? -1 : int(left));
        if (rc > 0 && fds[1].revents == 0)
            return true; // ready, or an error the next call reports
        if (rc > 0)
            continue; // woken by Interrupt
        if (rc == 0)
            return false;
        // EINTR restarts the loop; any other poll failure disconnects and throws.
        if (errno != EINTR)
            RaiseLastError();
    }
}

void TTcpSocket::RaiseTimeout(const char *what, int milliseconds, const char *setting)
{
    // The stream is out of step with the messages now: nothing more may be
    // read from it.
    Disconnect();
    throw ETcpTimeout(QStringLiteral("MongoWire: the server \"%1\" %2 for %3 (%4)")
                          .arg(FPeer, QString::fromLatin1(what), Seconds(milliseconds), QString::fromLatin1(setting)));
}

void TTcpSocket::SetNoDelay()
{
    const int on = 1;
    // With no open handle, such as before Connect, setsockopt fails and this raises.
    if (::setsockopt(FHandle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        RaiseLastError();
}

int64_t TTcpSocket::ReceiveBuf(void *buffer, int64_t size)
{
    for (;;) {
        const ssize_t n = ::recv(FHandle, buffer, size_t(size), 0);
        // A result of 0 means the peer closed the stream and is returned as is.
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseLastError();
        // Each wait is bounded separately, so a reply whose bytes keep trickling in never times
        // out as a whole.
        if (!WaitFor(POLLIN, FTimeouts.ReadMs))
            RaiseTimeout("sent nothing", FTimeouts.ReadMs, "SocketTimeoutMS");
    }
}

int64_t TTcpSocket::SendBuf(const void *buffer, int64_t size)
{
    for (;;) {
        // A short send returns its count, so the caller must send the rest.
        const ssize_t n = ::send(FHandle, buffer, size_t(size), SendFlags);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseLastError();
        if (!WaitFor(POLLOUT, FTimeouts.ReadMs))
            RaiseTimeout("took nothing of the request", FTimeouts.ReadMs, "SocketTimeoutMS");
    }
}

void TTcpSocket::Disconnect() noexcept
{
    // The descriptor stays open after shutdown; later recv calls return 0 and CloseHandle releases
    // it.
    if (FConnected)
        ::shutdown(FHandle, SHUT_RDWR);
    FConnected = false;
}

void TTcpSocket::RaiseLastError()
{
    // errno is saved first because the shutdown in Disconnect may overwrite it.
    const int code = errno;
    Disconnect();
    throw ETcpSocketError(SystemErrorText(code));
}
