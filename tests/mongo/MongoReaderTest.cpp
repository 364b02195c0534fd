// TMongoReader: value texts by kind, column discovery and order, totals of
// collections and queries, reading thousands of documents, positioning and
// failures, against the test server.

#include "MongoSourceFixture.h"
#include "parsing/UConvertError.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoReader.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace MongoSourceFixture;

namespace {

// Value texts do not depend on the machine's locale unless a case says so.
class CLocale
{
public:
    explicit CLocale(const QLocale &locale = QLocale::c()) { QLocale::setDefault(locale); }
    ~CLocale() { QLocale::setDefault(QLocale::c()); }
};

TVariant Array(TVarKind kind, std::vector<TVariant> items) { return MakeVarArray(kind, std::move(items)); }

TEST(MongoValueText, RendersEachKind)
{
    const TVariant date = TVariant::MakeDate(MongoDate::Encode({2021, 3, 4, 5, 6, 7, 89}));
    struct TCase
    {
        const char *Name;
        TVariant Value;
        QString Text;
    };
    const TCase cases[] = {
        {"null", TVariant::MakeNull(), "null"},
        {"empty", TVariant(), ""},
        {"int32", TVariant(int32_t(-42)), "-42"},
        {"int64", TVariant(int64_t(9007199254740993LL)), "9007199254740993"},
        {"smallint", TVariant::MakeSmallInt(-7), "-7"},
        {"longword", TVariant::MakeLongWord(4000000000u), "4000000000"},
        {"byte", TVariant::MakeByte(200), "200"},
        {"uint64", TVariant::MakeUInt64(18446744073709551615ULL), "18446744073709551615"},
        {"double", TVariant(1.25), "1.25"},
        {"double whole", TVariant(3.0), "3"},
        {"double tiny", TVariant(0.000001), "1E-6"},
        {"double huge", TVariant(1e20), "1E20"},
        {"single", TVariant::MakeSingle(0.5f), "0.5"},
        {"currency", TVariant::MakeCurrency(12345), "1.2345"},
        {"date", date, "2021-03-04T05:06:07.089"},
        {"true", TVariant(true), "true"},
        {"false", TVariant(false), "false"},
        {"string", TVariant(QStringLiteral("a \"q\" b")), "a \"q\" b"},
        {"objectid", TVariant(QStringLiteral("ObjectID(\"5f1e2d3c4b5a69788796a5b4\")")),
         "ObjectID(\"5f1e2d3c4b5a69788796a5b4\")"},
        {"array", Array(VarKind::Variant, {TVariant(int32_t(1)), TVariant("x")}), "[1,\"x\"]"},
        {"nested array",
         Array(VarKind::Variant, {Array(VarKind::Integer, {TVariant(int32_t(1)), TVariant(int32_t(2))}), TVariant(2.5)}),
         "[[1,2],2.5]"},
        {"empty and null elements", Array(VarKind::Variant, {TVariant(), TVariant::MakeNull(), TVariant(true)}),
         "[#EMPTY,#NULL,True]"},
        {"empty array", Array(VarKind::Variant, {}), "[]"},
        {"embedded document", JsonToBson("{a: 1, b: {c: \"d\"}}"), "{\"a\":1,\"b\":{\"c\":\"d\"}}"},
        {"array of documents", Array(VarKind::Unknown, {TVariant(JsonToBson("{a: 1}")), TVariant(JsonToBson("{}"))}),
         "[{\"a\":1},{}]"},
        {"document in a mixed array", Array(VarKind::Variant, {TVariant(int32_t(1)), TVariant(JsonToBson("{d: 1}"))}),
         "[1,{\"d\":1}]"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(MongoValueText(c.Value, u'.'), c.Text) << c.Name;
}

TEST(MongoValueText, UsesTheDecimalSeparatorGiven)
{
    EXPECT_EQ(MongoValueText(TVariant(1.25), u','), QStringLiteral("1,25"));
    EXPECT_EQ(MongoValueText(Array(VarKind::Double, {TVariant(0.5)}), u','), QStringLiteral("[0,5]"));
    // Integers and dates have no separator.
    EXPECT_EQ(MongoValueText(TVariant(int32_t(1000)), u','), QStringLiteral("1000"));
}

TEST(MongoValueText, DateInsideAnArrayUsesTheShortDateAndTheTime)
{
    CLocale locale(QLocale(QLocale::German, QLocale::Germany));
    const TVariant date = TVariant::MakeDate(MongoDate::Encode({2021, 3, 4, 5, 6, 7, 89}));
    EXPECT_EQ(MongoValueText(Array(VarKind::Date, {date}), u'.'),
              u'[' + QLocale().toString(QDate(2021, 3, 4), QLocale::ShortFormat) + QStringLiteral(" 05:06:07.089]"));
}

TEST(MongoValueText, KindsWithoutTextRaise)
{
    EXPECT_THROW(MongoValueText(TVariant::MakeOfKind(VarKind::Decimal), u'.'), EConvertError);
}

// ---- against the server ----

class MongoReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(Port());
        FConnection.Host = QStringLiteral("127.0.0.1");
        FConnection.Port = Port();
        FConnection.Database = QStringLiteral("shop");
        FConnection.Connect();
        FReader.SetConnection(&FConnection);
    }

    void Configure(TMongoSourceKind kind, const QString &text, bool includeId = false)
    {
        FReader.SourceKind = kind;
        FReader.QueryText = text;
        FReader.IncludeId = includeId;
    }

    QStringList Columns()
    {
        QStringList names;
        for (int i = 0; i < FReader.ColumnCount(); ++i)
            names << FReader.ColumnName(i);
        return names;
    }

    CLocale FLocale;
    TMongoConnection FConnection;
    TMongoReader FReader;
};

TEST_F(MongoReaderTest, ColumnOrderFollowsTheJsonReaderNotTheDocument)
{
    struct TCase
    {
        const char *Collection;
        bool IncludeId;
        const char *Columns;
    };
    const TCase cases[] = {
        {"bA", false, "b,A"},
        {"bA", true, "_id,b,A"},
        {"nac", false, "age,name,city"},
        {"nac", true, "age,_id,name,city"},
        {"people", false, "big,age,mixed,items,nested,when,tags,name,flag,city,nothing,price"},
        {"people", true, "big,age,_id,mixed,items,nested,when,tags,name,flag,city,nothing,price"},
    };
    for (const TCase &c : cases) {
        Configure(TMongoSourceKind::Collection, QString::fromLatin1(c.Collection) + QStringLiteral(".find()"), c.IncludeId);
        FReader.Open();
        EXPECT_EQ(Columns().join(u','), QString::fromLatin1(c.Columns)) << c.Collection << " " << c.IncludeId;
        FReader.Close();
    }
}

// Columns come from the first document; a field only later documents have
// is not copied, and a full run says so in the log, once per field.
TEST_F(MongoReaderTest, AFullRunLogsFieldsTheColumnsLack)
{
    TMemoryLogAppender log;
    log.SetMinLevel(LogLevel::Warn);
    GetLogger().AddAppender(&log);
    const auto warnings = [&](TMongoSourceKind kind, const QString &text, bool sample) {
        log.Clear();
        Configure(kind, text);
        if (sample)
            FReader.OpenFirst(10);
        else
            FReader.Open();
        while (FReader.HasNext())
            FReader.Next();
        FReader.Close();
        QStringList lines = log.GetText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.mid(line.indexOf(QStringLiteral("[warn]\t")) + 7);
        return lines;
    };
    const auto warning = [](const char *field, int row) {
        return QStringLiteral("Field \"%1\" of the document at row %2 is not among the columns, which the first "
                              "document gave; its values are not copied.")
            .arg(QLatin1String(field))
            .arg(row);
    };
    // Read row by row (a collection), from the first reply (a query), and
    // sampled (nothing copied, nothing said). "nothing" is null throughout.
    EXPECT_EQ(warnings(TMongoSourceKind::Collection, "people.find()", false), QStringList{warning("extra", 11)});
    EXPECT_EQ(warnings(TMongoSourceKind::Query, "db.people.find({age: {$gte: 5}})", false), QStringList{warning("extra", 6)});
    EXPECT_EQ(warnings(TMongoSourceKind::Collection, "bA.find()", false), QStringList{warning("c", 2)});
    EXPECT_EQ(warnings(TMongoSourceKind::Collection, "bA.find()", true), QStringList());
    GetLogger().RemoveAppender(&log);
}

TEST_F(MongoReaderTest, ReadsEveryDocumentOfALargeCollectionWithExactTexts)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"), true);
    FReader.Open();
    ASSERT_EQ(FReader.CalcTotalRows(), kPeopleCount);
    EXPECT_EQ(FReader.RecNo(), 1);
    const QStringList columns = Columns();
    EXPECT_FALSE(columns.contains(QStringLiteral("extra")));  // a later key adds no column
    int row = 0;
    for (; FReader.HasNext(); FReader.Next(), ++row) {
        ASSERT_LT(row, kPeopleCount);
        EXPECT_EQ(FReader.RecNo(), row + 1);
        for (int c = 0; c < columns.size(); ++c)
            ASSERT_EQ(FReader.ColumnValue(c), ExpectedPeopleText(row, columns[c])) << "row " << row << " " << columns[c].toStdString();
    }
    EXPECT_EQ(row, kPeopleCount);
    EXPECT_FALSE(FReader.Next());  // past the end stays there
    FReader.Close();
}

TEST_F(MongoReaderTest, ValuesStayValidUntilTheNextRow)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    FReader.Open();
    const int name = int(Columns().indexOf(QStringLiteral("name")));
    const int age = int(Columns().indexOf(QStringLiteral("age")));
    const QString &first = FReader.ColumnValue(name);
    FReader.ColumnValue(age);
    EXPECT_EQ(first, QStringLiteral("n0"));
    FReader.Close();
}

TEST_F(MongoReaderTest, QueryTotalsFollowTheFirstReplyAndTheLimit)
{
    struct TCase
    {
        const char *Query;
        int Total;
    };
    const TCase cases[] = {
        {"db.people.find().limit(5)", 5},                    // full first batch: the limit
        {"people.find()", -1},                               // full first batch, no limit: unknown
        {"people.find({age: {$lt: 40}}).limit(100)", 40},    // fewer than the limit came back
        {"people.find({age: {$lt: 40}}).LIMIT( 10 )", 10},   // the limit is below what came back
        {"people.find({age: {$lt: 40}})", 40},
        {"db.people.find({age: {$gt: 100000}})", 0},
        {"people.find({}, {name: 1}).limit(3)", 3},
        {"db.people.find(\r\n  {age: {$lt: 4}}\r\n)\r\n  .limit(3)", 3},  // written over several lines
    };
    for (const TCase &c : cases) {
        Configure(TMongoSourceKind::Query, QString::fromLatin1(c.Query));
        FReader.Open();
        EXPECT_EQ(FReader.CalcTotalRows(), c.Total) << c.Query;
        FReader.Close();
    }
}

TEST_F(MongoReaderTest, QueryKeepsTheProjectionAndDropsId)
{
    Configure(TMongoSourceKind::Query, QStringLiteral("db.people.find({age: {$lt: 3}}, {name: 1, age: 1})"));
    FReader.Open();
    EXPECT_EQ(Columns(), (QStringList{"age", "name"}));
    EXPECT_EQ(FReader.ColumnValue(1), QStringLiteral("n0"));
    FReader.Close();
}

TEST_F(MongoReaderTest, AQueryLimitThatIsNoNumberRaises)
{
    Configure(TMongoSourceKind::Query, QStringLiteral("people.find().limit(ten)"));
    try {
        FReader.Open();
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'ten' is not a valid integer value"));
    }
}

TEST_F(MongoReaderTest, EmptyCollectionHasNoColumnsAndNoRow)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("nosuchcollection.find()"));
    FReader.Open();
    EXPECT_EQ(FReader.CalcTotalRows(), 0);
    EXPECT_EQ(FReader.ColumnCount(), 0);
    EXPECT_FALSE(FReader.HasNext());
    FReader.Close();
}

TEST_F(MongoReaderTest, OpenFirstReportsTheFirstReplyAndSendsNoCount)
{
    // Any count command fails from here on: OpenFirst must not send one.
    const QString failCount = QStringLiteral(
        "{configureFailPoint: \"failCommand\", mode: \"alwaysOn\", data: {failCommands: [\"count\"], errorCode: 2, "
        "errmsg: \"count was sent\"}}");
    TMongoConnection admin;
    admin.Host = FConnection.Host;
    admin.Port = FConnection.Port;
    admin.Database = QStringLiteral("admin");
    admin.Connect();
    admin.RunCommand(failCount);
    struct TCase
    {
        int N;
        int Total;
    };
    for (const TCase c : {TCase{10, 10}, TCase{1, 1}, TCase{200, 200}}) {
        Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
        EXPECT_NO_THROW(FReader.OpenFirst(c.N)) << c.N;
        EXPECT_EQ(FReader.CalcTotalRows(), c.Total) << c.N;
        EXPECT_EQ(FReader.ColumnCount(), 12) << c.N;
        FReader.Close();
    }
    Configure(TMongoSourceKind::Collection, QStringLiteral("small.find()"));
    FReader.OpenFirst(10);
    EXPECT_EQ(FReader.CalcTotalRows(), 3);
    FReader.Close();
    // The check itself works: Open of a collection counts and so fails.
    EXPECT_THROW(FReader.Open(), EMongoCommandError);
    FReader.Close();
    admin.RunCommand(QStringLiteral("{configureFailPoint: \"failCommand\", mode: \"off\"}"));
}

TEST_F(MongoReaderTest, OpenFirstReadsOnPastTheFirstBatch)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    FReader.OpenFirst(10);
    const int name = int(Columns().indexOf(QStringLiteral("name")));
    int rows = 0;
    for (; FReader.HasNext() && rows < 25; FReader.Next(), ++rows)
        ASSERT_EQ(FReader.ColumnValue(name), QStringLiteral("n%1").arg(rows));
    EXPECT_EQ(rows, 25);
    FReader.Close();
}

TEST_F(MongoReaderTest, GotoIndexMovesForwardAndBackward)
{
    Configure(TMongoSourceKind::Query, QStringLiteral("people.find()"));
    FReader.Open();
    const int age = int(Columns().indexOf(QStringLiteral("age")));
    struct TCase
    {
        int Goto;
        int RecNo;
        const char *Age;
    };
    const TCase cases[] = {{0, 1, "0"}, {150, 150, "149"}, {150, 150, "149"}, {-3, 150, "149"}, {40, 40, "39"},
                           {300, 300, "299"}};
    for (const TCase &c : cases) {
        FReader.GotoIndex(c.Goto);
        EXPECT_EQ(FReader.RecNo(), c.RecNo) << c.Goto;
        EXPECT_EQ(FReader.ColumnValue(age), QString::fromLatin1(c.Age)) << c.Goto;
    }
    FReader.Close();
}

TEST_F(MongoReaderTest, ReopenStartsFromTheFirstDocument)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("small.find()"));
    for (int pass = 0; pass < 2; ++pass) {
        FReader.Open();
        QStringList values;
        for (; FReader.HasNext(); FReader.Next())
            values << FReader.ColumnValue(0);
        EXPECT_EQ(values, (QStringList{"1", "2", "3"})) << pass;
        FReader.Close();
    }
    // Open without Close also starts afresh.
    FReader.Open();
    FReader.Next();
    FReader.Open();
    EXPECT_EQ(FReader.ColumnValue(0), QStringLiteral("1"));
    FReader.Close();
}

TEST_F(MongoReaderTest, AServerThatGoesAwayBetweenBatchesGivesAnError)
{
    TMongoConnection admin;
    admin.Host = FConnection.Host;
    admin.Port = FConnection.Port;
    admin.Database = QStringLiteral("admin");
    admin.Connect();
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    FReader.Open();
    admin.RunCommand(QStringLiteral("{configureFailPoint: \"failCommand\", mode: {times: 1}, "
                                    "data: {failCommands: [\"getMore\"], closeConnection: true}}"));
    int rows = 0;
    try {
        while (FReader.HasNext() && rows < kPeopleCount) {
            FReader.ColumnValue(0);
            FReader.Next();
            ++rows;
        }
        FAIL() << "no error after " << rows << " rows";
    } catch (const Exception &e) {
        EXPECT_EQ(rows, TMongoReader::kBatchSize - 1);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    FReader.Close();
    EXPECT_FALSE(FConnection.IsConnected());
}

TEST_F(MongoReaderTest, DescriptionsAndBadFileName)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    EXPECT_EQ(FReader.GetDesc(), QStringLiteral("Form Mongo Collection: people"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/people_bad.csv"));
    EXPECT_TRUE(QDir(documents + QStringLiteral("/Quillmere")).exists());

    Configure(TMongoSourceKind::Query, QStringLiteral("db.people.find({a: 1})"));
    EXPECT_EQ(FReader.GetDesc(), QStringLiteral("From Mongo Query: db.people.find({a: 1})"));
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/db.people_bad.csv"));

    Configure(TMongoSourceKind::Query, QStringLiteral("a/b.find()"));
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/a_b_bad.csv"));
}

TEST(MongoReader, WithoutAConnectionOpenRaises)
{
    TMongoReader reader;
    reader.QueryText = QStringLiteral("people.find()");
    try {
        reader.Open();
        FAIL() << "no error";
    } catch (const EMongoNotConnected &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MongoWire: not connected"));
    }
}

} // namespace
