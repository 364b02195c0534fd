/*
 * Checks the SQL script that TSqlWriter writes for an Oracle table, byte for byte, and runs each
 * written statement through the Oracle grammar check. Each test builds a four-column table through
 * TWriterFixture or by hand. It then drives the writer in the order the row loop uses: BeforeWork
 * first; then NewRecord, SetValue or SetNull per column and Write for each row; then AfterWork.
 * Only after that is the file read back from ResolvedFileName. The cases cover write modes,
 * quoting of hostile text, null words, output encodings, refused encodings and values, and field
 * classes taken from samples and a source table.
 */
#include "OracleSyntax.h"
#include "SqlBuildTestSupport.h"
#include "TestSupport.h"
#include "parsing/UConvertError.h"
#include "targetdb/UDestTableOptions.h"
#include "platform/UIniFile.h"
#include "targetdb/USqlWriter.h"
#include "targetdb/UTableStruct.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace
{

// Each statement of an Oracle script file passes the Oracle grammar; the
// file's byte order mark, if any, tells its encoding.
void ExpectOracleScriptFile(const QByteArray &bytes)
{
    // Without a byte order mark, encodingForData gives no value here, so the bytes are read as
    // UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString script = decoder.decode(bytes);
    // A byte sequence that is invalid in the chosen encoding fails here, instead of reaching the
    // grammar check as replacement characters.
    EXPECT_FALSE(decoder.hasError());
    TestSupport::ExpectOracleSyntax(TestSupport::SplitSqlScript(script));
}

// Runs the writer over the rows as the row loop does and gives the file,
// whose statements must pass the Oracle grammar.
QByteArray WriteScript(TSqlWriter &writer, const QList<QStringList> &rows)
{
    writer.BeforeWork();
    for (const QStringList &row : rows) {
        writer.NewRecord();
        for (int i = 0; i < row.size(); ++i)
            writer.SetValue(i, row.at(i));
        writer.Write();
    }
    writer.AfterWork();
    // The file is read only after AfterWork, never between rows.
    const QByteArray script = TestSupport::ReadFile(writer.ResolvedFileName());
    ExpectOracleScriptFile(script);
    return script;
}

// Builds an Oracle table with key ID, in which NAME takes N/A as its null text and CREATED is read
// with the given Oracle mask; the expected scripts show that it is named "HR"."ORDERS". The writer
// is pointed at out/orders.sql in a fresh temporary directory, with the given write mode and
// encoding.
struct TWriterFixture {
    TWriterFixture(const QString &mode, const QString &encoding)
        : Table(MakeTable(u"Oracle"_s, mode, u"ID"_s,
                          {{u"ID"_s, ftInteger},
                           {u"NAME"_s, ftString, QString(), u"N/A"_s},
                           {u"CREATED"_s, ftDateTime, u"YYYY-MM-DD HH24:MI:SS"_s},
                           {u"AMOUNT"_s, ftFloat}}))
    {
        Writer.SetTableStruct(Table.get());
        Writer.SetFileName(Dir.Path(u"out/orders.sql"_s));
        Writer.SetEncoding(encoding);
    }
    // Declared first, so the directory exists before the constructor body takes the file name from
    // it, and it is destroyed only after Writer and Table.
    TestSupport::TempDir Dir;
    std::unique_ptr<TTableStruct> Table;
    TSqlWriter Writer;
};

TEST(SqlWriterTest, WritesOneStatementPerRowAfterTheDeleteOfReplace)
{
    TWriterFixture f(u"Replace"_s, u"UTF-8"_s);
    EXPECT_EQ(f.Writer.GetFields(), (QStringList{u"ID"_s, u"NAME"_s, u"CREATED"_s, u"AMOUNT"_s}));
    const QByteArray script =
        WriteScript(f.Writer, {
                                  {u"1"_s, u"O'Brien"_s, u"2023-01-05 12:00:00"_s, u"(1,234.50)"_s},
                                  {u"2"_s, u"n/a"_s, u"1900-01-01"_s, u"N/A"_s},
                                  {u"3"_s, u"x'); delete from ORDERS; --"_s, u"sysdate"_s, u"7"_s},
                                  {u"4"_s, u"Zoë\r\nline 2"_s, u""_s, u"-0.5"_s},
                              });
    // Replace writes one delete of the whole table before the first insert. In row 1 the amount
    // loses its parentheses and group separator and becomes 1234.50. In row 2 n/a matches the N/A
    // null text without regard to case, and the 1900-01-01 date and N/A amount are null too. In
    // row 3 the quote is doubled, so the injected text stays inside the literal, while sysdate is
    // kept as a call. In row 4 the line break is spliced in with chr calls, and the empty date is
    // null.
    const QByteArray expected =
        "delete from \"HR\".\"ORDERS\";\r\n"
        "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
        "  values (1,'O''Brien',to_date('2023-01-05 12:00:00','YYYY-MM-DD HH24:MI:SS'),1234.50) ;\r\n"
        "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
        "  values (2,null,null,null) ;\r\n"
        "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
        "  values (3,'x''); delete from ORDERS; --',sysdate,7) ;\r\n"
        "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
        "  values (4,'Zo\xC3\xAB'||chr(13)||chr(10)||'line 2',null,-0.5) ;\r\n";
    EXPECT_EQ(script, expected) << script.toStdString();
}

TEST(SqlWriterTest, UpdateWritesNoDeleteAndTheEncodingDecidesTheBytes)
{
    // Every case writes the same row: key 5, é, a dash as date and an empty amount, both of which
    // become null. Update names the key only in the where clause and writes no delete.
    const struct {
        QString Encoding;
        QByteArray Expected;
    } cases[] = {
        {u"UTF-8 + BOM"_s, QByteArray("\xEF\xBB\xBF") + "update \"HR\".\"ORDERS\" set \"NAME\"='\xC3\xA9',"
                                                        "\"CREATED\"=null,\"AMOUNT\"=null\r\nwhere \"ID\"=5 ;\r\n"},
        // Without an encoding the script is UTF-8 rather than two-byte text
        // without a mark.
        {QString(), QByteArray("update \"HR\".\"ORDERS\" set \"NAME\"='\xC3\xA9',"
                               "\"CREATED\"=null,\"AMOUNT\"=null\r\nwhere \"ID\"=5 ;\r\n")},
    };
    for (const auto &c : cases) {
        TWriterFixture f(u"Update"_s, c.Encoding);
        EXPECT_EQ(WriteScript(f.Writer, {{u"5"_s, u"é"_s, u"-"_s, u""_s}}), c.Expected) << c.Encoding.toStdString();
    }
    // Unicode means UTF-16 little endian with a mark: FF FE, then u and p of "update", each
    // followed by a zero byte.
    TWriterFixture unicode(u"Update"_s, u"Unicode"_s);
    const QByteArray bytes = WriteScript(unicode.Writer, {{u"5"_s, u"é"_s, u"-"_s, u""_s}});
    // The explicit length 6 is needed because the literal holds zero bytes, at which a plain C
    // string would end.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFEu\0p\0", 6)));
}

// An encoding nobody knows used to give two-byte text without a mark, a
// file nothing reads back right; the session's own value is refused too.
TEST(SqlWriterTest, AnUnknownEncodingIsRefusedBeforeAnythingIsWritten)
{
    // UTF8 without a hyphen is not among the five names listed in the message, so BeforeWork
    // throws and no output file is created.
    TWriterFixture f(u"Append"_s, u"UTF8"_s);
    ExpectThrowsMessage<EInOutError>([&] { f.Writer.BeforeWork(); },
                                     u"Cannot write \""_s + f.Writer.ResolvedFileName() +
                                         u"\" in the encoding \"UTF8\": known are ANSI, UTF-8, UTF-8 + BOM, Unicode, "
                                         u"Unicode Big Endian"_s);
    EXPECT_FALSE(QFile::exists(f.Writer.ResolvedFileName()));

    // The session file is checked against the same list of names: a SqlToSqlEncoding outside it
    // makes Load throw EIniFileError.
    const QString session = f.Dir.Path(u"s.uld"_s);
    TestSupport::WriteFile(session, "[Convert]\r\nSaveToSqlFile=out.sql\r\nSqlToSqlEncoding=UTF-16LE\r\n");
    TDestTableOptions options;
    ExpectThrowsMessage<EIniFileError>([&] { options.Load(session, u"Convert"_s); },
                                       u"Value of \"SqlToSqlEncoding\" in section \"Convert\" of \""_s + session +
                                           u"\" is not one of the encodings ANSI, UTF-8, UTF-8 + BOM, Unicode, "
                                           u"Unicode Big Endian: \"UTF-16LE\""_s);
    // A listed value with spaces and a plus sign loads exactly as written, even without
    // SaveToSqlFile in the section.
    TestSupport::WriteFile(session, "[Convert]\r\nSqlToSqlEncoding=UTF-8 + BOM\r\n");
    options.Load(session, u"Convert"_s);
    EXPECT_EQ(options.SqlToSqlEncoding, u"UTF-8 + BOM"_s);
}

TEST(SqlWriterTest, AValueTheFieldCannotTakeRaisesAndLeavesTheOtherRowsWhole)
{
    TWriterFixture f(u"Append"_s, u"UTF-8"_s);
    f.Writer.BeforeWork();
    f.Writer.NewRecord();
    f.Writer.SetValue(0, u"1"_s);
    // The float column rejects the text in SetValue itself, before Write, so none of it reaches
    // the file.
    EXPECT_THROW(f.Writer.SetValue(3, u"7); drop table t; --"_s), EConvertError);
    f.Writer.NewRecord(); // the row loop skips the bad row and goes on
    for (const auto &[i, value] : {std::pair{0, u"2"_s}, {1, u"b"_s}, {2, u"null"_s}, {3, u"3"_s}})
        f.Writer.SetValue(i, value);
    f.Writer.Write();
    f.Writer.AfterWork();
    ExpectOracleScriptFile(TestSupport::ReadFile(f.Writer.ResolvedFileName()));
    // The half-built row 1 is dropped. In row 2 the word null in the date column gives null, while
    // 3 stays unquoted as a float.
    EXPECT_EQ(TestSupport::ReadFile(f.Writer.ResolvedFileName()),
              QByteArray("insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
                         "  values (2,'b',null,3) ;\r\n"));
}

TEST(SqlWriterTest, WithoutFieldsOrKeyNothingIsWritten)
{
    TestSupport::TempDir dir;
    TTableStruct table;
    table.SetDBType(u"Oracle"_s);
    TSqlWriter writer;
    writer.SetTableStruct(&table);
    writer.SetFileName(dir.Path(u"none.sql"_s));
    // With no field names at all, BeforeWork throws before any file is opened.
    ExpectThrowsMessage<Exception>([&] { writer.BeforeWork(); }, u"FieldNames is not init."_s);

    // A statement that cannot be made leaves an earlier script in place.
    TestSupport::WriteFile(dir.Path(u"none.sql"_s), "old");
    table.SetFieldNames({u"A"_s});
    table.WriteMode = u"Update"_s;
    table.KeyField = u"B"_s;
    // Update with key B, which is not among the field names, cannot build its statement, so
    // BeforeWork throws and the old file keeps its bytes.
    EXPECT_THROW(writer.BeforeWork(), Exception);
    EXPECT_EQ(TestSupport::ReadFile(dir.Path(u"none.sql"_s)), QByteArray("old"));
}

TEST(SqlWriterTest, WithoutFieldTypesTheSamplesAndTheSourceDecideTheFieldClasses)
{
    TestSupport::TempDir dir;
    auto table = MakeTable(u"Oracle"_s, u"Append"_s, QString(),
                           {{u"WHEN"_s, ftUnknown, u"DD/MM/YYYY"_s}, {u"QTY"_s}, {u"CODE"_s}, {u"NOTE"_s}});
    TTableStruct source;
    source.SetFieldNames({u"when"_s, u"qty"_s, u"code"_s, u"note"_s});
    source.FieldTypes.SetValue(u"code"_s, ftFloat);

    TSqlWriter writer;
    writer.SetTableStruct(table.get());
    writer.SetFileName(dir.Path(u"typeless.sql"_s));
    writer.SetEncoding(u"UTF-8"_s);
    // Handing over the source structure makes the writer ask for samples; the test stops if it
    // does not.
    writer.InitBySourceTableStruct(&source);
    ASSERT_TRUE(writer.NeedReadSourceSample());
    writer.ReadSourceSample({{u"2023-01-05"_s, u"1.5"_s, u"12"_s, u"hello"_s}});
    // The sample replaces the DD/MM/YYYY mask given to MakeTable, leaving only the YYYY-MM-DD mask
    // found in 2023-01-05.
    EXPECT_EQ(table->DateFormats.Lines(), QStringList{u"WHEN=YYYY-MM-DD"_s});
    EXPECT_EQ(table->NumberFields.Names(), (QStringList{u"QTY"_s, u"CODE"_s}));

    // The source's numeric field decides over the samples' number fields.
    EXPECT_EQ(WriteScript(writer, {{u"2023-01-06"_s, u"2.5"_s, u"0012"_s, u"7"_s}}),
              QByteArray("insert into \"HR\".\"ORDERS\" (\"WHEN\",\"QTY\",\"CODE\",\"NOTE\") \r\n"
                         "  values (to_date('2023-01-06','YYYY-MM-DD'),'2.5',0012,'7') ;\r\n"));
}

} // namespace

// A missing value of the source is NULL in every column; a text that reads
// "null" is a text, in the file as in the database.
TEST(SqlWriterTest, ARealNullIsNullAndTheWordNullIsAText)
{
    TWriterFixture f(u"Append"_s, u"UTF-8"_s);
    f.Writer.BeforeWork();
    f.Writer.NewRecord();
    f.Writer.SetValue(0, u"1"_s);
    for (int i : {1, 2, 3})
        f.Writer.SetNull(i);
    f.Writer.Write();
    f.Writer.NewRecord();
    // The text column keeps the words null and (null) as quoted literals. In the date and float
    // columns those words, like an empty value, become null.
    for (const auto &[i, value] : {std::pair{0, u"2"_s}, {1, u"null"_s}, {2, u""_s}, {3, u"(null)"_s}})
        f.Writer.SetValue(i, value);
    f.Writer.Write();
    f.Writer.NewRecord();
    // The words are swapped between the columns here, so each column sees both spellings.
    for (const auto &[i, value] : {std::pair{0, u"3"_s}, {1, u"(null)"_s}, {2, u"null"_s}, {3, u""_s}})
        f.Writer.SetValue(i, value);
    f.Writer.Write();
    f.Writer.AfterWork();
    ExpectOracleScriptFile(TestSupport::ReadFile(f.Writer.ResolvedFileName()));
    EXPECT_EQ(TestSupport::ReadFile(f.Writer.ResolvedFileName()),
              QByteArray("insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
                         "  values (1,null,null,null) ;\r\n"
                         "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
                         "  values (2,'null',null,null) ;\r\n"
                         "insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\",\"CREATED\",\"AMOUNT\") \r\n"
                         "  values (3,'(null)',null,null) ;\r\n"));
}
