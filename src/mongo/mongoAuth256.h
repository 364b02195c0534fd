#pragma once

#include "mongo/mongoAuth3.h"

#include <QByteArray>
#include <QString>

class TMongoWire;

// SCRAM-SHA-256 (RFC 7677) as MongoDB 4.0 and later use it: the salted
// password comes from the SASLprep'd password itself, without the MD5
// digest SCRAM-SHA-1 starts from; the user name is sent unprepped.
class TScramSha256Client : public TScramClient
{
public:
    // ESaslPrepError when the password cannot be prepared.
    TScramSha256Client(const QString &user, const QString &password, QByteArray clientNonce);
};

// SCRAM-SHA-256 logon against database (the authentication database).
// EMongoAuthenticationFailed when the server refuses it or the password
// cannot be prepared. The client nonce is new unless given (for replaying
// known conversations).
void AuthenticateScramSha256(TMongoWire &wire, const QString &database, const QString &user, const QString &password,
                             const QByteArray &clientNonce = QByteArray());
