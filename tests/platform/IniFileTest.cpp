/*
 * Tests TIniFile against files written in a temporary folder. Reads match section and key names
 * without regard to case and return values trimmed and unquoted. Typed reads fall back to a
 * default when the key is missing or empty, and throw EIniFileError for text that is no number.
 * Writes reach the file at once, so a new TIniFile sees them.
 */
#include "TestSupport.h"
#include "platform/UIniFile.h"

#include <gtest/gtest.h>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

class IniFileTest : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    // Each test gets its own temporary folder, and the file exists only once a test writes it.
    QString path = dir.Path("session.uld");
};

TEST_F(IniFileTest, ReadsNamesWithoutRegardToCaseAndTrimsAndUnquotesValues)
{
    // Quotes are stripped only when they both open and close the value, so a lone opening quote is
    // kept. A line with no equals sign is no key, and the same key in another section is ignored.
    WriteFile(path, "; comment\r\n[Convert]\r\n  LoadRows = 12 \r\nQuoted=\"  a b \"\r\nSingle='x'\r\n"
                    "Half=\"open\r\nNoEquals line\r\n[Other]\r\nLoadRows=99\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("convert", "LOADROWS", "d"), "12");
    EXPECT_EQ(ini.ReadInteger("CONVERT", "loadrows", 0), 12);
    EXPECT_EQ(ini.ReadString("Convert", "Quoted", ""), "  a b ");
    EXPECT_EQ(ini.ReadString("Convert", "Single", ""), "x");
    EXPECT_EQ(ini.ReadString("Convert", "Half", ""), "\"open");
    EXPECT_EQ(ini.ReadString("Convert", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Convert", "NoEquals line", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Convert", "Other"}));
    // Key names come back spelled as in the file.
    EXPECT_EQ(ini.ReadSection("convert"), QStringList({"LoadRows", "Quoted", "Single", "Half"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
}

TEST_F(IniFileTest, IntegerAndBooleanReadsTakeTheirFormsAndDefaults)
{
    WriteFile(path, "[S]\nB=$1F\nC=0x10\nD=1\nE=0\nF=True\nG=\nH= -7 \n");
    const TIniFile ini(path);
    // A $ or 0x prefix reads the digits as hexadecimal.
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "C", 0), 16);
    EXPECT_TRUE(ini.ReadBool("S", "D", false));
    EXPECT_FALSE(ini.ReadBool("S", "E", true));
    EXPECT_TRUE(ini.ReadBool("S", "F", false));
    // An empty value takes the default for both booleans and integers, unlike text that is no
    // number.
    EXPECT_TRUE(ini.ReadBool("S", "G", true));
    EXPECT_EQ(ini.ReadInteger("S", "G", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "H", 5), -7);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 5), 5);
}

// A number that is no number used to become the default silently (a Port
// of "abc" connected to 27017); now it is an error that says which key.
TEST_F(IniFileTest, IntegerAndBooleanReadsRefuseTextThatIsNoNumber)
{
    WriteFile(path, "[S]\nA=abc\nBig=99999999999\nHex=$XYZ\nYes=yes\n");
    const TIniFile ini(path);
    const struct
    {
        const char *Key;
        bool Boolean;
        QString Text;
    } cases[] = {{"A", false, "abc"}, {"Big", false, "99999999999"}, {"Hex", false, "$XYZ"}, {"Yes", true, "yes"},
                 {"a", true, "abc"}};
    for (const auto &c : cases) {
        try {
            c.Boolean ? ini.ReadBool("s", c.Key, false) : ini.ReadInteger("s", c.Key, 7);
            ADD_FAILURE() << "no error for " << c.Key;
        } catch (const EIniFileError &e) {
            // The message quotes the section and key as the caller spelled them. It calls the
            // value not a whole number even for ReadBool, which here accepts True, 1 and 0 but not
            // yes.
            EXPECT_EQ(e.Message(), QStringLiteral("Value of \"%1\" in section \"s\" of \"%2\" is not a whole number: "
                                                  "\"%3\"")
                                       .arg(c.Key, path, c.Text));
            EXPECT_EQ(e.Category(), TErrorCategory::InvalidSession);
        }
    }
}

// A session file is read whole into memory: one far larger than any
// session is refused before it is read, with its size.
TEST_F(IniFileTest, FilesAboveTheSizeLimitAreRefused)
{
    QByteArray text = "[Convert]\r\n";
    // Filling with comment characters makes the file exactly the limit, which is still allowed.
    text += QByteArray(TIniFile::kMaxFileSize - text.size(), ';');
    WriteFile(path, text);
    EXPECT_NO_THROW(TIniFile{path});
    text += ';';
    WriteFile(path, text);
    const QString expected = QStringLiteral("File \"%1\" has %2 bytes; a settings or session file may have at most "
                                            "16777216")
                                 .arg(path)
                                 .arg(TIniFile::kMaxFileSize + 1);
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one element type. The file reader and the raw byte reader must refuse alike.
    for (auto read : {+[](const QString &p) { TIniFile{p}; }, +[](const QString &p) { ReadSettingsFileBytes(p); }}) {
        try {
            read(path);
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError &e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

// A file of short lines once took twenty times its size (2 GB for a 100 MB
// file); the text and a small index of its lines is what it takes now.
TEST_F(IniFileTest, AFileOfShortLinesTakesLittleMoreThanItsText)
{
    QByteArray text = "[Convert]\r\n";
    while (text.size() < 4 * 1024 * 1024)
        text += "k=v\r\n";
    WriteFile(path, text);
    // Heap in use is measured around construction, so only what the loaded file keeps is counted.
    const size_t before = TestSupport::HeapInUse();
    const TIniFile ini(path);
    const size_t held = TestSupport::HeapInUse() - before;
    EXPECT_EQ(ini.ReadString("convert", "k", ""), "v");
    // UTF-16 text (twice the bytes) and 16 bytes per line of 5 bytes.
    EXPECT_LT(held, size_t(text.size()) * 6) << held << " bytes held for a file of " << text.size();
}

TEST_F(IniFileTest, WritingOneKeyKeepsEverythingElse)
{
    WriteFile(path, "\xEF\xBB\xBF[SourceDB]\r\nHost=mongo1\r\n; keep me\r\n\r\n[Convert]\r\nA=1\r\nb=2\r\n");
    TIniFile ini(path);
    ini.WriteString("CONVERT", "B", "two");
    ini.WriteString("Convert", "C", "3");
    ini.WriteString("SourceDB", "Port", "27017");
    ini.WriteString("New", "K", "v");
    // The byte order mark, the comment and the blank lines all survive. A replaced key takes the
    // caller's spelling, and a new key goes after the section's last key, before its trailing
    // blank line. A new section is added at the end, after a blank line.
    EXPECT_EQ(ReadFile(path), QByteArray("\xEF\xBB\xBF[SourceDB]\r\nHost=mongo1\r\n; keep me\r\nPort=27017\r\n\r\n"
                                         "[Convert]\r\nA=1\r\nB=two\r\nC=3\r\n\r\n[New]\r\nK=v\r\n"));
    // A second accessor sees what the first wrote.
    EXPECT_EQ(TIniFile(path).ReadString("convert", "b", ""), "two");
}

TEST_F(IniFileTest, NewFileIsCreatedOnFirstWriteAndUnicodeRoundTrips)
{
    TIniFile ini(path);
    // A missing file reads as empty and is not created by reading.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString("Convert", "DestTable", QString::fromUtf8("Bestellungen_äöü_表"));
    EXPECT_EQ(TIniFile(path).ReadString("Convert", "DestTable", ""), QString::fromUtf8("Bestellungen_äöü_表"));
}

TEST_F(IniFileTest, RefusesWhatWouldCorruptTheFile)
{
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString("Convert", "Query", "line1\nline2"), EIniFileError);
    // A value with a line break is refused before anything is written, so the file never appears.
    EXPECT_FALSE(QFile::exists(path));

    // The explicit size of 15 bytes takes the text through the NUL byte, where a plain C string
    // would end just before it.
    WriteFile(path, QByteArray("[Convert]\nA=1\n\0\x01\x02", 15));
    EXPECT_THROW(TIniFile{path}, EIniFileError);
}

TEST_F(IniFileTest, UnwritableFileRaisesAClearError)
{
    // Missing folders on the path are not created, so the write fails.
    TIniFile ini(dir.Path("no/such/folder/x.ini"));
    try {
        ini.WriteString("S", "K", "v");
        FAIL() << "expected an error";
    } catch (const EIniFileError &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot write file")) << e.Message().toStdString();
    }
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    WriteFile(path, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    TIniFile ini(path);
    // Each call writes the file at once, which the fresh reader below checks.
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    const TIniFile again(path);
    EXPECT_FALSE(again.ValueExists("A", "x"));
    EXPECT_TRUE(again.ValueExists("A", "y"));
    EXPECT_FALSE(again.SectionExists("B"));
}
