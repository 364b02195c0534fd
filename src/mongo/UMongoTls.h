#pragma once

#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

#include <QString>
#include <exception>
#include <memory>

struct bio_method_st;
struct ssl_ctx_st;
struct ssl_st;

// TLS on the MongoDB connection. Certificate and host-name verification are
// on unless AllowInvalidCertificates says otherwise.
struct TMongoTlsSettings
{
    bool Enabled = false;
    // PEM file of the certificate authorities to trust; empty: the system's store.
    QString CAFile;
    // Accepts any certificate for any host name. Only for test servers with
    // self-made certificates: it gives up the protection against a server
    // that pretends to be another.
    bool AllowInvalidCertificates = false;
    // The name the certificate must carry; empty: the host connected to.
    QString ServerName;
};

// The TLS handshake failed or the server's certificate was refused.
class EMongoTlsError : public EMongoConnectFailed
{
public:
    using EMongoConnectFailed::EMongoConnectFailed;
};

// An encrypting stream over another (the TCP socket), through OpenSSL. The
// wire protocol runs over it unchanged.
class TTlsChannel final : public IByteChannel
{
public:
    // Runs the TLS handshake over inner for host; EMongoTlsError when it fails.
    static std::unique_ptr<TTlsChannel> Connect(std::unique_ptr<IByteChannel> inner, const TMongoTlsSettings &settings,
                                                const QString &host);
    ~TTlsChannel() override;
    TTlsChannel(const TTlsChannel &) = delete;
    TTlsChannel &operator=(const TTlsChannel &) = delete;

    int64_t ReceiveBuf(void *buffer, int64_t size) override;
    int64_t SendBuf(const void *buffer, int64_t size) override;
    // Sends the TLS close notification when it can, then closes the socket.
    void Disconnect() noexcept override;
    bool Connected() const noexcept override;
    void Interrupt() noexcept override { FInner->Interrupt(); }
    void ClearInterrupt() noexcept override { FInner->ClearInterrupt(); }

private:
    struct TDeleter
    {
        void operator()(bio_method_st *p) const noexcept;
        void operator()(ssl_ctx_st *p) const noexcept;
        void operator()(ssl_st *p) const noexcept;
    };

    explicit TTlsChannel(std::unique_ptr<IByteChannel> inner);
    void Handshake(const TMongoTlsSettings &settings, const QString &host);
    [[noreturn]] void RaiseIoError(int result, const char *operation);

    // OpenSSL reads and writes through these; exceptions of the inner
    // stream are kept and raised again once OpenSSL has returned, since
    // they must not cross its C frames.
    static int BioRead(struct bio_st *bio, char *buffer, int size);
    static int BioWrite(struct bio_st *bio, const char *buffer, int size);
    static long BioControl(struct bio_st *bio, int command, long number, void *pointer);

    // Declared in the order they depend on each other, so that they are
    // released the other way round: the session before its context, both
    // before the stream their I/O goes to.
    std::unique_ptr<IByteChannel> FInner;
    std::unique_ptr<bio_method_st, TDeleter> FMethod;
    std::unique_ptr<ssl_ctx_st, TDeleter> FContext;
    std::unique_ptr<ssl_st, TDeleter> FSsl;
    std::exception_ptr FInnerError;
    bool FClosed = false;
};
