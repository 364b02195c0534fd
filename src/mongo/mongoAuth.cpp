/*
 * Computes MongoDB's MD5 password digest and MONGODB-CR key, and runs the challenge-response logon
 * and the logout over a TMongoWire connection. AuthenticateCR needs its two commands in order on
 * the same database: getnonce first, then authenticate with a key built from that nonce.
 */
#include "mongo/mongoAuth.h"

#include <openssl/evp.h>

namespace {

QString Md5Hex(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest returns 0 on failure, so a missing MD5 implementation surfaces as an exception
    // rather than an empty digest.
    if (!EVP_Digest(utf8.constData(), size_t(utf8.size()), digest, &size, EVP_md5(), nullptr))
        throw EMongoException(QStringLiteral("MD5 is not available"));
    // An MD5 digest has 16 bytes, so toHex gives the 32 lower-case hex digits that the key
    // formulas concatenate.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex());
}

} // namespace

QString MongoPasswordDigest(const QString &user, const QString &password)
{
    return Md5Hex(user + QStringLiteral(":mongo:") + password);
}

QString MongoCRKey(const QString &nonce, const QString &user, const QString &password)
{
    return Md5Hex(nonce + user + MongoPasswordDigest(user, password));
}

void AuthenticateCR(TMongoWire &wire, const QString &user, const QString &password)
{
    AuthenticateCR(wire, user, password, wire.DatabaseName());
}

void AuthenticateCR(TMongoWire &wire, const QString &user, const QString &password, const QString &database)
{
    // The nonce is read as text and hashed as text, so the key depends on exactly the string the
    // server returned.
    const QString nonce =
        wire.CommandReply(database, BuildBSONDocument({"getnonce", 1}))->Get_Item(QStringLiteral("nonce")).ToString();
    const IBSONDocumentPtr reply = wire.CommandReply(database, BuildBSONDocument({"authenticate", 1, "nonce", nonce, "user", user,
                                                                    "key", MongoCRKey(nonce, user, password)}));
    // Any reply whose ok is not numerically 1 counts as a refusal and carries only the user name,
    // never the password.
    if (!reply->Get_Item(QStringLiteral("ok")).NumberEquals(1))
        throw EMongoAuthenticationFailed(QStringLiteral("MongoWire: failed to authenticate as \"%1\"").arg(user));
}

void Logout(TMongoWire &wire)
{
    const IBSONDocumentPtr reply = wire.Get(QStringLiteral("$cmd"), BuildBSONDocument({"logout", 1}));
    if (!reply->Get_Item(QStringLiteral("ok")).NumberEquals(1))
        throw EMongoException(QStringLiteral("MongoWire: logout failed"));
}
