#pragma once

#include "mongo/UMongoAuthenticate.h"
#include "mongo/UMongoHandshake.h"
#include "mongo/UMongoTls.h"
#include "mongo/simpleSock.h"

#include <QString>
#include <cstdint>

class TMongoWire;

// Everything between "not connected" and "ready for requests": TCP connect
// (Nagle off), TLS when the settings ask for it, the handshake that picks
// the protocol, and the logon when credentials name a user. The wire's
// database is the logon's database. Every wait on the server is bounded by
// the time-outs. On failure the wire is left closed and the exception passes
// on (ETcpSocketError, ETcpTimeout, EMongoTlsError,
// EMongoAuthenticationFailed, other EMongoException).
TMongoHandshake OpenMongoWire(TMongoWire &wire, const QString &host, uint16_t port, const TMongoTlsSettings &tls,
                              const TMongoCredentials &credentials,
                              const TSocketTimeouts &timeouts = TSocketTimeouts());
