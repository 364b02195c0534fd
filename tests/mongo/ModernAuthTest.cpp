// SCRAM-SHA-256, SASLprep and the choice of mechanism, without a server.

#include "MongoTestUtil.h"
#include "mongo/UMongoAuthenticate.h"
#include "mongo/UMongoHandshake.h"
#include "mongo/mongoAuth256.h"
#include "mongo/mongoSaslPrep.h"

#include <gtest/gtest.h>

namespace {

// RFC 7677, section 3: user "user", password "pencil".
TEST(ModernScramSha256, ReplaysTheConversationOfRfc7677)
{
    TScramSha256Client scram(QStringLiteral("user"), QStringLiteral("pencil"), "rOprNGfwEbeRWgbNEkqO");
    EXPECT_EQ(scram.ClientFirst(), QByteArray("n,,n=user,r=rOprNGfwEbeRWgbNEkqO"));
    ASSERT_TRUE(scram.ReceiveServerFirst(
        "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096"));
    EXPECT_EQ(scram.ClientFinal(), QByteArray("c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
                                              "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ="));
    EXPECT_TRUE(scram.VerifyServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
    EXPECT_FALSE(scram.VerifyServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G5="));
}

TEST(ModernScramSha256, RefusesWeakOrForeignServerFirstMessages)
{
    struct TCase
    {
        const char *ServerFirst;
        bool Accepted;
    } cases[] = {
        {"r=abcXYZ,s=c2FsdA==,i=4096", true},
        {"r=abcXYZ,s=c2FsdA==,i=4095", false}, // RFC 7677: at least 4,096 iterations
        {"r=abcXYZ,s=c2FsdA==,i=0", false},
        {"r=abXYZ,s=c2FsdA==,i=4096", false},   // does not extend our nonce
        {"r=abcXYZ,i=4096", false},              // no salt
        {"r=abcXYZ,s=c2FsdA==,i=99999999999", false},
    };
    for (const TCase &c : cases) {
        TScramSha256Client scram(QStringLiteral("u"), QStringLiteral("p"), "abc");
        EXPECT_EQ(scram.ReceiveServerFirst(c.ServerFirst), c.Accepted) << c.ServerFirst;
    }
}

TEST(ModernScramSha256, UserNameIsEscapedButNeverPrepped)
{
    // U+00AA would become "a" under SASLprep; the name must travel as typed.
    TScramSha256Client scram(QString::fromUtf8("a=b,c\u00AA"), QStringLiteral("p"), "N");
    EXPECT_EQ(scram.ClientFirst(), QByteArray("n,,n=a=3Db=2Cc\xC2\xAA,r=N"));
}

// RFC 4013, section 3, and one case per table the profile draws on.
TEST(ModernSaslPrep, MapsNormalisesAndRefuses)
{
    struct TCase
    {
        const char *Input; // UTF-8
        const char *Output; // null: refused
    } cases[] = {
        {"I\u00ADX", "IX"},                 // soft hyphen mapped to nothing
        {"user", "user"},
        {"USER", "USER"},                   // no case folding
        {"\u00AA", "a"},                    // NFKC
        {"\u2168", "IX"},                   // NFKC
        {"\x07", nullptr},                  // ASCII control
        {"\u0627\u0031", nullptr},          // right-to-left text must end right-to-left
        {"p\u00A0w\u3000d", "p w d"},       // non-ASCII spaces become spaces
        {"a\u200Bb", "ab"},                 // zero width space: mapped to nothing wins
        {"x\uFE0Fy\u2060", "xy"},
        {"\uE000", nullptr},                // private use
        {"a\U000F0000", nullptr},           // private use, plane 15
        {"a\uFDD0", nullptr},               // non-character
        {"a\U0001FFFE", nullptr},           // non-character at a plane's end
        {"\u200Ea", nullptr},               // left-to-right mark
        {"a\U000E0041", nullptr},           // tagging character
        {"a\u2FF0", nullptr},               // ideographic description
        {"a\uFFFD", nullptr},               // replacement character
        {"\u0627\u0628", "\u0627\u0628"},   // right-to-left throughout
        {"\u0627a\u0628", nullptr},         // right-to-left mixed with left-to-right
        {"p\u00E4ssw\u00F6rd", "p\u00E4ssw\u00F6rd"},
        {"pa\u0308ss", "p\u00E4ss"},        // composed
        {"", ""},
    };
    for (const TCase &c : cases) {
        const QString input = QString::fromUtf8(c.Input);
        if (c.Output) {
            EXPECT_EQ(SaslPrep(input), QString::fromUtf8(c.Output)) << c.Input;
        } else {
            EXPECT_THROW(SaslPrep(input), ESaslPrepError) << c.Input;
        }
    }
}

TEST(ModernSaslPrep, UnpairedSurrogateIsRefusedAndNamedWithoutTheText)
{
    const QString text = QStringLiteral("secret") + QChar(0xD800);
    try {
        SaslPrep(text);
        FAIL() << "accepted";
    } catch (const ESaslPrepError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("U+D800"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret")));
    }
}

TEST(ModernMechanismChoice, FollowsTheServersListElseTheLegacyOrder)
{
    auto handshake = [](int wire, std::optional<QStringList> mechs) {
        TMongoHandshake h;
        h.MaxWireVersion = wire;
        h.HasSaslSupportedMechs = mechs.has_value();
        h.SaslSupportedMechs = mechs.value_or(QStringList());
        return h;
    };
    struct TCase
    {
        const char *Name;
        TMongoHandshake Handshake;
        QStringList Expected;
    } cases[] = {
        {"3.0, no list", handshake(3, std::nullopt), {"MONGODB-CR", "SCRAM-SHA-1"}},
        {"3.6, no list", handshake(6, std::nullopt), {"MONGODB-CR", "SCRAM-SHA-1"}},
        {"4.0 without the user's list: no MONGODB-CR", handshake(7, std::nullopt), {"SCRAM-SHA-1"}},
        {"both listed", handshake(17, QStringList{"SCRAM-SHA-1", "SCRAM-SHA-256"}), {"SCRAM-SHA-256"}},
        {"SHA-1 only", handshake(17, QStringList{"SCRAM-SHA-1"}), {"SCRAM-SHA-1"}},
        {"listed CR is never tried", handshake(3, QStringList{"MONGODB-CR", "SCRAM-SHA-1"}), {"SCRAM-SHA-1"}},
        {"nothing usable", handshake(25, QStringList{"PLAIN"}), {}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(MongoAuthMechanisms(c.Handshake), c.Expected) << c.Name;
}

} // namespace
