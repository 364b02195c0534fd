/*
 * Opens a wire in a fixed order: a new TCP socket, TLS wrapped around it when enabled, then the
 * handshake and the logon on the attached wire.
 */
#include "mongo/UMongoOpen.h"

#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

TMongoHandshake OpenMongoWire(TMongoWire &wire, const QString &host, uint16_t port, const TMongoTlsSettings &tls,
                              const TMongoCredentials &credentials, const TSocketTimeouts &timeouts)
{
    // Any channel still attached from an earlier open is dropped before the new socket is made.
    wire.Close();
    auto socket = std::make_unique<TTcpSocket>(timeouts);
    socket->Connect(host.toLocal8Bit(), port);
    if (!socket->Connected())
        throw EMongoConnectFailed(QStringLiteral("MongoWire: failed to connect to \"%1:%2\"").arg(host).arg(port));
    socket->SetNoDelay();
    std::unique_ptr<IByteChannel> channel = std::move(socket);
    if (tls.Enabled)
        channel = TTlsChannel::Connect(std::move(channel), tls, host);
    wire.Attach(std::move(channel));
    try {
        // The handshake result feeds the logon; a failure in either step closes the wire before
        // rethrowing, so no half-open wire is left.
        const TMongoHandshake handshake = MongoHandshake(wire, credentials.AuthDatabase, credentials.User);
        MongoAuthenticate(wire, credentials, handshake);
        return handshake;
    } catch (...) {
        wire.Close();
        throw;
    }
}
