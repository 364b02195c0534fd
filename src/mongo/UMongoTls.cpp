/*
 * Wraps a byte stream, the TCP socket, in an OpenSSL client session. The session does its reads
 * and writes through a custom BIO whose callbacks forward them to the inner channel. Connect
 * builds the channel and runs Handshake, which sets up the context, verification, SNI and the BIO
 * in that order and then connects. Exceptions thrown by the inner channel inside a callback are
 * stored in FInnerError and rethrown once OpenSSL has returned. FClosed records a session that is
 * broken or closed, so that Disconnect skips the close notification for it.
 */
#include "mongo/UMongoTls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <limits>

namespace {

// The text of OpenSSL's oldest queued error, or fallback when there is none.
QString OpenSslError(const QString &fallback)
{
    // ERR_get_error takes the oldest entry off the queue. The clear drops any later entries, so
    // that they are not reported as the cause of a later failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    // ERR_error_string_n cuts the text to fit this buffer.
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

bool IsIpAddress(const QByteArray &host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.constData(), address) == 1 || inet_pton(AF_INET6, host.constData(), address) == 1;
}

} // namespace

// The header only forward-declares the OpenSSL structs, so the unique_ptr members free them
// through these, each with its own OpenSSL free function.
void TTlsChannel::TDeleter::operator()(bio_method_st *p) const noexcept { BIO_meth_free(p); }
void TTlsChannel::TDeleter::operator()(ssl_ctx_st *p) const noexcept { SSL_CTX_free(p); }
void TTlsChannel::TDeleter::operator()(ssl_st *p) const noexcept { SSL_free(p); }

TTlsChannel::TTlsChannel(std::unique_ptr<IByteChannel> inner) : FInner(std::move(inner)) {}

TTlsChannel::~TTlsChannel() = default;

std::unique_ptr<TTlsChannel> TTlsChannel::Connect(std::unique_ptr<IByteChannel> inner,
                                                  const TMongoTlsSettings &settings, const QString &host)
{
    // The constructor is private, which is why new is used here instead of make_unique.
    std::unique_ptr<TTlsChannel> channel(new TTlsChannel(std::move(inner)));
    // When Handshake throws, the unique_ptr deletes the half-built channel together with its inner
    // stream.
    channel->Handshake(settings, host);
    return channel;
}

void TTlsChannel::Handshake(const TMongoTlsSettings &settings, const QString &host)
{
    // Clears errors left on this thread by earlier OpenSSL use, so that they are not reported as
    // this handshake's.
    ERR_clear_error();
    const QString name = settings.ServerName.isEmpty() ? host : settings.ServerName;
    // Every failure built with fail closes the inner stream first. The message names the server
    // name in use, not necessarily the host.
    auto fail = [&](const QString &what) -> EMongoTlsError {
        FInner->Disconnect();
        return EMongoTlsError(QStringLiteral("MongoWire: TLS with \"%1\" failed: %2").arg(name, what));
    };

    FContext.reset(SSL_CTX_new(TLS_client_method()));
    if (!FContext)
        throw fail(OpenSslError(QStringLiteral("no TLS context")));
    // Servers that offer only TLS 1.0 or 1.1 are refused.
    SSL_CTX_set_min_proto_version(FContext.get(), TLS1_2_VERSION);
    // With AllowInvalidCertificates set, no verify mode and no authorities are set up, so OpenSSL
    // accepts any certificate.
    if (!settings.AllowInvalidCertificates) {
        SSL_CTX_set_verify(FContext.get(), SSL_VERIFY_PEER, nullptr);
        // The CA file path reaches OpenSSL in the local 8-bit encoding.
        const bool loaded = settings.CAFile.isEmpty()
                                ? SSL_CTX_set_default_verify_paths(FContext.get()) == 1
                                : SSL_CTX_load_verify_locations(FContext.get(), settings.CAFile.toLocal8Bit().constData(),
                                                                nullptr) == 1;
        if (!loaded)
            throw fail(QStringLiteral("cannot load the certificate authorities of \"%1\": %2")
                           .arg(settings.CAFile.isEmpty() ? QStringLiteral("the system store") : settings.CAFile,
                                OpenSslError(QStringLiteral("unknown error"))));
    }

    FMethod.reset(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quillmere byte channel"));
    // Both objects are created before the check, so a failure of either one is reported in the
    // same way.
    FSsl.reset(SSL_new(FContext.get()));
    if (!FMethod || !FSsl)
        throw fail(OpenSslError(QStringLiteral("out of memory")));
    BIO_meth_set_read(FMethod.get(), &TTlsChannel::BioRead);
    BIO_meth_set_write(FMethod.get(), &TTlsChannel::BioWrite);
    BIO_meth_set_ctrl(FMethod.get(), &TTlsChannel::BioControl);
    BIO *bio = BIO_new(FMethod.get());
    if (!bio)
        throw fail(OpenSslError(QStringLiteral("out of memory")));
    // The callbacks find the channel again through the BIO's data pointer, so the channel must
    // outlive FSsl.
    BIO_set_data(bio, this);
    BIO_set_init(bio, 1);
    // The same BIO serves both reading and writing.
    SSL_set_bio(FSsl.get(), bio, bio); // the session owns the BIO from here

    const QByteArray ascii = name.toUtf8();
    const bool ip = IsIpAddress(ascii);
    if (!ip)
        SSL_set_tlsext_host_name(FSsl.get(), ascii.constData()); // SNI is for names only
    if (!settings.AllowInvalidCertificates) {
        X509_VERIFY_PARAM *param = SSL_get0_param(FSsl.get());
        // A wildcard must stand for a whole label, so a certificate name such as "db*.corp" no
        // longer matches.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // An IP address is checked against the certificate's IP entries, and any other name
        // against its DNS names.
        const int set = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, ascii.constData())
                           : X509_VERIFY_PARAM_set1_host(param, ascii.constData(), size_t(ascii.size()));
        if (set != 1)
            throw fail(QStringLiteral("the host name cannot be checked"));
    }

    SSL_set_connect_state(FSsl.get());
    // SSL_connect runs the whole handshake through the callbacks and returns 1 only when it
    // completes.
    if (SSL_connect(FSsl.get()) == 1)
        return;
    // An exception from the socket, such as a timeout, is the real cause. It is rethrown as it is,
    // not wrapped, and exchange empties the slot.
    if (FInnerError)
        std::rethrow_exception(std::exchange(FInnerError, nullptr));
    // A refused certificate is reported before the generic OpenSSL error, since its text is more
    // specific.
    const long verify = SSL_get_verify_result(FSsl.get());
    if (verify != X509_V_OK)
        throw fail(QStringLiteral("the server's certificate was refused: %1")
                       .arg(QString::fromLatin1(X509_verify_cert_error_string(verify))));
    // The fallback text applies when the queue is empty, which is how a peer that closes
    // mid-handshake shows up.
    throw fail(OpenSslError(QStringLiteral("the server closed the connection during the handshake")));
}

void TTlsChannel::RaiseIoError(int result, const char *operation)
{
    // The error code is read before Disconnect, because later OpenSSL calls could change what
    // SSL_get_error reports.
    const int error = SSL_get_error(FSsl.get(), result);
    // Marks the session closed, so that a later Disconnect sends no shutdown on it.
    FClosed = true; // no close notification on a broken session
    FInner->Disconnect();
    if (FInnerError)
        std::rethrow_exception(std::exchange(FInnerError, nullptr));
    throw ETcpSocketError(QStringLiteral("TLS %1 failed: %2")
                              .arg(QString::fromLatin1(operation),
                                   OpenSslError(QStringLiteral("SSL error %1").arg(error))));
}

int64_t TTlsChannel::ReceiveBuf(void *buffer, int64_t size)
{
    size_t received = 0;
    // Clears the queue, so that ERR_peek_error below sees only this read's errors.
    ERR_clear_error();
    const int result = SSL_read_ex(FSsl.get(), buffer, size_t(size), &received);
    if (result == 1)
        return int64_t(received);
    const int error = SSL_get_error(FSsl.get(), result);
    // A syscall error with no stored exception and an empty queue means BioRead returned 0, which
    // is end of stream without close_notify. It ends the stream as a normal close does.
    if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && !FInnerError && ERR_peek_error() == 0))
        return 0; // the server closed the stream, with or without saying so
    // RaiseIoError never returns, so no return value is needed after it.
    RaiseIoError(result, "receive");
}

int64_t TTlsChannel::SendBuf(const void *buffer, int64_t size)
{
    size_t sent = 0;
    ERR_clear_error();
    // Without partial-write mode, SSL_write_ex returns 1 only once everything is written, so sent
    // equals size on success.
    const int result = SSL_write_ex(FSsl.get(), buffer, size_t(size), &sent);
    if (result != 1)
        RaiseIoError(result, "send");
    return int64_t(sent);
}

void TTlsChannel::Disconnect() noexcept
{
    // A shutdown is attempted only on a session that is open, not broken, and still over a
    // connected socket.
    if (!FClosed && FSsl && FInner->Connected()) {
        SSL_shutdown(FSsl.get()); // best effort: the socket closes right after
        // Errors and exceptions from the shutdown are discarded, so that nothing stale is rethrown
        // or reported later and the function stays noexcept.
        FInnerError = nullptr;
        ERR_clear_error();
    }
    // The inner stream is disconnected on every call, also when the session was already closed.
    FClosed = true;
    FInner->Disconnect();
}

bool TTlsChannel::Connected() const noexcept { return !FClosed && FInner->Connected(); }

int TTlsChannel::BioRead(BIO *bio, char *buffer, int size)
{
    auto *self = static_cast<TTlsChannel *>(BIO_get_data(bio));
    // The inner stream blocks, so OpenSSL is never asked to retry, and -1 is always a hard error.
    // A return of 0 from ReceiveBuf reads as end of stream.
    BIO_clear_retry_flags(bio);
    try {
        return int(self->FInner->ReceiveBuf(buffer, size));
    } catch (...) {
        // The exception cannot propagate through OpenSSL's C frames. It is stored here and
        // rethrown by Handshake or RaiseIoError.
        self->FInnerError = std::current_exception();
        return -1;
    }
}

int TTlsChannel::BioWrite(BIO *bio, const char *buffer, int size)
{
    auto *self = static_cast<TTlsChannel *>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    try {
        return int(self->FInner->SendBuf(buffer, size));
    } catch (...) {
        self->FInnerError = std::current_exception();
        return -1;
    }
}

long TTlsChannel::BioControl(BIO *, int command, long, void *)
{
    // Every other control command answers 0, meaning unsupported.
    return command == BIO_CTRL_FLUSH ? 1 : 0; // writes go straight to the socket
}
