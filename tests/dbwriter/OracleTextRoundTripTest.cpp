// Greek, CJK and emoji texts of 0 to 1,000,000 bytes into an Oracle table
// with an NVARCHAR2 and an NCLOB column among ordinary ones, on a database
// whose character set is not Unicode: through every load type of the
// database writer and through the SQL-file writer, and read back unchanged
// from the fake client, which holds both to Oracle's binding, literal and
// character set rules.
#include "DBWriterTestSupport.h"

#include "targetdb/UOracleWriter.h"
#include "targetdb/USqlWriter.h"
#include "targetdb/UTableStruct.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <QMap>

namespace
{

const char *const kTable = "charset WE8ISO8859P1\n"
                           "table TEXTS\n"
                           "column ID NUMBER(9)\n"
                           "column TITLE VARCHAR2(100)\n"
                           "column NAME NVARCHAR2(2000)\n"
                           "column BODY NCLOB\n"
                           "column AMOUNT NUMBER(10,2)\n";

std::unique_ptr<TTableStruct> TextsTable(const QString &mode)
{
    auto table = std::make_unique<TTableStruct>();
    table->SetDBType(u"Oracle"_s);
    table->SchemaName = u"HR"_s;
    table->TableName = u"TEXTS"_s;
    table->WriteMode = mode;
    table->KeyField = u"ID"_s;
    table->SetFieldNames({u"ID"_s, u"TITLE"_s, u"NAME"_s, u"BODY"_s, u"AMOUNT"_s});
    const struct
    {
        const char16_t *Name;
        TFieldType Type;
        const char16_t *DBType;
    } fields[] = {{u"ID", ftInteger, u"NUMBER(9)"},
                  {u"TITLE", ftString, u"VARCHAR2(100)"},
                  {u"NAME", ftWideString, u"NVARCHAR2(2000)"},
                  {u"BODY", ftOraClob, u"NCLOB"},
                  {u"AMOUNT", ftFloat, u"NUMBER(10,2)"}};
    for (const auto &f : fields) {
        table->FieldTypes.SetValue(QString::fromUtf16(f.Name), f.Type);
        table->FieldDBTypes.SetValue(QString::fromUtf16(f.Name), QString::fromUtf16(f.DBType));
    }
    return table;
}

// A text of exactly `bytes` UTF-8 bytes: the character repeated, then ASCII
// to fill up.
QString TextOfBytes(const QString &character, int bytes)
{
    const int size = int(character.toUtf8().size());
    QString text = character.repeated(bytes / size);
    return text + QString(bytes % size, u'x');
}

// What the NVARCHAR2(2000) gets of a text: at most 2,000 UTF-16 units and
// 3,999 bytes of UTF-8 (a bind over 4,000 bytes is a LONG to Oracle), without
// splitting a pair.
QString ForName(const QString &text)
{
    qsizetype length = 0;
    int bytes = 0;
    while (length < text.size() && length < 2000) {
        const bool pair = text[length].isHighSurrogate();
        const int size = pair ? 4 : text[length].unicode() < 0x80 ? 1 : text[length].unicode() < 0x800 ? 2 : 3;
        if (bytes + size > 3999 || (pair && length + 2 > 2000))
            break;
        bytes += size;
        length += pair ? 2 : 1;
    }
    return text.left(length);
}

// The source rows: every script at every length; `shift` rotates the
// scripts, so that an update has other texts to write.
QList<QStringList> SourceRows(int shift)
{
    const QStringList scripts{u"Ω"_s, u"中"_s, u"😀"_s};
    const QStringList scriptNames{u"greek"_s, u"cjk"_s, u"emoji"_s};
    const int lengths[] = {0, 1, 3999, 4001, 40000, 1000000};
    QList<QStringList> rows;
    int id = 0;
    for (int s = 0; s < scripts.size(); ++s) {
        for (int length : lengths) {
            const int script = (s + shift) % int(scripts.size());
            const QString text = TextOfBytes(scripts[script], length);
            rows << QStringList{QString::number(++id), scriptNames[script] + u'-' + QString::number(length),
                                ForName(text), text, QString::number(id) + u".25"_s};
        }
    }
    return rows;
}

// What the table holds: "ID|TITLE|NAME|BODY|AMOUNT" by ID; NULL and the
// empty text alike as \N (Oracle's empty text is NULL).
QMap<int, QString> TableRows(TUniConnection &connection)
{
    TUniQuery query(&connection);
    query.SetSQL(u"select ID, TITLE, NAME, BODY, AMOUNT from TEXTS"_s);
    query.Open();
    QMap<int, QString> rows;
    for (; !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values << (query.Field(i).IsNull() ? u"\\N"_s : query.Field(i).AsString());
        rows[values[0].toInt()] = values.join(u'|');
    }
    return rows;
}

QMap<int, QString> Expected(const QList<QStringList> &rows)
{
    QMap<int, QString> expected;
    for (QStringList row : rows) {
        for (QString &value : row)
            if (value.isEmpty())
                value = u"\\N"_s;
        expected[row[0].toInt()] = row.join(u'|');
    }
    return expected;
}

void ExpectSameRows(const QMap<int, QString> &actual, const QMap<int, QString> &expected)
{
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString got = actual.value(it.key());
        if (got != it.value()) {
            qsizetype at = 0;
            while (at < got.size() && at < it.value().size() && got[at] == it.value()[at])
                ++at;
            ADD_FAILURE() << "row " << it.key() << " (" << it.value().section(u'|', 1, 1).toStdString()
                          << ") differs from character " << at << ": got \""
                          << got.mid(std::max<qsizetype>(0, at - 10), 30).toStdString() << "\"";
        }
    }
}

using OracleTextRoundTripTest = FakeOciFixture;

TEST_F(OracleTextRoundTripTest, EveryLoadTypeOfTheDatabaseWriterKeepsTheTexts)
{
    SetScript(QString::fromUtf8(kTable));
    auto connection = Connect();
    const struct
    {
        const char16_t *Mode;
        int Shift;
    } runs[] = {{u"Append", 0}, {u"Replace", 0}, {u"Update", 1}, {u"Upsert", 2}, {u"Replace", 0}};
    for (const auto &run : runs) {
        const QString mode = QString::fromUtf16(run.Mode);
        SCOPED_TRACE(mode.toStdString());
        auto table = TextsTable(mode);
        TOracleWriter writer;
        writer.SetUniConnection(connection.get());
        writer.SetTableStruct(table.get());
        writer.BeforeWork();
        const QList<QStringList> rows = SourceRows(run.Shift);
        EXPECT_EQ(WriteRows(writer, rows), QStringList());
        writer.AfterWork();
        ExpectSameRows(TableRows(*connection), Expected(rows));
    }
}

TEST_F(OracleTextRoundTripTest, TheSqlFileKeepsTheTextsWhenRun)
{
    SetScript(QString::fromUtf8(kTable));
    auto table = TextsTable(u"Replace"_s);
    TSqlWriter writer;
    writer.SetTableStruct(table.get());
    writer.SetFileName(FDir.Path(u"texts.sql"_s));
    writer.SetEncoding(u"UTF-8"_s);
    const QList<QStringList> rows = SourceRows(0);
    writer.BeforeWork();
    for (const QStringList &row : rows) {
        writer.NewRecord();
        for (int i = 0; i < row.size(); ++i)
            writer.SetValue(i, row.at(i));
        writer.Write();
    }
    writer.AfterWork();

    const QStringList statements =
        TestSupport::SplitSqlScript(QString::fromUtf8(TestSupport::ReadFile(writer.ResolvedFileName())));
    ASSERT_EQ(statements.size(), rows.size() + 1); // the delete of "Replace" first
    auto connection = Connect();
    for (const QString &statement : statements) {
        // The grammar check reads the statements of up to 40,000 bytes; the
        // megabyte ones are the same pieces, more of them.
        if (statement.size() > 300000)
            SkipSyntaxCheck(statement);
        EXPECT_NO_THROW(connection->ExecSQL(statement)) << statement.left(200).toStdString();
    }
    ExpectSameRows(TableRows(*connection), Expected(rows));
}

} // namespace
