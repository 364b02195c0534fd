#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>

class TMongoWire;

// The hash a SCRAM conversation runs on.
enum class TScramHash { Sha1, Sha256 };

// The most SCRAM iterations a server may ask for. The server picks the
// count, and the client pays for it before it can tell whether the server
// knows the password: an absurd count (2,147,483,647) would keep a logon
// busy for many minutes. Servers use 10,000 (SHA-1) and 15,000 (SHA-256)
// unless told otherwise; this leaves room for far stronger settings and
// still costs only seconds.
constexpr int64_t MaxScramIterations = 10000000;

// The client side of one SCRAM conversation (RFC 5802; RFC 7677 for
// SHA-256), kept apart from the wire so it can be checked against published
// conversations.
class TScramClient
{
public:
    // secret is what the salted password is derived from: MongoDB's password
    // digest for SHA-1, the SASLprep'd password for SHA-256, or the plain
    // password in the RFCs' own examples. The user name is never prepped.
    TScramClient(TScramHash hash, const QString &user, QByteArray secret, QByteArray clientNonce);

    // "n,," + client-first-bare, the user name escaped ("=" as "=3D", "," as "=2C").
    QByteArray ClientFirst() const { return "n,," + FClientFirstBare; }
    // Reads the server's r, s and i attributes; false when the nonce does not
    // extend ours, the salt is missing or the iteration count is too low
    // (0 for SHA-1; below 4,096 for SHA-256, as RFC 7677 asks) or above
    // MaxScramIterations. *refusal then says why when the server asked for
    // something this client will not do.
    bool ReceiveServerFirst(const QByteArray &serverFirst, QString *refusal = nullptr);
    // client-final with the proof; valid after ReceiveServerFirst.
    QByteArray ClientFinal() const;
    // True when the server's final message carries the signature only a
    // server knowing the password can make.
    bool VerifyServerFinal(const QByteArray &serverFinal) const;

private:
    TScramHash FHash;
    QByteArray FSecret;
    QByteArray FClientNonce;
    QByteArray FClientFirstBare;
    QByteArray FClientFinalWithoutProof;
    QByteArray FSaltedPassword;
    QByteArray FAuthMessage;
};

// SCRAM-SHA-1 as the legacy logon uses it.
class TScramSha1Client : public TScramClient
{
public:
    TScramSha1Client(const QString &user, QByteArray secret, QByteArray clientNonce)
        : TScramClient(TScramHash::Sha1, user, std::move(secret), std::move(clientNonce))
    {
    }
};

// saslStart, saslContinue and the closing empty round on database for one
// mechanism ("SCRAM-SHA-1" or "SCRAM-SHA-256"). skipEmptyExchange asks the
// server to finish in two rounds (servers from 4.4 honour it; older ones
// ignore it and get the empty round). Failures raise
// EMongoAuthenticationFailed "MongoWire: failed to authenticate as \"<user>\"",
// followed by ": " and the reason when the server asked for too much.
void RunScramConversation(TMongoWire &wire, const QString &database, const QString &mechanism, TScramClient &scram,
                          const QString &user, bool skipEmptyExchange);

// 24 unpredictable bytes in Base64 (32 characters).
QByteArray NewScramClientNonce();

// SCRAM-SHA-1 logon on the connection's own database; raises
// EMongoAuthenticationFailed "MongoWire: failed to authenticate as \"<user>\"".
void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password);
// The same with a given client nonce, for replaying known conversations.
void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password,
                           const QByteArray &clientNonce);
