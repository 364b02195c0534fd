#pragma once

#include <QByteArray>
#include <QString>

class TMongoWire;

// The client side of one SCRAM-SHA-1 conversation (RFC 5802), kept apart
// from the wire so it can be checked against published conversations.
class TScramSha1Client
{
public:
    // secret is what the salted password is derived from: MongoDB's
    // password digest, or the plain password in RFC 5802's own examples.
    TScramSha1Client(const QString &user, QByteArray secret, QByteArray clientNonce);

    // "n,," + client-first-bare, the user name escaped ("=" as "=3D", "," as "=2C").
    QByteArray ClientFirst() const { return "n,," + FClientFirstBare; }
    // Reads the server's r, s and i attributes; false when the nonce does not
    // extend ours, the salt is missing or the iteration count is 0.
    bool ReceiveServerFirst(const QByteArray &serverFirst);
    // client-final with the proof; valid after ReceiveServerFirst.
    QByteArray ClientFinal() const;
    // True when the server's final message carries the signature only a
    // server knowing the password can make.
    bool VerifyServerFinal(const QByteArray &serverFinal) const;

private:
    QByteArray FSecret;
    QByteArray FClientNonce;
    QByteArray FClientFirstBare;
    QByteArray FClientFinalWithoutProof;
    QByteArray FSaltedPassword;
    QByteArray FAuthMessage;
};

// 24 unpredictable bytes in Base64 (32 characters).
QByteArray NewScramClientNonce();

// SCRAM-SHA-1 logon on the connection's own database; raises
// EMongoAuthenticationFailed "MongoWire: failed to authenticate as \"<user>\"".
void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password);
// The same with a given client nonce, for replaying known conversations.
void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password,
                           const QByteArray &clientNonce);
