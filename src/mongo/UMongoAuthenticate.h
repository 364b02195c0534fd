#pragma once

#include <QString>
#include <QStringList>

class TMongoWire;
struct TMongoHandshake;

// Who logs on, and where the user is kept.
struct TMongoCredentials
{
    QString User;     // empty: no logon
    QString Password; // plain, in memory only; never logged
    // The database holding the user ("admin" for most deployments); empty
    // means the connection's own database, as before this setting existed.
    QString AuthDatabase;
};

// The mechanisms MongoAuthenticate tries, in order. With the server's list
// (4.0 and later): SCRAM-SHA-256 when listed, else SCRAM-SHA-1 when listed;
// MONGODB-CR never. Without it: MONGODB-CR then SCRAM-SHA-1, leaving out
// MONGODB-CR from maxWireVersion 7 (4.0) on, where it no longer exists.
QStringList MongoAuthMechanisms(const TMongoHandshake &handshake);

// Logs the connection on (nothing happens without a user name). Raises
// EMongoAuthenticationFailed; when several mechanisms are tried, the
// message is the last one's. Socket errors pass through.
void MongoAuthenticate(TMongoWire &wire, const TMongoCredentials &credentials, const TMongoHandshake &handshake);
