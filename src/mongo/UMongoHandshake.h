#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TMongoWire;

// What the server said about itself when the connection was opened.
struct TMongoHandshake
{
    int32_t MinWireVersion = 0;
    int32_t MaxWireVersion = 0;
    // Mechanisms the server has for the user; only servers from 4.0 on give
    // them, and only for a user they know.
    bool HasSaslSupportedMechs = false;
    QStringList SaslSupportedMechs;
    // From buildInfo, e.g. "6.0.14"; empty when the server would not tell.
    QString Version;
};

// From this maxWireVersion (MongoDB 3.6) on a server understands OP_MSG.
constexpr int32_t OpMsgWireVersion = 6;
// From this maxWireVersion (MongoDB 4.0) on MONGODB-CR no longer exists.
constexpr int32_t NoMongoCRWireVersion = 7;

// The first exchange on a new connection: isMaster over OP_QUERY on
// "admin.$cmd", as every driver sends it whatever the server's age, asking
// for the user's mechanisms when user is given ("saslSupportedMechs":
// "<authDatabase>.<user>"), then buildInfo for the version text. Switches
// the wire to OP_MSG when maxWireVersion is 6 or more.
TMongoHandshake MongoHandshake(TMongoWire &wire, const QString &authDatabase = QString(),
                               const QString &user = QString());
