/*
 * Chooses the logon mechanisms from the server's handshake and tries them in order on the wire
 * connection, stopping at the first that succeeds. MongoAuthMechanisms builds the list;
 * MongoAuthenticate resolves the database and runs each mechanism, letting a failure of any but
 * the last fall through to the next.
 */
#include "mongo/UMongoAuthenticate.h"

#include "mongo/UMongoHandshake.h"
#include "mongo/mongoAuth.h"
#include "mongo/mongoAuth256.h"
#include "mongo/mongoAuth3.h"
#include "mongo/mongoWire.h"

namespace {
const QString MechCR = QStringLiteral("MONGODB-CR");
const QString MechSha1 = QStringLiteral("SCRAM-SHA-1");
const QString MechSha256 = QStringLiteral("SCRAM-SHA-256");

void AuthenticateSha1(TMongoWire &wire, const QString &database, const TMongoCredentials &c, bool skipEmptyExchange)
{
    // SCRAM-SHA-1 is given the digest of user name and password rather than the plain password.
    TScramSha1Client scram(c.User, MongoPasswordDigest(c.User, c.Password).toLatin1(), NewScramClientNonce());
    // The two-round form only for servers recent enough to list mechanisms;
    // the legacy path sends exactly what it always did.
    RunScramConversation(wire, database, MechSha1, scram, c.User, skipEmptyExchange);
}

} // namespace

QStringList MongoAuthMechanisms(const TMongoHandshake &handshake)
{
    if (handshake.HasSaslSupportedMechs) {
        if (handshake.SaslSupportedMechs.contains(MechSha256))
            return {MechSha256};
        if (handshake.SaslSupportedMechs.contains(MechSha1))
            return {MechSha1};
        return {};
    }
    // Without a list, servers from NoMongoCRWireVersion on get SCRAM-SHA-1 alone; older ones try
    // MONGODB-CR first, e.g. wire version 6 gives MONGODB-CR, then SCRAM-SHA-1.
    if (handshake.MaxWireVersion >= NoMongoCRWireVersion)
        return {MechSha1};
    return {MechCR, MechSha1};
}

void MongoAuthenticate(TMongoWire &wire, const TMongoCredentials &credentials, const TMongoHandshake &handshake)
{
    if (credentials.User.isEmpty())
        return;
    const QString database = credentials.AuthDatabase.isEmpty() ? wire.DatabaseName() : credentials.AuthDatabase;
    const QString &user = credentials.User;
    const QStringList mechanisms = MongoAuthMechanisms(handshake);
    // Empty only when the server listed mechanisms but neither SCRAM variant, so the message names
    // what it did list.
    if (mechanisms.isEmpty())
        throw EMongoAuthenticationFailed(
            QStringLiteral("MongoWire: cannot authenticate as \"%1\": the server offers only %2, none of which "
                           "this program supports")
                .arg(user, handshake.SaslSupportedMechs.join(QStringLiteral(", "))));

    for (qsizetype i = 0; i < mechanisms.size(); ++i) {
        // Only the final mechanism rethrows its EMongoException; earlier ones just let the next
        // run, and other exception types leave the loop at once.
        const bool last = i + 1 == mechanisms.size();
        try {
            if (mechanisms[i] == MechSha256)
                AuthenticateScramSha256(wire, database, user, credentials.Password);
            else if (mechanisms[i] == MechSha1)
                AuthenticateSha1(wire, database, credentials, handshake.HasSaslSupportedMechs);
            else
                AuthenticateCR(wire, user, credentials.Password, database);
            return;
        } catch (const EMongoException &) {
            // The legacy order: whatever went wrong with MONGODB-CR (an old
            // server refusing the user, a newer one without getnonce), the
            // next mechanism gets its turn.
            if (last)
                throw;
        }
    }
}
