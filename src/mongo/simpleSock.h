#pragma once

#include "platform/UExceptions.h"

#include <QString>
#include <cstdint>

// A socket operation failed; the message is the operating system's text.
// Whatever the call, the connection cannot be used any more.
class ETcpSocketError : public EConnectionLost
{
public:
    explicit ETcpSocketError(QString message) : EConnectionLost(std::move(message)) {}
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
};

// A blocking IPv4 TCP client socket. A failed send or receive shuts the
// socket down before raising ETcpSocketError, so the owner sees it as no
// longer connected. No time-outs are set.
class TTcpSocket final : public IByteChannel
{
public:
    TTcpSocket() = default;
    ~TTcpSocket() override;
    TTcpSocket(const TTcpSocket &) = delete;
    TTcpSocket &operator=(const TTcpSocket &) = delete;

    // A host starting with a digit is a dotted IPv4 address; any other host
    // is looked up by name and its first IPv4 address used.
    void Connect(const QByteArray &host, uint16_t port);
    // Sends small requests at once instead of waiting to fill a packet.
    void SetNoDelay();

    int64_t ReceiveBuf(void *buffer, int64_t size) override;
    int64_t SendBuf(const void *buffer, int64_t size) override;
    void Disconnect() noexcept override;
    bool Connected() const noexcept override { return FConnected; }

private:
    [[noreturn]] void RaiseLastError();
    void CloseHandle() noexcept;

    int FHandle = -1;
    bool FConnected = false;
};
