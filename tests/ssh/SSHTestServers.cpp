/*
 * Implements the loopback test peers with plain POSIX sockets. TTestServer binds an ephemeral
 * port, and an acceptor thread starts one thread per connection that runs the handler and then
 * closes the socket. FOpen, guarded by FLock, lists sockets still inside a handler, so
 * DropConnections can shut them down mid-transfer. The handlers, the client helpers
 * ConnectLoopback and EchoThrough, and the port helpers HoldPort and ClosedPort are free
 * functions. PatternByte defines the byte stream that EchoThrough sends and checks.
 */
#include "SSHTestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace SSHTest
{

namespace
{

// The port is put in network byte order; port 0 asks the kernel for any free port at bind time.
sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send may write fewer bytes than asked, so it loops until all are sent. MSG_NOSIGNAL makes a
// write to a closed peer return an error instead of raising SIGPIPE. The result is false on an
// error or a zero-byte send.
bool SendAll(int socket, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

TTestServer::TTestServer(THandler handler) : FHandler(std::move(handler))
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname below reads the chosen port back into address.
    sockaddr_in address = LoopbackAddress(0);
    ::bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(FListener, 64);
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length);
    FPort = ntohs(address.sin_port);
    // Started last, after FListener and FPort are set, because the loop uses them.
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TTestServer::~TTestServer()
{
    // A shut-down listening socket makes the blocked accept return.
    ::shutdown(FListener, SHUT_RDWR);
    // The acceptor is joined before the listener is closed, so accept4 never runs on a descriptor
    // that is already closed.
    FAcceptor.join();
    ::close(FListener);
    // Shutting down open sockets wakes handlers blocked in recv, such as StaySilent, so the joins
    // below can finish.
    DropConnections();
    // Once the acceptor has ended nothing adds to FHandlers, so it is read here without the lock.
    for (auto &handler : FHandlers)
        handler.join();
}

void TTestServer::AcceptLoop()
{
    for (;;) {
        // Fails once the listener is shut down, which ends the loop and the thread.
        const int socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            return;
        // The lock is held while the socket is recorded and its thread created; the new thread's
        // own lock waits until this guard is released.
        const std::lock_guard guard(FLock);
        FOpen.push_back(socket);
        FHandlers.emplace_back([this, socket] {
            // Runs without the lock, so handlers run at the same time and DropConnections can shut
            // their sockets down meanwhile.
            FHandler(socket);
            const std::lock_guard guard(FLock);
            // Removed from FOpen under the lock before the close, so DropConnections never shuts
            // down a descriptor number that is already closed.
            FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), socket), FOpen.end());
            ::close(socket);
        });
    }
}

void TTestServer::DropConnections()
{
    const std::lock_guard guard(FLock);
    for (int socket : FOpen)
        ::shutdown(socket, SHUT_RDWR);
}

void Echo(int socket)
{
    // Stops on end of stream, on a read error or on a failed send, then half-closes so the client
    // sees the end after all echoed data.
    char buffer[32 * 1024];
    for (;;) {
        const ssize_t read = ::recv(socket, buffer, sizeof buffer, 0);
        if (read <= 0 || !SendAll(socket, buffer, read))
            break;
    }
    ::shutdown(socket, SHUT_WR);
}

void StaySilent(int socket)
{
    char buffer[1024];
    // Reads and discards until the peer closes or DropConnections shuts the socket down.
    while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
    }
}

// Returning at once lets the server thread close the socket right after accept.
void CloseAtOnce(int) {}

TTestServer::THandler SendAndClose(QByteArray text)
{
    // The text is captured by value, so the handler stays valid after the caller's array is gone.
    return [text](int socket) { SendAll(socket, text.constData(), text.size()); };
}

TTestServer::THandler RelayTo(int port)
{
    // For each accepted connection, connects to port on loopback and copies bytes both ways. When
    // either side ends or a send fails, both are closed: upstream here and the accepted socket by
    // the server thread. Cutting the relay's connections therefore cuts the path like a network
    // failure.
    return [port](int socket) {
        const int upstream = ConnectLoopback(port);
        if (upstream < 0)
            return;
        char buffer[32 * 1024];
        pollfd fds[2] = {{socket, POLLIN, 0}, {upstream, POLLIN, 0}};
        for (bool open = true; open;) {
            // Waits with no timeout; a poll error ends the relay.
            if (::poll(fds, 2, -1) <= 0)
                break;
            for (int i = 0; i < 2 && open; ++i) {
                // revents also reports a hangup or an error, after which recv returns 0 or -1 and
                // the relay ends.
                if (!fds[i].revents)
                    continue;
                const ssize_t read = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                // 1 - i picks the other entry, so data read from one socket goes to its peer.
                open = read > 0 && SendAll(fds[1 - i].fd, buffer, read);
            }
        }
        ::close(upstream);
    };
}

int ConnectLoopback(int port, int timeoutSeconds)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With these timeouts a stuck recv or send fails after timeoutSeconds (30 by default) instead
    // of hanging the test.
    const timeval timeout{timeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_in address = LoopbackAddress(port);
    // On a failed connect the socket is closed and -1 returned.
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

TFileHandle HoldPort(int port, bool allInterfaces)
{
    TFileHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Closed connections of earlier tests linger on the port in TIME_WAIT;
    // they do not hold it. A listener does, whatever this option says.
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = LoopbackAddress(port);
    if (allInterfaces)
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    // A bind or listen failure, such as a port already listened on, yields an empty handle.
    if (::bind(socket.Get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), 1) != 0)
        return TFileHandle();
    return socket;
}

int ClosedPort()
{
    // Binds port 0 to learn a free port and closes without listening, so connects to it are
    // refused unless another program takes the port in between.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

char PatternByte(qint64 i, unsigned seed)
{
    // Mixes high bits in, so a lost or repeated block shows up.
    return char((i * 131 + seed) ^ (i >> 8) ^ (i >> 16) ^ (i >> 24));
}

TEchoResult EchoThrough(int port, qint64 size, unsigned seed)
{
    // A sender thread writes while this thread reads, so neither side fills its socket buffers and
    // stalls. Received counts every byte read, while FirstMismatch keeps only the first wrong
    // offset. The result is {0, -1} when the connect fails.
    TEchoResult result;
    const int socket = ConnectLoopback(port);
    if (socket < 0)
        return result;
    std::thread sender([socket, size, seed] {
        std::vector<char> chunk(48 * 1024);
        for (qint64 at = 0; at < size;) {
            // The last chunk may be short: a size of 100000 is sent as 49152, 49152 and 1696
            // bytes.
            const qint64 count = std::min<qint64>(qint64(chunk.size()), size - at);
            for (qint64 i = 0; i < count; ++i)
                chunk[size_t(i)] = PatternByte(at + i, seed);
            if (!SendAll(socket, chunk.data(), count))
                break;
            at += count;
        }
        ::shutdown(socket, SHUT_WR);
    });
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::recv(socket, buffer, sizeof buffer, 0);
        // Also ends on the 30-second receive timeout set by ConnectLoopback.
        if (read <= 0)
            break;
        // Each byte is checked against its offset in the whole stream, so a lost or repeated block
        // is caught.
        for (ssize_t i = 0; i < read && result.FirstMismatch < 0; ++i)
            if (buffer[i] != PatternByte(result.Received + i, seed))
                result.FirstMismatch = result.Received + i;
        result.Received += read;
    }
    // Unblocks the sender when the reading side gave up early.
    ::shutdown(socket, SHUT_RDWR);
    sender.join();
    ::close(socket);
    return result;
}

} // namespace SSHTest
