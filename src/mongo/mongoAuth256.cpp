/*
 * Runs SCRAM-SHA-256 logon: the password is SASLprep'd into the client, and the shared SCRAM
 * conversation does the exchange. A password that SASLprep rejects fails the logon before anything
 * is sent.
 */
#include "mongo/mongoAuth256.h"

#include "mongo/mongoAuth.h"
#include "mongo/mongoSaslPrep.h"

TScramSha256Client::TScramSha256Client(const QString &user, const QString &password, QByteArray clientNonce)
    : TScramClient(TScramHash::Sha256, user, SaslPrep(password).toUtf8(), std::move(clientNonce))
{
}

void AuthenticateScramSha256(TMongoWire &wire, const QString &database, const QString &user, const QString &password,
                             const QByteArray &clientNonce)
{
    std::unique_ptr<TScramSha256Client> scram;
    try {
        // An empty nonce argument means a fresh random nonce.
        scram = std::make_unique<TScramSha256Client>(user, password,
                                                     clientNonce.isEmpty() ? NewScramClientNonce() : clientNonce);
    } catch (const ESaslPrepError &e) {
        // The prep error is rethrown as an authentication failure, so callers only have to catch
        // one exception type.
        throw EMongoAuthenticationFailed(
            QStringLiteral("MongoWire: the password of \"%1\" cannot be used with SCRAM-SHA-256 (%2)").arg(user, e.Message()));
    }
    RunScramConversation(wire, database, QStringLiteral("SCRAM-SHA-256"), *scram, user, true);
}
