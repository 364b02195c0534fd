/*
 * Turns an SSH public key blob into the MD5 fingerprint and bit size shown to the user, builds the
 * trust question from them, and keeps one process-wide question handler. SSHKeyBits walks the blob
 * with a reader of 4-byte big-endian length prefixes, measures RSA and DSA keys from their mpint
 * fields and gives fixed sizes for curve key types. The handler lives in a function-local static
 * guarded by a mutex.
 */
#include "targetdb/USSHHostKey.h"

#include <QCryptographicHash>
#include <QStringList>
#include <bit>
#include <mutex>

namespace
{

// Reads the length-prefixed fields of an SSH wire blob (RFC 4251 "string"
// and "mpint"); an overrun leaves the reader failed and yields empty fields.
class TWireReader
{
public:
    explicit TWireReader(const QByteArray &bytes) : FBytes(bytes) {}

    QByteArray Next()
    {
        if (FFailed || FBytes.size() - FAt < 4) {
            FFailed = true;
            return {};
        }
        const auto *p = reinterpret_cast<const unsigned char *>(FBytes.constData() + FAt);
        // Big-endian length: bytes 00 00 00 07 give 7.
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        FAt += 4;
        // FAt never passes the size, so the remainder is non-negative and the unsigned comparison
        // holds; an overrun sets the sticky failed flag.
        if (length > quint32(FBytes.size() - FAt)) {
            FFailed = true;
            return {};
        }
        const QByteArray field = FBytes.mid(FAt, qsizetype(length));
        FAt += qsizetype(length);
        return field;
    }

    bool Failed() const { return FFailed; }

private:
    // Held by reference: the blob must outlive the reader, as the local in SSHKeyBits does.
    const QByteArray &FBytes;
    qsizetype FAt = 0;
    bool FFailed = false;
};

// Bits of a positive mpint: leading zero bytes (the sign pad) do not count.
int MpintBits(const QByteArray &mpint)
{
    qsizetype first = 0;
    while (first < mpint.size() && mpint[first] == 0)
        ++first;
    if (first == mpint.size())
        return 0;
    const auto top = static_cast<unsigned char>(mpint[first]);
    // Example: a 257-byte mpint 00 C3 ... gives first = 1 and a top-byte bit width of 8, so (257 -
    // 1 - 1) * 8 + 8 = 2048.
    return int(mpint.size() - first - 1) * 8 + std::bit_width(top);
}

std::mutex handlerLock;
TSSHHostKeyQuestionHandler &InstalledHandler()
{
    static TSSHHostKeyQuestionHandler handler;
    return handler;
}

} // namespace

QString SSHKeyFingerprint(const QByteArray &keyBlob)
{
    const QByteArray digest = QCryptographicHash::hash(keyBlob, QCryptographicHash::Md5);
    QStringList pairs;
    for (char byte : digest)
        pairs << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    return pairs.join(u':');
}

int SSHKeyBits(const QByteArray &keyBlob)
{
    TWireReader reader(keyBlob);
    const QByteArray type = reader.Next();
    int bits = 0;
    if (type == "ssh-rsa") {
        // The RSA blob holds e before n, so the exponent is skipped and the modulus is measured.
        reader.Next(); // public exponent
        bits = MpintBits(reader.Next());
    } else if (type == "ssh-dss") {
        bits = MpintBits(reader.Next()); // p
    } else if (type == "ecdsa-sha2-nistp256") {
        bits = 256;
    } else if (type == "ecdsa-sha2-nistp384") {
        bits = 384;
    } else if (type == "ecdsa-sha2-nistp521") {
        bits = 521;
    } else if (type == "ssh-ed25519") {
        bits = 256;
    }
    // A truncated blob yields 0 even for a known type; for the curve types only the type field is
    // read.
    return reader.Failed() ? 0 : bits;
}

QString SSHHostKeyQuestion(const QString &fingerprint, int bits)
{
    return QStringLiteral("The authenticity of server can not be verified.\r\n"
                          "Fingerprint for the key received from server: %1.\r\n"
                          "Key length: %2 bits.\r\n"
                          "Are you sure you want to continue connecting?")
        .arg(fingerprint)
        .arg(bits);
}

void SetSSHHostKeyQuestionHandler(TSSHHostKeyQuestionHandler handler)
{
    const std::lock_guard guard(handlerLock);
    InstalledHandler() = std::move(handler);
}

TSSHHostKeyQuestionHandler SSHHostKeyQuestionHandler()
{
    const std::lock_guard guard(handlerLock);
    // The copy lets the caller run the handler outside the lock; it is empty until one is
    // installed.
    return InstalledHandler();
}
