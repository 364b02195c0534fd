#pragma once

#include "mongo/mongoWire.h"

#include <QString>

// The server refused the logon, or the conversation could not be completed.
class EMongoAuthenticationFailed : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// MongoDB's password digest: MD5 of user + ":mongo:" + password, 32
// lower-case hex digits. Both logon mechanisms start from it.
QString MongoPasswordDigest(const QString &user, const QString &password);
// The MONGODB-CR key: MD5 hex of nonce + user + password digest.
QString MongoCRKey(const QString &nonce, const QString &user, const QString &password);

// Challenge-response logon of servers before 3.0 (MONGODB-CR), on the
// connection's own database.
void AuthenticateCR(TMongoWire &wire, const QString &user, const QString &password);
// The same against another database (the authentication database).
void AuthenticateCR(TMongoWire &wire, const QString &user, const QString &password, const QString &database);
// EMongoException "MongoWire: logout failed" unless the server agrees.
void Logout(TMongoWire &wire);
