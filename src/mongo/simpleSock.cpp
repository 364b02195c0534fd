#include "mongo/simpleSock.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString SystemErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A peer that has gone must surface as an error, not kill the process.
#ifdef MSG_NOSIGNAL
constexpr int SendFlags = MSG_NOSIGNAL;
#else
constexpr int SendFlags = 0;
#endif

} // namespace

TTcpSocket::~TTcpSocket()
{
    Disconnect();
    CloseHandle();
}

void TTcpSocket::CloseHandle() noexcept
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

void TTcpSocket::Connect(const QByteArray &host, uint16_t port)
{
    Disconnect();
    CloseHandle();

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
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
        address.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }

    FHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FHandle < 0)
        RaiseLastError();
    int rc;
    do
        rc = ::connect(FHandle, reinterpret_cast<sockaddr *>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int code = errno;
        CloseHandle();
        throw ETcpSocketError(SystemErrorText(code));
    }
    FConnected = true;
}

void TTcpSocket::SetNoDelay()
{
    const int on = 1;
    if (::setsockopt(FHandle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        RaiseLastError();
}

int64_t TTcpSocket::ReceiveBuf(void *buffer, int64_t size)
{
    ssize_t n;
    do
        n = ::recv(FHandle, buffer, size_t(size), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        RaiseLastError();
    return n;
}

int64_t TTcpSocket::SendBuf(const void *buffer, int64_t size)
{
    ssize_t n;
    do
        n = ::send(FHandle, buffer, size_t(size), SendFlags);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        RaiseLastError();
    return n;
}

void TTcpSocket::Disconnect() noexcept
{
    if (FConnected)
        ::shutdown(FHandle, SHUT_RDWR);
    FConnected = false;
}

void TTcpSocket::RaiseLastError()
{
    const int code = errno;
    Disconnect();
    throw ETcpSocketError(SystemErrorText(code));
}
