#include "mongoAuth3.h"

#include "mongoAuth.h"
#include "mongoWire.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <limits>

namespace {

constexpr int Sha1Size = 20;
constexpr int ClientNonceBytes = 24;

QByteArray HmacSha1(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha1(), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), out, &size))
        throw EMongoException(QStringLiteral("HMAC-SHA-1 is not available"));
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

QByteArray Sha1(const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(data.constData(), size_t(data.size()), out, &size, EVP_sha1(), nullptr))
        throw EMongoException(QStringLiteral("SHA-1 is not available"));
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

QByteArray Hi(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    QByteArray out(Sha1Size, '\0');
    if (!PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                                salt.size(), iterations, Sha1Size, reinterpret_cast<unsigned char *>(out.data())))
        throw EMongoException(QStringLiteral("PBKDF2 is not available"));
    return out;
}

QByteArray Xor(QByteArray a, const QByteArray &b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = char(a[i] ^ b[i]);
    return a;
}

QByteArray EscapeUserName(const QString &user)
{
    QString escaped = user;
    escaped.replace(QLatin1Char('='), QStringLiteral("=3D")).replace(QLatin1Char(','), QStringLiteral("=2C"));
    return escaped.toUtf8();
}

} // namespace

// ---- TScramSha1Client ----

TScramSha1Client::TScramSha1Client(const QString &user, QByteArray secret, QByteArray clientNonce)
    : FSecret(std::move(secret)), FClientNonce(std::move(clientNonce)),
      FClientFirstBare("n=" + EscapeUserName(user) + ",r=" + FClientNonce)
{
}

bool TScramSha1Client::ReceiveServerFirst(const QByteArray &serverFirst)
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
        case 's': salt = QByteArray::fromBase64(value); break;
        case 'i':
            iterations = 0;
            for (char c : value) {
                iterations = iterations * 10 + (c & 0x0F);
                if (iterations > std::numeric_limits<int>::max())
                    return false; // no honest server asks for this; PBKDF2 takes an int
            }
            break;
        default: break;
        }
        pos = end + 1;
    }
    if (nonce.isEmpty() || salt.isEmpty() || iterations <= 0 || !nonce.startsWith(FClientNonce))
        return false;

    FClientFinalWithoutProof = "c=biws,r=" + nonce;
    FSaltedPassword = Hi(FSecret, salt, int(iterations));
    FAuthMessage = FClientFirstBare + ',' + serverFirst + ',' + FClientFinalWithoutProof;
    return true;
}

QByteArray TScramSha1Client::ClientFinal() const
{
    const QByteArray clientKey = HmacSha1(FSaltedPassword, "Client Key");
    const QByteArray clientSignature = HmacSha1(Sha1(clientKey), FAuthMessage);
    return FClientFinalWithoutProof + ",p=" + Xor(clientKey, clientSignature).toBase64();
}

bool TScramSha1Client::VerifyServerFinal(const QByteArray &serverFinal) const
{
    const QByteArray serverKey = HmacSha1(FSaltedPassword, "Server Key");
    const QByteArray expected = "v=" + HmacSha1(serverKey, FAuthMessage).toBase64();
    return serverFinal.size() == expected.size() &&
           CRYPTO_memcmp(serverFinal.constData(), expected.constData(), size_t(expected.size())) == 0;
}

QByteArray NewScramClientNonce()
{
    unsigned char bytes[ClientNonceBytes];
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
    const QString cmd = QStringLiteral("$cmd");
    const QString conversationId = QStringLiteral("conversationId");
    const QString payload = QStringLiteral("payload");
    auto failed = [&] {
        return EMongoAuthenticationFailed(QStringLiteral("MongoWire: failed to authenticate as \"%1\"").arg(user));
    };

    TScramSha1Client scram(user, MongoPasswordDigest(user, password).toLatin1(), clientNonce);
    IBSONDocumentPtr reply = wire.Get(cmd, BuildBSONDocument({"saslStart", 1, "mechanism", "SCRAM-SHA-1", payload,
                                                              MakeByteArray(scram.ClientFirst())}));
    TVariant conversation = reply->Get_Item(conversationId);
    if (conversation.IsNull())
        throw failed();
    // A payload that is not binary reads as empty and fails below.
    auto payloadOf = [&](const IBSONDocumentPtr &doc) {
        const TVariant v = doc->Get_Item(payload);
        return v.Kind() == (VarKind::Array | VarKind::Byte) ? v.AsArray().Bytes() : QByteArray();
    };
    if (!scram.ReceiveServerFirst(payloadOf(reply)))
        throw failed();

    reply = wire.Get(cmd, BuildBSONDocument({"saslContinue", 1, payload, MakeByteArray(scram.ClientFinal()),
                                             conversationId, conversation}));
    conversation = reply->Get_Item(conversationId);
    if (conversation.IsNull() || !scram.VerifyServerFinal(payloadOf(reply)))
        throw failed();

    const TVariant done = reply->Get_Item(QStringLiteral("done"));
    if (!(done.Kind() == VarKind::Boolean && done.AsBoolean()))
        wire.Get(cmd, BuildBSONDocument({"saslContinue", 1, payload, MakeByteArray(QByteArray()), conversationId,
                                         conversation})); // the reply carries nothing to check
}
