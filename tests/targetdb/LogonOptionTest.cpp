/*
 * Tests the password cipher and the base TLogonOption's password storage. EncryptPassword gives
 * lower-case hex, 16 digits for each block of up to 8 characters, and DecryptPassword takes either
 * case. Through a minimal subclass, the tests show that the session ini file always keeps the
 * password enciphered, while the registry stores it only when SavePassword is set.
 */
#include "TestSupport.h"
#include "platform/UExceptions.h"
#include "platform/UIniFile.h"
#include "targetdb/ULogonOption.h"
#include "platform/UPasswordCipher.h"
#include "platform/USettingsStore.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

TEST(PasswordCipher, LengthsFollowEightCharacterBlocks)
{
    EXPECT_EQ(EncryptPassword(""), "");
    // One to eight characters fill one block of 16 hex digits; a ninth character starts a second
    // block.
    EXPECT_EQ(EncryptPassword("a").size(), 16);
    EXPECT_EQ(EncryptPassword("12345678").size(), 16);
    EXPECT_EQ(EncryptPassword("123456789").size(), 32);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]+$").match(EncryptPassword("secret")).hasMatch());
    EXPECT_EQ(PasswordPhrase(), "96180");
}

TEST(PasswordCipher, RoundTripsAnyTextOfCharactersBelow256)
{
    // The samples cover an exact 8-character block, Latin-1 characters up to 0xFF and a NUL inside
    // the text.
    const QString samples[] = {"x", "tiger", "exactly8", "a much longer pass phrase with blanks",
                               QString::fromLatin1("caf\xe9\xff"), QString::fromLatin1("a\0b", 3)};
    for (const QString &plain : samples) {
        const QString hex = EncryptPassword(plain);
        EXPECT_EQ(DecryptPassword(hex), plain) << plain.toStdString();
        EXPECT_EQ(DecryptPassword(hex.toUpper()), plain);
    }
    // Same plain text, same cipher text: ECB under a fixed key.
    EXPECT_EQ(EncryptPassword("tiger"), EncryptPassword("tiger"));
    // An odd last digit and a short tail are ignored.
    EXPECT_EQ(DecryptPassword(EncryptPassword("tiger") + "a"), "tiger");
}

TEST(PasswordCipher, RefusesBadInputWithItsMessages)
{
    struct Case
    {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[] { EncryptPassword(QString::fromLatin1("ab\0", 3)); }, "Error: the last char is NULL char."},
        {[] { DecryptPassword("00g1"); }, "Error: not a Hex String"},
        {[] { DecryptPassword("+1"); }, "Error: not a Hex String"},
    };
    // Encrypting refuses text whose last character is NUL; decrypting refuses a non-hex digit and
    // also a leading plus sign.
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

namespace {
// Fixed answers for the overridden members, so only the base-class storage code does real work.
struct TestLogonOption : TLogonOption
{
    QString GetRegistryKey() const override { return "Software\\Brindlex\\TestList"; }
    bool Validate() override { return true; }
    QString GetLogonKind() const override { return "Test"; }
    void LoadFromParams(const QStringList &) override {}
    QString GetCmdLineParams() const override { return {}; }
};
} // namespace

TEST(LogonOption, SessionFileKeepsThePasswordEncipheredWhateverSavePasswordSays)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("s.uld");
    TestLogonOption option;
    option.Password = "tiger";
    option.SavePassword = false;
    // SavePassword is false, yet the session file still gets the enciphered password and
    // PasswordEncrypted=1, and only these three keys.
    option.SaveToIni(path, "TargetDB");

    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("TargetDB"), QStringList({"SavePassword", "PasswordEncrypted", "Password"}));
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("tiger"));
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", ""), "1");

    TestLogonOption loaded;
    loaded.LoadFromIni(path, "TargetDB");
    EXPECT_EQ(loaded.Password, "tiger");
    EXPECT_TRUE(loaded.PasswordEncrypted);

    // A plain password without "PasswordEncrypted" loads as it stands.
    TestSupport::WriteFile(path, "[TargetDB]\r\nPassword=plain\r\n");
    // The section is asked for in lower case and is still found.
    loaded.LoadFromIni(path, "targetdb");
    EXPECT_EQ(loaded.Password, "plain");
}

TEST(LogonOption, RegistryStoresThePasswordOnlyWhenAskedAndListsEntryNames)
{
    TestLogonOption option;
    option.Password = "tiger";
    option.SavePassword = false;
    // The first entry is saved with SavePassword false, so it gets no password; the second stores
    // the password enciphered.
    option.SaveToRegistry("scott@db\\inst");
    option.SavePassword = true;
    option.SaveToRegistry("scott@other");
    option.WriteLastServer("scott@other", "Dest");

    // A backslash in an entry name is written as // in the key path, and GetSavedNames gives the
    // names back with the backslash.
    EXPECT_EQ(option.GetEntryKey("a\\b"), "Software\\Brindlex\\TestList\\a//b");
    QStringList names = option.GetSavedNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"scott@db\\inst", "scott@other"}));
    // Last servers are kept per role; a role never written reads as empty.
    EXPECT_EQ(option.ReadLastServer("Dest"), "scott@other");
    EXPECT_EQ(option.ReadLastServer("Source"), "");

    TestLogonOption loaded;
    loaded.LoadFromRegistry("scott@db\\inst");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_FALSE(loaded.SavePassword);
    loaded.LoadFromRegistry("scott@other");
    EXPECT_EQ(loaded.Password, "tiger");
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_EQ(TSettingsStore(option.GetEntryKey("scott@other")).ReadString("Password"), EncryptPassword("tiger"));
}
