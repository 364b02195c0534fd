/*
 * Checks the SSH host-key helpers against known answers. For each public key blob decoded from
 * base64, the MD5 fingerprint and the key size must equal what OpenSSH reports, and blobs that
 * cannot be parsed must give a size of 0. It also pins the exact text of the host-key question.
 * Finally it checks that a question handler can be installed, called and removed, and that none is
 * set before a test installs one.
 */
#include "targetdb/USSHHostKey.h"

#include <gtest/gtest.h>

namespace
{

// Public keys with the MD5 fingerprints and sizes OpenSSH's ssh-keygen -l
// -E md5 reports for them.
struct TKeyCase
{
    // Label passed to SCOPED_TRACE, so a failing assertion names its key.
    const char *name;
    // The key blob in base64, without the type word that precedes it in key files.
    const char *base64;
    // Sixteen lowercase hex byte pairs joined by colons, the form SSHKeyFingerprint must return.
    const char *fingerprint;
    // Expected size in bits; the ed25519 entry expects 256.
    int bits;
};

// RSA at two sizes, DSA, ECDSA on two curves and ed25519, so the size rule of each key type is
// exercised at least once.
const TKeyCase kKeys[] = {
    {"rsa2048",
     "AAAAB3NzaC1yc2EAAAADAQABAAABAQC9Syu94E48ty7/aT/iEXM08ao11fBAtCqo6dhlG1RB9CC/v7cuABNS45dQtG5Bbohnak+qE8zUAozQEKrB"
     "eeI5wAX9avTanxqfHyYYh1KOQcaAfDEBsq6R2Z5OOHgKP3QW6CZYy9Nu/3BNOzEXNR1kbwNYUWBwynko9krd3sxjqxtrJcHPMdXj9AA+LLhHysf4"
     "Bu4/XZfBzt+hJt7WpPNG6T63V8yij76fzkyfu9iqC+r0SuhvAM+SSrfL2pSQchPfsuhmmPTz94QQp9J25RHeqD1vQqO3AcnRKamEmyc69otynIrm"
     "fJILhjQUJjdfALvXwhJZV7AvsKSzzdLSRN37",
     "69:63:02:4f:9c:aa:10:e1:ee:ef:fa:b8:c8:92:bd:ba", 2048},
    {"rsa1024",
     "AAAAB3NzaC1yc2EAAAADAQABAAAAgQCyMr7KnEb0sOSx54QdrECutBXiAa+Maw7GV3odlmxOsfZ7W1FXRL5eO5VIkFEA4N6Bt26iIUJ9kpyB6KT6"
     "d01mrWwzsGxcemoPdDVjnZZP81Kd2EpPeGafV3b8iXsUSlH1Snas+8dlZcSaPoVRSEPyQ9szW4fc8AaSUGlhgRQQWQ==",
     "0f:a9:e8:59:d2:fd:aa:b3:23:f7:e9:a2:c8:e8:98:29", 1024},
    {"dsa1024",
     "AAAAB3NzaC1kc3MAAACBAKyrI/CrPpCr2NWiVd6r1izIaYWaoJV4iIAq3SxXRk2JxeOquBGCMI9l9zizpW36312m9yEflUSoon7h0569Cfj2NIx6"
     "DSf2ZftjvKlJLXr/bRCJcUAeLQlIFo8KWFpNsNWcn5FLs3rtKqvEXSNSeVujWswFRCYT9WpMJI4LpZ4XAAAAFQD3OHZa+XRVUXchZK6rBufF9ys6"
     "gwAAAIEAiaMnAaMP7oiYnUpI/hNAQweFQZmJ9Vs68VoivXlH0SDKmOtOLEuA/kTLWr9faIVxbIjppsrzvHKSD8bMyL2R01P/sO4lY3HhYwYPVteN"
     "3olsWq8pWQqdm8l/VHMFpfnaJPgxVHqy9wFRmX1waBy+7iymaeuz/ZhsFKO8Zx+8mtEAAACAfpa2varELryHZpj0UELWb4D60e4X48i9Ll2OD+qs"
     "2gVz0S8mZQCb39eXt8fogC3u07vrfhRCeBefea3lc/GEgNrrQ9TsBWAxZ8g4s5HFwwnlUcC5E5C7HbIZnJDBGSw9jciVzLFn5VU//GduzJGvIGsb"
     "Mfc1Fju3OdyVEBRFR3M=",
     "69:5f:fa:bf:29:cf:8c:2c:8f:02:4a:3f:55:fe:04:c6", 1024},
    {"ecdsa384",
     "AAAAE2VjZHNhLXNoYTItbmlzdHAzODQAAAAIbmlzdHAzODQAAABhBJxCkOm03e5Fqh3zdVz0J77t9eclRrbLnKU+wdj0T6eVr2VHWa6lUnUH4KJL"
     "ERw5CkjoSt9l3x2cSYZVA5edx81+ucqIdUUsXSczXAH7TNX9De6xE3kBCJ0Vtok4GZ3Qvw==",
     "e2:ea:d6:04:e0:a0:d3:af:90:9d:bf:e9:2f:17:25:36", 384},
    {"ecdsa521",
     "AAAAE2VjZHNhLXNoYTItbmlzdHA1MjEAAAAIbmlzdHA1MjEAAACFBAAysHZnh7iCmDp3aeSg9atUOU0D/9cKVi9k7vm0FetZg38kzE4DicN04KHC"
     "dJklad0PsCLhYoLZEF+eArF7oi3V7gFJxzRa7jELxSqhLsqtsTok1jxVJw3UUaW66+3VygU3Vxya2BYRysgsEFtNKqOIymzEJJ4JGp0ghgYaULL2"
     "XCoWfg==",
     "fd:b7:f3:f8:b3:75:66:79:09:03:d2:b6:1c:87:b0:75", 521},
    {"ed25519", "AAAAC3NzaC1lZDI1NTE5AAAAIIFjfv1BGA6uwvsIFOFuwBJh57vOHwTXtmJXsL7HCHKm",
     "7d:be:16:d1:f7:53:48:45:98:11:0e:32:be:91:bd:59", 256},
};

TEST(SSHHostKeyTest, FingerprintAndSizeMatchOpenSSH)
{
    // Every case runs both assertions, so a mismatch in one key does not hide results for the
    // others.
    for (const TKeyCase &key : kKeys) {
        SCOPED_TRACE(key.name);
        // fromBase64 yields the raw binary blob, which is the form both functions under test take.
        const QByteArray blob = QByteArray::fromBase64(key.base64);
        EXPECT_EQ(SSHKeyFingerprint(blob), QString::fromLatin1(key.fingerprint));
        // A valid key must report its real size, never the 0 used for unreadable blobs below.
        EXPECT_EQ(SSHKeyBits(blob), key.bits);
    }
}

// Blobs that are truncated or of a type the code does not know must report 0 bits rather than
// throw.
TEST(SSHHostKeyTest, UnreadableKeysHaveNoSize)
{
    // The 2048-bit RSA blob is the base for both truncation cases.
    const QByteArray rsa = QByteArray::fromBase64(kKeys[0].base64);
    const struct {
        const char *name;
        QByteArray blob;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut in the modulus", rsa.left(rsa.size() - 10)},
        {"cut in a length", rsa.left(2)},
        {"unknown type", QByteArray::fromHex("0000000b7373682d756e6b6e6f776e")},
    };
    // The cases cover nothing at all, a blob missing its last 10 bytes so a length promises more
    // than remains, and a blob cut to 2 bytes, shorter than even a length field.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SSHKeyBits(c.blob), 0);
    }
}

// The lines are joined with CRLF and the fingerprint is inserted as given, so a short fake
// fingerprint is enough to check the layout.
TEST(SSHHostKeyTest, QuestionTextNamesFingerprintAndBits)
{
    EXPECT_EQ(SSHHostKeyQuestion(QStringLiteral("0f:a9"), 1024),
              QStringLiteral("The authenticity of server can not be verified.\r\n"
                             "Fingerprint for the key received from server: 0f:a9.\r\n"
                             "Key length: 1024 bits.\r\n"
                             "Are you sure you want to continue connecting?"));
}

// The handler is a single process-wide setting. The test expects none at the start and resets it
// to nullptr at the end, so later tests also start without one.
TEST(SSHHostKeyTest, QuestionHandlerIsInstalledAndRemoved)
{
    EXPECT_FALSE(SSHHostKeyQuestionHandler());
    SetSSHHostKeyQuestionHandler([](const QString &) { return true; });
    ASSERT_TRUE(SSHHostKeyQuestionHandler());
    // The installed handler is returned as a callable; here it answers true whatever the question
    // text.
    EXPECT_TRUE(SSHHostKeyQuestionHandler()(QString()));
    SetSSHHostKeyQuestionHandler(nullptr);
    EXPECT_FALSE(SSHHostKeyQuestionHandler());
}

} // namespace
