/*
 * Implements the client side of a SCRAM logon. Small helpers wrap OpenSSL's HMAC, digest and
 * PBKDF2 and throw when one fails. TScramClient builds client-first-bare when it is constructed.
 * ReceiveServerFirst parses the server's challenge and derives the salted password and the auth
 * message, and both ClientFinal and VerifyServerFinal read that state, so ReceiveServerFirst must
 * succeed before either is called. RunScramConversation drives one client through saslStart and
 * saslContinue commands on a TMongoWire.
 */
#include "mongo/mongoAuth3.h"

#include "mongo/mongoAuth.h"
#include "mongo/mongoWire.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>


namespace {

// 24 bytes is a multiple of 3, so the Base64 nonce has exactly 32 characters and no padding.
constexpr int ClientNonceBytes = 24;
constexpr int64_t MinSha256Iterations = 4096; // RFC 7677, section 4

const EVP_MD *Digest(TScramHash hash) { return hash == TScramHash::Sha1 ? EVP_sha1() : EVP_sha256(); }
// Must agree with Digest: Hi uses this as the PBKDF2 output length, so the salted password is one
// digest long (20 or 32 bytes).
int DigestSize(TScramHash hash) { return hash == TScramHash::Sha1 ? 20 : 32; }

// A failure throws instead of returning an empty result, so no key or proof is ever computed from
// empty bytes.
QByteArray Hmac(TScramHash hash, const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(Digest(hash), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), out, &size))
        throw EMongoException(QStringLiteral("HMAC is not available"));
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

QByteArray Hash(TScramHash hash, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(data.constData(), size_t(data.size()), out, &size, Digest(hash), nullptr))
        throw EMongoException(QStringLiteral("The SCRAM hash is not available"));
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

// Hi from RFC 5802 is PBKDF2 with HMAC over the chosen hash, asked for exactly one digest of
// output.
QByteArray Hi(TScramHash hash, const QByteArray &secret, const QByteArray &salt, int iterations)
{
    QByteArray out(DigestSize(hash), '\0');
    if (!PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                           salt.size(), iterations, Digest(hash), out.size(),
                           reinterpret_cast<unsigned char *>(out.data())))
        throw EMongoException(QStringLiteral("PBKDF2 is not available"));
    return out;
}

// a is taken by value and changed in place; only the overlapping length is combined, which in
// ClientFinal is the whole digest because both inputs have the same size.
QByteArray Xor(QByteArray a, const QByteArray &b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = char(a[i] ^ b[i]);
    return a;
}

QByteArray EscapeUserName(const QString &user)
{
    QString escaped = user;
    // "=" is replaced before ",", because the other order would turn the "=" of "=2C" into
    // "=3D2C"; for example "a,b=c" becomes "a=2Cb=3Dc".
    escaped.replace(QLatin1Char('='), QStringLiteral("=3D")).replace(QLatin1Char(','), QStringLiteral("=2C"));
    return escaped.toUtf8();
}

} // namespace

// ---- TScramClient ----

TScramClient::TScramClient(TScramHash hash, const QString &user, QByteArray secret, QByteArray clientNonce)
    : FHash(hash), FSecret(std::move(secret)), FClientNonce(std::move(clientNonce)),
      FClientFirstBare("n=" + EscapeUserName(user) + ",r=" + FClientNonce)
{
}

// The loop runs only while the second character of an item is "=", so "r=xyz,s=...,i=4096" yields
// three values and any trailing text without that shape is ignored.
bool TScramClient::ReceiveServerFirst(const QByteArray &serverFirst, QString *refusal)
{
    QByteArray nonce, salt;
    int64_t iterations = 0;
    // Attributes "x=value" separated by ","; the first item that is not an
    // attribute ends the reading.
    for (int pos = 0; pos + 1 < serverFirst.size() && serverFirst[pos + 1] == '=';) {
        int end = serverFirst.indexOf(',', pos + 2);
        if (end < 0)
            end = serverFirst.size();
        const QByteArray value = serverFirst.mid(pos + 2, end - pos - 2);
        switch (serverFirst[pos]) {
        case 'r': nonce = value; break;
        // An invalid or empty Base64 value gives an empty salt, which is refused below.
        case 's': salt = QByteArray::fromBase64(value); break;
        case 'i':
            // Reset so that a repeated "i" replaces the earlier value. Checking after every digit
            // stops the sum long before int64_t could overflow; "4096" accumulates 4, 40, 409,
            // 4096.
            iterations = 0;
            for (char c : value) {
                iterations = iterations * 10 + (c & 0x0F);
                if (iterations > MaxScramIterations) {
                    if (refusal)
                        *refusal = QStringLiteral("the server asks for %1 SCRAM iterations, more than the %2 this "
                                                  "program allows")
                                       .arg(QString::fromLatin1(value).left(20))
                                       .arg(MaxScramIterations);
                    return false;
                }
            }
            break;
        default: break;
        }
        // Skips the comma; after the last attribute pos passes the end and the loop stops.
        pos = end + 1;
    }
    // A SHA-1 count of 0, as when "i" is missing, is refused too.
    const int64_t minimum = FHash == TScramHash::Sha256 ? MinSha256Iterations : 1;
    // The server's nonce must extend the one the client sent. These refusals leave *refusal
    // untouched, so the caller reports no reason.
    if (nonce.isEmpty() || salt.isEmpty() || iterations < minimum || !nonce.startsWith(FClientNonce))
        return false;

    // The fixed channel-binding attribute followed by the full combined nonce from the server.
    FClientFinalWithoutProof = "c=biws,r=" + nonce;
    // The costly step; the int cast cannot overflow, because iterations is at most
    // MaxScramIterations here.
    FSaltedPassword = Hi(FHash, FSecret, salt, int(iterations));
    // The server-first message is used exactly as received rather than rebuilt, so both sides sign
    // identical bytes.
    FAuthMessage = FClientFirstBare + ',' + serverFirst + ',' + FClientFinalWithoutProof;
    return true;
}

QByteArray TScramClient::ClientFinal() const
{
    // Proof = ClientKey XOR HMAC(H(ClientKey), AuthMessage), where H(ClientKey) is the stored key
    // the server keeps.
    const QByteArray clientKey = Hmac(FHash, FSaltedPassword, "Client Key");
    const QByteArray clientSignature = Hmac(FHash, Hash(FHash, clientKey), FAuthMessage);
    return FClientFinalWithoutProof + ",p=" + Xor(clientKey, clientSignature).toBase64();
}

bool TScramClient::VerifyServerFinal(const QByteArray &serverFinal) const
{
    const QByteArray serverKey = Hmac(FHash, FSaltedPassword, "Server Key");
    const QByteArray expected = "v=" + Hmac(FHash, serverKey, FAuthMessage).toBase64();
    // Any extra attributes, or an "e=" error, fail the length or the byte comparison.
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return serverFinal.size() == expected.size() &&
           CRYPTO_memcmp(serverFinal.constData(), expected.constData(), size_t(expected.size())) == 0;
}

QByteArray NewScramClientNonce()
{
    unsigned char bytes[ClientNonceBytes];
    // A failure throws rather than falling back to a predictable nonce.
    if (RAND_bytes(bytes, ClientNonceBytes) != 1)
        throw EMongoException(QStringLiteral("No random bytes available for the logon"));
    return QByteArray(reinterpret_cast<const char *>(bytes), ClientNonceBytes).toBase64();
}

// ---- the logon ----

void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password)
{
    AuthenticateScramSha1(wire, user, password, NewScramClientNonce());
}

void AuthenticateScramSha1(TMongoWire &wire, const QString &user, const QString &password,
                           const QByteArray &clientNonce)
{
    // The secret is MongoDB's password digest, taken as Latin-1 bytes.
    TScramSha1Client scram(user, MongoPasswordDigest(user, password).toLatin1(), clientNonce);
    // The SHA-1 logon always runs on the connection's own database and never asks to skip the
    // empty round.
    RunScramConversation(wire, wire.DatabaseName(), QStringLiteral("SCRAM-SHA-1"), scram, user, false);
}

void RunScramConversation(TMongoWire &wire, const QString &database, const QString &mechanism, TScramClient &scram,
                          const QString &user, bool skipEmptyExchange)
{
    const QString conversationId = QStringLiteral("conversationId");
    const QString payload = QStringLiteral("payload");
    // Returns the exception for the caller to throw; a reason is appended only when
    // ReceiveServerFirst filled in refusal.
    auto failed = [&](const QString &reason = QString()) {
        QString message = QStringLiteral("MongoWire: failed to authenticate as \"%1\"").arg(user);
        if (!reason.isEmpty())
            message += QStringLiteral(": ") + reason;
        return EMongoAuthenticationFailed(message);
    };

    IBSONDocumentPtr start =
        BuildBSONDocument({"saslStart", 1, "mechanism", mechanism, payload, MakeByteArray(scram.ClientFirst())});
    if (skipEmptyExchange)
        start->Set_Item(QStringLiteral("options"), TVariant(BuildBSONDocument({"skipEmptyExchange", true})));
    IBSONDocumentPtr reply = wire.CommandReply(database, start);
    TVariant conversation = reply->Get_Item(conversationId);
    // A reply without a conversation id means the server did not start the conversation.
    if (conversation.IsNull())
        throw failed();
    // A payload that is not binary reads as empty and fails below.
    auto payloadOf = [&](const IBSONDocumentPtr &doc) {
        const TVariant v = doc->Get_Item(payload);
        return v.Kind() == (VarKind::Array | VarKind::Byte) ? v.AsArray().Bytes() : QByteArray();
    };
    QString refusal;
    if (!scram.ReceiveServerFirst(payloadOf(reply), &refusal))
        throw failed(refusal);

    // The conversation id from the first reply is echoed, and the proof is sent as binary.
    reply = wire.CommandReply(database, BuildBSONDocument({"saslContinue", 1, payload,
                                                           MakeByteArray(scram.ClientFinal()), conversationId,
                                                           conversation}));
    conversation = reply->Get_Item(conversationId);
    // The server's signature is checked before "done", so a server that cannot prove it knows the
    // password fails even if it reports done.
    if (conversation.IsNull() || !scram.VerifyServerFinal(payloadOf(reply)))
        throw failed();

    const TVariant done = reply->Get_Item(QStringLiteral("done"));
    // Anything but a Boolean true, including a missing field, gets the closing round with an empty
    // payload.
    if (!(done.Kind() == VarKind::Boolean && done.AsBoolean()))
        wire.CommandReply(database, BuildBSONDocument({"saslContinue", 1, payload, MakeByteArray(QByteArray()),
                                                       conversationId, conversation})); // nothing left to check
}
