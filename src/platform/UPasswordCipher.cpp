/*
 * Reads the pass phrase from settings once, derives a DES key schedule from it on each call, and
 * runs DES block by block over the password bytes. EncryptPassword turns a text into NUL-padded
 * single-byte blocks and then hex; DecryptPassword parses the hex, decrypts whole blocks and
 * strips trailing NULs.
 */
#include "platform/UPasswordCipher.h"

#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/md5.h>

#include <QByteArray>
#include <array>
#include <cstring>

namespace {

constexpr auto kDefaultPhrase = "96180";

QString ReadPhraseSetting()
{
    try {
        // Any failure to open or read config.ini, including a file above the size bound, falls
        // back to the default phrase.
        const TIniFile config(AppPaths::AppDataFolder() + QStringLiteral("config.ini"));
        const QString phrase = config.ReadString(QStringLiteral("Security"), QStringLiteral("PasswordPhrase"), QString());
        if (!phrase.isEmpty())
            return phrase;
    } catch (const Exception &) {
        // No readable settings: the default phrase applies.
    }
    return QString::fromLatin1(kDefaultPhrase);
}

// The DES key: MD5 over the first n bytes of the phrase's UTF-16LE text (n =
// its length in characters), as upper-case hex; the low bytes of its first
// eight characters form the key.
DES_key_schedule KeySchedule()
{
    const QString phrase = PasswordPhrase();
    QByteArray utf16;
    for (QChar c : phrase) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    std::array<unsigned char, MD5_DIGEST_LENGTH> digest{};
    MD5(reinterpret_cast<const unsigned char *>(utf16.constData()), size_t(phrase.size()), digest.data());
    const QByteArray keyText =
        QByteArray(reinterpret_cast<const char *>(digest.data()), int(digest.size())).toHex().toUpper();
    DES_cblock key;
    for (int i = 0; i < 8; ++i)
        key[i] = static_cast<unsigned char>(keyText[i]);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&key, &schedule);
    return schedule;
}

QByteArray RunDes(const QByteArray &bytes, int direction)
{
    DES_key_schedule schedule = KeySchedule();
    QByteArray out(bytes.size(), Qt::Uninitialized);
    // Only whole 8-byte blocks are processed; both callers pass a length that is a multiple of 8.
    for (int i = 0; i + 8 <= bytes.size(); i += 8) {
        DES_cblock in, result;
        memcpy(in, bytes.constData() + i, 8);
        DES_ecb_encrypt(&in, &result, &schedule, direction);
        memcpy(out.data() + i, result, 8);
    }
    return out;
}

} // namespace

QString PasswordPhrase()
{
    static const QString phrase = ReadPhraseSetting();
    return phrase;
}

QString EncryptPassword(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    // A trailing NUL would be taken for padding and stripped by DecryptPassword, so it is refused
    // here.
    if (plain.back() == QChar(0))
        throw Exception(QStringLiteral("Error: the last char is NULL char."));
    QByteArray bytes;
    bytes.reserve((plain.size() + 7) / 8 * 8);
    // Each character gives its low byte, which DecryptPassword reads back as Latin-1.
    for (QChar c : plain)
        bytes.append(char(c.unicode() & 0xFF));
    // For example, "abc" gives 3 bytes, padded to 8: one block and 16 hex digits.
    while (bytes.size() % 8)
        bytes.append('\0');

    return QString::fromLatin1(RunDes(bytes, DES_ENCRYPT).toHex());
}

QString DecryptPassword(const QString &hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // The loop bound skips an odd final digit.
    for (int i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int value = hex.mid(i, 2).toInt(&ok, 16);
        // toInt would also accept a sign or blank, so both characters are checked to be hex digits
        // as well.
        if (!ok || !isxdigit(hex[i].toLatin1()) || !isxdigit(hex[i + 1].toLatin1()))
            throw Exception(QStringLiteral("Error: not a Hex String"));
        bytes.append(char(value));
    }
    // Bytes past the last whole block are dropped: 20 hex digits give 10 bytes, which are cut to
    // 8.
    bytes.truncate(bytes.size() / 8 * 8);

    QByteArray out = RunDes(bytes, DES_DECRYPT);
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return QString::fromLatin1(out);
}
