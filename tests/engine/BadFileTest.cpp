/*
 * Checks the writer of bad-row files and how a run uses it. TTxtWriter is driven in a fixed order:
 * set options and fields, set the file name, BeforeWork, then NewRecord, SetValue and Write for
 * each record, and AfterWork, after which the file's bytes are compared. Runs through RunFixture
 * show that a run's bad-row file replaces the previous one, which moves to a ".bak" copy. They
 * also show that an unreachable folder sends the file to the documents folder. TBadFileCreator is
 * shown writing free-text error lines and reader rows into one file in call order.
 */
#include "RunFixture.h"

#include "engine/UBadFileCreator.h"
#include "engine/UTxtWriter.h"

#include <QDate>
#include <QFile>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

using BadFile = RunFixture;

TEST_F(BadFile, TxtWriterQuotesEscapesAndEndsLinesWithCrLf)
{
    // The first case is the baseline: all quoted, no header, no trailing delimiter. Each later
    // case changes one flag, so a byte difference points to that option.
    struct Case
    {
        bool quoteAll, header, trailing;
        QByteArray bytes;
    } cases[] = {
        {true, false, false, "\xEF\xBB\xBF\"a\"\"b c\",\"12\"\r\n"},
        {false, false, false, "\xEF\xBB\xBF\"a\"\"b c\",12\r\n"},
        {true, true, false, "\xEF\xBB\xBF\"text\",\"num\"\r\n\"a\"\"b c\",\"12\"\r\n"},
        {true, false, true, "\xEF\xBB\xBF\"a\"\"b c\",\"12\",\r\n"},
    };
    for (const Case &c : cases) {
        TTxtWriter writer;
        writer.QuoteAll = c.quoteAll;
        writer.WriteHeader = c.header;
        writer.TrailingDelimiter = c.trailing;
        // Types are given beside the names, but the header case writes only the names, quoted like
        // the values.
        writer.SetFields({"text", "num"}, {"String", "Integer"});
        writer.SetFileName(dir.Path("out.csv"));
        writer.BeforeWork();
        writer.NewRecord();
        // The embedded quote is doubled, so every expected text reads "a""b c".
        writer.SetValue(0, "a\"b\r\nc");  // CR becomes a blank, LF goes
        writer.SetValue(1, "12");
        writer.Write();
        writer.AfterWork();
        // Every case writes the same path, so the streamed flags are what tell a failing case
        // apart.
        EXPECT_EQ(ReadFile(dir.Path("out.csv")), c.bytes) << c.quoteAll << c.header << c.trailing;
    }
}

TEST_F(BadFile, EncodingsWriteTheirByteOrderMarkAndMatchingText)
{
    struct Case
    {
        QString encoding;
        // The two UTF-16 cases pass a length of 12 because their bytes hold zeros that would end a
        // plain literal early. Every case writes one quoted character and CR LF, so only the
        // leading mark and the width of each unit differ.
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 + BOM", QByteArray("\xEF\xBB\xBF\"\xC3\xA9\"\r\n")},
        {"UTF-8", QByteArray("\"\xC3\xA9\"\r\n")},
        {"Unicode", QByteArray("\xFF\xFE\"\0\xE9\0\"\0\r\0\n\0", 12)},
        {"Unicode Big Endian", QByteArray("\xFE\xFF\0\"\0\xE9\0\"\0\r\0\n", 12)},
    };
    for (const Case &c : cases) {
        // The encoding name is fixed at construction. The default writer of the first test starts
        // with the same three bytes as the "UTF-8 + BOM" case here.
        TTxtWriter writer(c.encoding);
        writer.SetFields({"v"}, {"String"});
        writer.SetFileName(dir.Path("enc.txt"));
        writer.BeforeWork();
        writer.NewRecord();
        writer.SetValue(0, QString(QChar(0xE9)));
        writer.Write();
        writer.AfterWork();
        EXPECT_EQ(ReadFile(dir.Path("enc.txt")), c.bytes) << c.encoding.toStdString();
    }
}

TEST_F(BadFile, PlaceholdersTakeTheCurrentDate)
{
    TTxtWriter writer;
    writer.SetFileName("/x/bad_#YYYY#-#mm#.csv");
    // FileName keeps the placeholders as given; only ResolvedFileName replaces #YYYY# with the
    // four-digit year and #mm# with the two-digit month.
    EXPECT_EQ(writer.FileName(), "/x/bad_#YYYY#-#mm#.csv");
    EXPECT_EQ(writer.ResolvedFileName(), "/x/bad_" + QDate::currentDate().toString("yyyy-MM") + ".csv");
    EXPECT_EQ(writer.GetDesc(), "To File: " + writer.ResolvedFileName());
}

// The bad rows of the previous run stay readable in the ".bak" copy, whether
// the next run has bad rows of its own or none.
TEST_F(BadFile, ASecondRunKeepsTheFirstRunsBadRowsInTheBackup)
{
    // Row 1 is refused in the first run and row 2 in the second, so the file and its backup are
    // told apart by their single row.
    Table("t1") = MemoryRows::NumberedTable(2);
    NumberedSink("s1").RefusedValues = {"name1"};
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    const QString path = dir.Path("bad/t1_bad.csv");
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF\"1\",\"name1\",\"10\"\r\n");
    // The first run finds no earlier file, so no backup appears.
    EXPECT_FALSE(QFile::exists(path + ".bak"));

    Sink("s1").RefusedValues = {"name2"};
    Run(*session);
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF\"2\",\"name2\",\"20\"\r\n");
    EXPECT_EQ(ReadFile(path + ".bak"), "\xEF\xBB\xBF\"1\",\"name1\",\"10\"\r\n");

    // A clean run leaves no bad-row file, and the last one is the backup.
    Sink("s1").RefusedValues.clear();
    Run(*session);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadFile(path + ".bak"), "\xEF\xBB\xBF\"2\",\"name2\",\"20\"\r\n");
}

TEST_F(BadFile, ARunWithoutBadRowsMovesAnEarlierBadFileToTheBackup)
{
    Table("t1") = MemoryRows::NumberedTable(2);
    NumberedSink("s1");
    const QString path = dir.Path("bad/t1_bad.csv");
    // The file is written before any run and holds text no run produces, so finding it in the
    // backup proves it was moved rather than rewritten.
    WriteFile(path, "old");
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadFile(path + ".bak"), "old");
}

TEST_F(BadFile, AnUnwritablePlaceFallsBackToTheDocumentsFolder)
{
    Table("t1") = MemoryRows::NumberedTable(1);
    NumberedSink("s1").RefusedValues = {"name1"};
    MemoryRows::BadFileFolder() = dir.Path("no-such-folder");
    auto session = OneItemSession("t1", "s1");
    Run(*session);
    const QString fallback = AppPaths::DocumentsFolder() + "t1_bad.csv";
    EXPECT_TRUE(outputer.Lines.contains("On record index 2, Please see the Bad File: " + fallback + "."));
    EXPECT_EQ(ReadFile(fallback), "\xEF\xBB\xBF\"1\",\"name1\",\"10\"\r\n");
    // The fallback lies outside the temporary directory, so the test removes it itself.
    QFile::remove(fallback);
}

TEST_F(BadFile, ErrorLinesAndRowsShareTheFileInOrder)
{
    Table("t1") = MemoryRows::NumberedTable(1);
    MemoryRows::TMemoryReader reader;
    reader.SetTable("t1");
    reader.Open();
    TBadFileCreator creator;
    creator.SetDataReader(&reader);
    creator.StartCreate();
    creator.AddLine("first error");
    // AddCurrentRow writes the reader's current row, the first of the table after Open, as quoted
    // CSV. The error lines around it stay unquoted.
    creator.AddCurrentRow();
    creator.AddLine("second error");
    creator.FinishCreate();
    EXPECT_TRUE(creator.HasBadRows());
    EXPECT_EQ(ReadFile(dir.Path("bad/t1_bad.csv")),
              "\xEF\xBB\xBF" "first error\r\n\"1\",\"name1\",\"10\"\r\nsecond error\r\n");
}
