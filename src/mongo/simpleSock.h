#pragma once

#include "platform/UExceptions.h"

#include <QString>
#include <atomic>
#include <cstdint>

// A socket operation failed; the message is the operating system's text.
// Whatever the call, the connection cannot be used any more.
class ETcpSocketError : public EConnectionLost
{
public:
    explicit ETcpSocketError(QString message) : EConnectionLost(std::move(message)) {}
};

// The socket waited longer than its time-out allows; the message names the
// server and the setting that bounds the wait.
class ETcpTimeout : public ETcpSocketError
{
public:
    using ETcpSocketError::ETcpSocketError;
};

// A wait on the server was ended from another thread (a run being stopped);
// the connection cannot be used any more.
class ETcpInterrupted : public ETcpSocketError
{
public:
    using ETcpSocketError::ETcpSocketError;
};

// How long the MongoDB connection waits on the server before it gives up,
// in milliseconds; 0 waits for ever. The read time-out bounds each wait for
// bytes of a reply (a reply may take longer as a whole as long as bytes keep
// coming); sends are bounded by it too. The names are MongoDB's own
// connection settings.
struct TSocketTimeouts
{
    int ConnectMs = 30000;  // "ConnectTimeoutMS"
    int ReadMs = 300000;    // "SocketTimeoutMS"
};

// The connected byte stream the MongoDB wire protocol runs over. The plain
// TCP socket is one; an encrypting stream can wrap it without the protocol
// code noticing.
class IByteChannel
{
public:
    virtual ~IByteChannel() = default;
    // One receive: the bytes received, 0 when the peer closed the stream.
    virtual int64_t ReceiveBuf(void *buffer, int64_t size) = 0;
    // One send: the bytes sent.
    virtual int64_t SendBuf(const void *buffer, int64_t size) = 0;
    // Shuts the stream down in both directions; never throws.
    virtual void Disconnect() noexcept = 0;
    virtual bool Connected() const noexcept = 0;
    // May be called from another thread: the wait in progress, or else the
    // next one, ends at once with ETcpInterrupted and the stream shuts down.
    // A stream that never waits has nothing to do.
    virtual void Interrupt() noexcept {}
    // Forgets an Interrupt that no wait has met yet.
    virtual void ClearInterrupt() noexcept {}
};

// An IPv4 TCP client socket that blocks up to its time-outs. A failed or
// timed-out send or receive shuts the socket down before raising
// ETcpSocketError (ETcpTimeout), so the owner sees it as no longer connected.
class TTcpSocket final : public IByteChannel
{
public:
    explicit TTcpSocket(const TSocketTimeouts &timeouts = TSocketTimeouts());
    ~TTcpSocket() override;
    TTcpSocket(const TTcpSocket &) = delete;
    TTcpSocket &operator=(const TTcpSocket &) = delete;

    // A host starting with a digit is a dotted IPv4 address; any other host
    // is looked up by name and its first IPv4 address used. A server that
    // does not take the connection within the connect time-out raises
    // ETcpTimeout; a refusal raises ETcpSocketError with the system's text.
    void Connect(const QByteArray &host, uint16_t port);
    // Sends small requests at once instead of waiting to fill a packet.
    void SetNoDelay();

    int64_t ReceiveBuf(void *buffer, int64_t size) override;
    int64_t SendBuf(const void *buffer, int64_t size) override;
    void Disconnect() noexcept override;
    bool Connected() const noexcept override { return FConnected; }
    void Interrupt() noexcept override;
    void ClearInterrupt() noexcept override;

private:
    [[noreturn]] void RaiseLastError();
    [[noreturn]] void RaiseTimeout(const char *what, int milliseconds, const char *setting);
    // Waits until the socket is ready for events; false when the time-out
    // passed first.
    bool WaitFor(short events, int timeoutMs);
    void CloseHandle() noexcept;

    TSocketTimeouts FTimeouts;
    QString FPeer;  // "host:port", for messages
    int FHandle = -1;
    // Written by Interrupt, so that a poll in progress wakes up.
    int FWakeHandle = -1;
    std::atomic<bool> FInterrupted{false};
    bool FConnected = false;
};
