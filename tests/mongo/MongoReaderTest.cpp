// TMongoReader: value texts by kind, column discovery and order, totals of
// collections and queries, reading thousands of documents, positioning and
// failures, against the test server.

#include "MongoSourceFixture.h"
#include "MongoTestUtil.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoReader.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"
#include "parsing/UConvertError.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <limits>

using namespace MongoSourceFixture;
using MongoTestUtil::DecodeAll;
using MongoTestUtil::Encode;
using MongoTestUtil::FromHex;

namespace {

// Value texts do not depend on the machine's locale unless a case says so.
class CLocale
{
public:
    // Sets the process-wide default QLocale for as long as the object lives. The destructor goes
    // back to C, not to the default that was in place before, so the fixture and single tests each
    // leave C behind.
    explicit CLocale(const QLocale &locale = QLocale::c()) { QLocale::setDefault(locale); }
    ~CLocale() { QLocale::setDefault(QLocale::c()); }
};

// Wraps MakeVarArray. The kind is the element kind of the variant array: Variant for mixed
// elements, Integer, Double or Date for uniform ones, and Unknown for arrays of documents.
TVariant Array(TVarKind kind, std::vector<TVariant> items) { return MakeVarArray(kind, std::move(items)); }

TEST(MongoValueText, RendersEachKind)
{
    // The 89 milliseconds come out as ".089" below, so milliseconds are always written with three
    // digits.
    const TVariant date = TVariant::MakeDate(MongoDate::Encode({2021, 3, 4, 5, 6, 7, 89}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase
    {
        const char *Name;
        TVariant Value;
        QString Text;
    };
    // Null and empty give an empty column text at the top level, but inside an array they show as
    // #EMPTY and #NULL, and true shows as True there, not as true. 9007199254740993 is 2^53+1,
    // which no double can hold, so the int64 text must not go through a double. Currency 12345
    // gives 1.2345, which means four implied decimals. A regex or JavaScript prefix is stripped
    // from the text, while an ObjectID string passes through as it is.
    const TCase cases[] = {
        {"null", TVariant::MakeNull(), ""},
        {"empty", TVariant(), ""},
        {"int32", TVariant(int32_t(-42)), "-42"},
        {"int64", TVariant(int64_t(9007199254740993LL)), "9007199254740993"},
        {"int64 lowest", TVariant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {"smallint", TVariant::MakeSmallInt(-7), "-7"},
        {"longword", TVariant::MakeLongWord(4000000000u), "4000000000"},
        {"byte", TVariant::MakeByte(200), "200"},
        {"uint64", TVariant::MakeUInt64(18446744073709551615ULL), "18446744073709551615"},
        {"double", TVariant(1.25), "1.25"},
        {"double whole", TVariant(3.0), "3"},
        {"double tiny", TVariant(0.000001), "0.000001"},
        {"double huge", TVariant(1e20), "100000000000000000000"},
        {"double 1e15", TVariant(1e15), "1000000000000000"},
        {"double 1e300", TVariant(1e300), "1e+300"},
        {"double denormal", TVariant(5e-324), "5e-324"},
        {"double all digits", TVariant(0.1 + 0.2), "0.30000000000000004"},
        {"double third", TVariant(1.0 / 3.0), "0.3333333333333333"},
        {"double negative zero", TVariant(-0.0), "-0"},
        {"double nan", TVariant(nan), "NaN"},
        {"double infinity", TVariant(inf), "Infinity"},
        {"double minus infinity", TVariant(-inf), "-Infinity"},
        {"single", TVariant::MakeSingle(0.5f), "0.5"},
        {"currency", TVariant::MakeCurrency(12345), "1.2345"},
        {"date", date, "2021-03-04T05:06:07.089"},
        {"true", TVariant(true), "true"},
        {"false", TVariant(false), "false"},
        {"string", TVariant(QStringLiteral("a \"q\" b")), "a \"q\" b"},
        {"string null", TVariant(QStringLiteral("null")), "null"},
        {"regular expression", TVariant(BSONRegExPrefix + QStringLiteral("/^ab.*c$/i")), "/^ab.*c$/i"},
        {"javascript", TVariant(BSONJavaScriptPrefix + QStringLiteral("function(){return 1;}")),
         "function(){return 1;}"},
        {"objectid", TVariant(QStringLiteral("ObjectID(\"5f1e2d3c4b5a69788796a5b4\")")),
         "ObjectID(\"5f1e2d3c4b5a69788796a5b4\")"},
        {"array", Array(VarKind::Variant, {TVariant(int32_t(1)), TVariant("x")}), "[1,\"x\"]"},
        {"nested array",
         Array(VarKind::Variant, {Array(VarKind::Integer, {TVariant(int32_t(1)), TVariant(int32_t(2))}), TVariant(2.5)}),
         "[[1,2],2.5]"},
        {"empty and null elements", Array(VarKind::Variant, {TVariant(), TVariant::MakeNull(), TVariant(true)}),
         "[#EMPTY,#NULL,True]"},
        {"doubles in an array", Array(VarKind::Double, {TVariant(0.1), TVariant(1e15), TVariant(nan)}),
         "[0.1,1000000000000000,NaN]"},
        {"empty array", Array(VarKind::Variant, {}), "[]"},
        {"embedded document", JsonToBson("{a: 1, b: {c: \"d\"}}"), "{\"a\":1,\"b\":{\"c\":\"d\"}}"},
        {"array of documents", Array(VarKind::Unknown, {TVariant(JsonToBson("{a: 1}")), TVariant(JsonToBson("{}"))}),
         "[{\"a\":1},{}]"},
        {"document in a mixed array", Array(VarKind::Variant, {TVariant(int32_t(1)), TVariant(JsonToBson("{d: 1}"))}),
         "[1,{\"d\":1}]"},
    };
    // Streaming the case name makes a failure show which row of the table broke.
    for (const TCase &c : cases)
        EXPECT_EQ(MongoValueText(c.Value), c.Text) << c.Name;
}

TEST(MongoValueText, DoesNotDependOnTheLocale)
{
    // Under a German locale the decimal separator is a comma and the group separator is a dot, so
    // a locale-bound form would give "1,25" and "1.000". These checks rule out both, at the top
    // level and inside an array.
    CLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MongoValueText(TVariant(1.25)), QStringLiteral("1.25"));
    EXPECT_EQ(MongoValueText(Array(VarKind::Double, {TVariant(0.5)})), QStringLiteral("[0.5]"));
    EXPECT_EQ(MongoValueText(TVariant(int32_t(1000))), QStringLiteral("1000"));
}

// Dates inside arrays are written as top-level ones: the user's short date
// would lose the century (1960-01-02 as 1/2/60).
TEST(MongoValueText, DateInsideAnArrayIsIso8601)
{
    // A US short date writes the year with two digits, so an array element must use the full ISO
    // form to tell 1960 from 2060.
    CLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TVariant date1960 = TVariant::MakeDate(MongoDate::Encode({1960, 1, 2, 3, 4, 5, 6}));
    const TVariant date2040 = TVariant::MakeDate(MongoDate::Encode({2040, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(MongoValueText(Array(VarKind::Date, {date1960, date2040})),
              QStringLiteral("[1960-01-02T03:04:05.006,2040-12-31T23:59:59.999]"));
}

// BSON types the variant kinds have no room for: kept as they are (written
// back to the same bytes), shown in the column as the MongoDB shell shows
// them, and in embedded JSON in Extended JSON. The bytes are pymongo's.
TEST(MongoValueText, BsonTypesWithoutAKindOfTheirOwn)
{
    const struct
    {
        const char *Name;
        // Each hex string holds one document with a single field named x. The case uses it three
        // ways: the column text, the JSON of the whole document, and a re-encode that must give
        // the same bytes.
        const char *Hex; // {"x": value}
        const char *Text;
        const char *Json;
    } cases[] = {
        {"Decimal128 0.1", "1800000013780001000000000000000000000000003e3000", "0.1", R"({"$numberDecimal":"0.1"})"},
        {"Decimal128 largest exponent", "18000000137800000000000a5bc138938d44c64d31fe5f00",
         "1.000000000000000000000000000000000E+6144",
         R"({"$numberDecimal":"1.000000000000000000000000000000000E+6144"})"},
        {"Decimal128 -0", "18000000137800000000000000000000000000000040b000", "-0", R"({"$numberDecimal":"-0"})"},
        {"Decimal128 NaN", "180000001378000000000000000000000000000000007c00", "NaN", R"({"$numberDecimal":"NaN"})"},
        {"Decimal128 -Infinity", "18000000137800000000000000000000000000000000f800", "-Infinity",
         R"({"$numberDecimal":"-Infinity"})"},
        {"Decimal128 1.000", "18000000137800e8030000000000000000000000003a3000", "1.000",
         R"({"$numberDecimal":"1.000"})"},
        {"Decimal128 -1.23E-10", "180000001378007b0000000000000000000000000028b000", "-1.23E-10",
         R"({"$numberDecimal":"-1.23E-10"})"},
        {"timestamp", "100000001178000700000000f1536500", "Timestamp(1700000000, 7)",
         R"({"$timestamp":{"t":1700000000,"i":7}})"},
        {"min key", "08000000ff780000", R"({"$minKey":1})", R"({"$minKey":1})"},
        {"max key", "080000007f780000", R"({"$maxKey":1})", R"({"$maxKey":1})"},
        {"undefined", "0800000006780000", R"({"$undefined":true})", R"({"$undefined":true})"},
        {"DBPointer", "1d0000000c78000500000064622e63005f1e2d3c4b5a69788796a5b400",
         R"({"$dbPointer":{"$ref":"db.c","$id":{"$oid":"5f1e2d3c4b5a69788796a5b4"}}})",
         R"({"$dbPointer":{"$ref":"db.c","$id":{"$oid":"5f1e2d3c4b5a69788796a5b4"}}})"},
        {"code with scope",
         "320000000f78002a0000001600000066756e6374696f6e28297b72657475726e20783b7d000c000000107800010000000000",
         R"({"$code":"function(){return x;}","$scope":{"x":1}})",
         R"({"$code":"function(){return x;}","$scope":{"x":1}})"},
        {"binary subtype 5", "1000000005780003000000050102ff00", R"({"$binary":{"base64":"AQL\/","subType":"05"}})",
         R"({"$binary":{"base64":"AQL\/","subType":"05"}})"},
        {"binary subtype 1", "0e00000005780001000000010100", R"({"$binary":{"base64":"AQ==","subType":"01"}})",
         R"({"$binary":{"base64":"AQ==","subType":"01"}})"},
        {"binary subtype 7", "0f0000000578000200000007616200", R"({"$binary":{"base64":"YWI=","subType":"07"}})",
         R"({"$binary":{"base64":"YWI=","subType":"07"}})"},
        {"binary subtype 80", "0f0000000578000200000080616200", R"({"$binary":{"base64":"YWI=","subType":"80"}})",
         R"({"$binary":{"base64":"YWI=","subType":"80"}})"},
        {"regular expression", "0f0000000b7800615c2f6200690000", "/a\\/b/i",
         R"({"$regularExpression":{"pattern":"a\\\/b","options":"i"}})"},
        {"JavaScript", "130000000d780007000000782b2b3b20780000", "x++; x", R"({"$code":"x++; x"})"},
    };
    // SCOPED_TRACE puts the case name on any failure inside this iteration.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = FromHex(c.Hex);
        IBSONDocumentPtr doc;
        // ASSERT_NO_THROW returns from the whole test, not just from this iteration, so a decode
        // failure skips every later case.
        ASSERT_NO_THROW(doc = DecodeAll(bytes));
        EXPECT_EQ(MongoValueText(doc->Get_Item(QStringLiteral("x"))).toStdString(), std::string(c.Text));
        EXPECT_EQ(BsonToJson(doc).toStdString(), std::string(R"({"x":)") + c.Json + "}");
        // QByteArray::toHex writes lowercase digits, so the table's hex must stay lowercase for
        // this byte-for-byte round trip to match.
        EXPECT_EQ(Encode(doc).toHex().toStdString(), std::string(c.Hex));
    }
}

// NaN and the infinities are no JSON numbers; negative zero keeps its sign.
TEST(MongoValueText, EmbeddedDoublesAreValidJson)
{
    // Shows where the column texts and JSON differ. NaN and -Infinity become $numberDouble
    // wrappers, negative zero becomes -0.0 (the column text is "-0"), and 1e300 keeps the form
    // 1e+300.
    const IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Set_Item(QStringLiteral("n"), TVariant(std::numeric_limits<double>::quiet_NaN()));
    doc->Set_Item(QStringLiteral("i"), TVariant(-std::numeric_limits<double>::infinity()));
    doc->Set_Item(QStringLiteral("z"), TVariant(-0.0));
    doc->Set_Item(QStringLiteral("p"), TVariant(0.1 + 0.2));
    doc->Set_Item(QStringLiteral("b"), TVariant(1e300));
    EXPECT_EQ(BsonToJson(doc), QStringLiteral(R"({"n":{"$numberDouble":"NaN"},"i":{"$numberDouble":"-Infinity"},)"
                                              R"("z":-0.0,"p":0.30000000000000004,"b":1e+300})"));
}

// The row texts of edge values, recorded from the printf-based forms these
// texts were once made by: a faster form must give the same characters, as
// a column text, as an array element and inside an embedded document's JSON.
TEST(MongoValueText, EdgeValuesKeepTheirText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds a date from Unix milliseconds. The MakeDate calls further down take a day count
    // instead: -1.25 gives 1899-12-29T06:00, one day back and then a quarter day forward.
    // 25569.99999999999 rounds up to 1970-01-02T00:00:00.000.
    auto msDate = [](int64_t ms) { return TVariant::MakeDate(MongoDate::FromUnixMilliseconds(ms)); };
    struct TCase
    {
        const char *Name;
        TVariant Value;
        const char *Text; // the column text
        const char *Json; // as a member of an embedded document
    } cases[] = {
        {"epoch", msDate(0), "1970-01-01T00:00:00.000", "{\"v\":\"1970-01-01T00:00:00.000\"}"},
        {"a millisecond before the epoch", msDate(-1), "1969-12-31T23:59:59.999", "{\"v\":\"1969-12-31T23:59:59.999\"}"},
        {"last millisecond of 9999", msDate(253402300799999LL), "9999-12-31T23:59:59.999", "{\"v\":\"9999-12-31T23:59:59.999\"}"},
        {"year 10000", msDate(253402300800000LL), "10000-01-01T00:00:00.000", "{\"v\":\"10000-01-01T00:00:00.000\"}"},
        {"largest JavaScript date", msDate(8640000000000000LL), "275760-09-13T00:00:00.000", "{\"v\":\"275760-09-13T00:00:00.000\"}"},
        {"year 1", msDate(-62135596800000LL), "0001-01-01T00:00:00.000", "{\"v\":\"0001-01-01T00:00:00.000\"}"},
        {"year 0", msDate(-62135596800001LL), "-001-12-31T23:59:59.999", "{\"v\":\"-001-12-31T23:59:59.999\"}"},
        {"year -1", msDate(-62198755200000LL), "-002-01-01T00:00:00.000", "{\"v\":\"-002-01-01T00:00:00.000\"}"},
        {"smallest JavaScript date", msDate(-8640000000000000LL), "-271822-04-20T00:00:00.000", "{\"v\":\"-271822-04-20T00:00:00.000\"}"},
        {"1899-12-29 06:00", TVariant::MakeDate(-1.25), "1899-12-29T06:00:00.000", "{\"v\":\"1899-12-29T06:00:00.000\"}"},
        {"a hair below midnight", TVariant::MakeDate(25569.99999999999), "1970-01-02T00:00:00.000", "{\"v\":\"1970-01-02T00:00:00.000\"}"},
        {"date not a number", TVariant::MakeDate(nan), "1899-12-30T00:00:00.000", "{\"v\":\"1899-12-30T00:00:00.000\"}"},
        {"date infinity", TVariant::MakeDate(inf), "1899-12-30T00:00:00.000", "{\"v\":\"1899-12-30T00:00:00.000\"}"},
        {"negative zero", TVariant(-0.0), "-0", "{\"v\":-0.0}"},
        {"denormal", TVariant(4.9406564584124654e-324), "5e-324", "{\"v\":5e-324}"},
        {"largest denormal", TVariant(2.2250738585072009e-308), "2.225073858507201e-308", "{\"v\":2.225073858507201e-308}"},
        {"1e21", TVariant(1e21), "1e+21", "{\"v\":1e+21}"},
        {"just below 1e21", TVariant(999999999999999900000.0), "999999999999999900000", "{\"v\":999999999999999900000}"},
        {"1e-7", TVariant(1e-7), "1e-7", "{\"v\":1e-7}"},
        {"0.1 + 0.2", TVariant(0.1 + 0.2), "0.30000000000000004", "{\"v\":0.30000000000000004}"},
        {"largest double", TVariant(std::numeric_limits<double>::max()), "1.7976931348623157e+308", "{\"v\":1.7976931348623157e+308}"},
        {"not a number", TVariant(nan), "NaN", "{\"v\":{\"$numberDouble\":\"NaN\"}}"},
        {"minus infinity", TVariant(-inf), "-Infinity", "{\"v\":{\"$numberDouble\":\"-Infinity\"}}"},
        {"INT64_MIN", TVariant(std::numeric_limits<int64_t>::min()), "-9223372036854775808", "{\"v\":-9223372036854775808}"},
        {"INT64_MAX", TVariant(std::numeric_limits<int64_t>::max()), "9223372036854775807", "{\"v\":9223372036854775807}"},
        {"INT32_MIN", TVariant(std::numeric_limits<int32_t>::min()), "-2147483648", "{\"v\":-2147483648}"},
        {"escapes", TVariant(QStringLiteral("a\"b\\c/d\b\f\n\r\t\x01\x1f\u00e9\U0001F600")), "a\"b\\c/d\b\f\n\r\t\x1\x1F\xC3\xA9\xF0\x9F\x98\x80", "{\"v\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0001\\u001F\xC3\xA9\xF0\x9F\x98\x80\"}"},
    };
    // Each value is checked three ways: as a column text, as member v of an embedded document's
    // JSON, and as the first element of an array whose second element is that same document.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MongoValueText(c.Value).toStdString(), std::string(c.Text));
        const IBSONDocumentPtr doc = CreateBSONDocument();
        doc->Set_Item(QStringLiteral("v"), c.Value);
        EXPECT_EQ(BsonToJson(doc).toStdString(), std::string(c.Json));
        // The expected array text is built from the other two columns. Only strings are quoted, so
        // "epoch" must give [1970-01-01T00:00:00.000,{"v":"1970-01-01T00:00:00.000"}]: the date is
        // bare in the array but quoted inside the JSON.
        const TVariant array = Array(VarKind::Variant, {c.Value, TVariant(doc)});
        EXPECT_EQ(MongoValueText(array).toStdString(), std::string("[") +
                                                           (c.Value.Kind() == VarKind::String
                                                                ? "\"" + std::string(c.Text) + "\""
                                                                : std::string(c.Text)) +
                                                           "," + c.Json + "]");
    }
}

TEST(MongoValueText, KindsWithoutTextRaise)
{
    // A variant of kind Decimal has no text form and raises EConvertError. The Decimal128 values
    // above get their text because they are kept as BSON bytes, not as this kind.
    EXPECT_THROW(MongoValueText(TVariant::MakeOfKind(VarKind::Decimal)), EConvertError);
}

// ---- against the server ----

class MongoReaderTest : public ::testing::Test
{
protected:
    // Skips before anything connects when no test server listens on Port(). Every fixture test
    // reads from the database shop. The reader only holds a pointer to FConnection, set by
    // SetConnection.
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(Port());
        FConnection.Host = QStringLiteral("127.0.0.1");
        FConnection.Port = Port();
        FConnection.Database = QStringLiteral("shop");
        FConnection.Connect();
        FReader.SetConnection(&FConnection);
    }

    // Sets the three reader properties the next Open or OpenFirst reads. Tests call it again
    // between cases, on the same reader, after Close.
    void Configure(TMongoSourceKind kind, const QString &text, bool includeId = false)
    {
        FReader.SourceKind = kind;
        FReader.QueryText = text;
        FReader.IncludeId = includeId;
    }

    // Only meaningful after Open or OpenFirst, since column names come from the opened source.
    // Before that there are no columns, and after an empty collection there are none either.
    QStringList Columns()
    {
        QStringList names;
        for (int i = 0; i < FReader.ColumnCount(); ++i)
            names << FReader.ColumnName(i);
        return names;
    }

    // Every server test runs under the C locale, and it is restored when the fixture is destroyed.
    CLocale FLocale;
    TMongoConnection FConnection;
    // Members are destroyed in reverse order, so FReader goes before the FConnection it points to.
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
    // The expected orders are fixed lists and do not follow the stored field order: bA gives b
    // before A. With IncludeId the _id column comes first for bA but second for nac and for
    // people. Without _id, people has 12 columns, which matches the count checked after OpenFirst
    // further down.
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
    // The appender is local, but the logger is global, so it must be removed again at the end of
    // the test. Otherwise later log writes would reach a destroyed object.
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
        // Log lines end in CRLF. Each line keeps only what follows "[warn]\t", which is 7
        // characters long. A line without that marker would give indexOf -1, and -1 + 7 cuts its
        // first six characters.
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
    // Row n of people has age n-1, as GotoIndex shows below. So the document with the extra field,
    // row 11 in the collection, has age 10 and is row 6 of the age >= 5 query.
    EXPECT_EQ(warnings(TMongoSourceKind::Query, "db.people.find({age: {$gte: 5}})", false), QStringList{warning("extra", 6)});
    // In bA, field c first appears in the second document, so the single warning names row 2.
    EXPECT_EQ(warnings(TMongoSourceKind::Collection, "bA.find()", false), QStringList{warning("c", 2)});
    // OpenFirst samples, and a sampled run writes no warning even though c is still not copied.
    EXPECT_EQ(warnings(TMongoSourceKind::Collection, "bA.find()", true), QStringList());
    GetLogger().RemoveAppender(&log);
}

TEST_F(MongoReaderTest, ReadsEveryDocumentOfALargeCollectionWithExactTexts)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"), true);
    FReader.Open();
    // ASSERT stops the test here, because a wrong total would make every per-row check below
    // misleading. RecNo is 1-based and already 1 right after Open.
    ASSERT_EQ(FReader.CalcTotalRows(), kPeopleCount);
    EXPECT_EQ(FReader.RecNo(), 1);
    const QStringList columns = Columns();
    EXPECT_FALSE(columns.contains(QStringLiteral("extra")));  // a later key adds no column
    int row = 0;
    // Row is 0-based while RecNo is 1-based. The ASSERT_LT keeps a reader that never stops from
    // looping past the collection.
    for (; FReader.HasNext(); FReader.Next(), ++row) {
        ASSERT_LT(row, kPeopleCount);
        EXPECT_EQ(FReader.RecNo(), row + 1);
        for (int c = 0; c < columns.size(); ++c) {
            ASSERT_EQ(FReader.ColumnValue(c), ExpectedPeopleText(row, columns[c])) << "row " << row << " " << columns[c].toStdString();
            // A null is NULL, not a text: only the null city and "nothing".
            const bool null = columns[c] == u"nothing" || (columns[c] == u"city" && row % 7 == 3);
            ASSERT_EQ(FReader.ColumnIsNull(c), null) << "row " << row << " " << columns[c].toStdString();
        }
    }
    EXPECT_EQ(row, kPeopleCount);
    // Next at the end returns false and does not move or throw.
    EXPECT_FALSE(FReader.Next());  // past the end stays there
    FReader.Close();
}

TEST_F(MongoReaderTest, ValuesStayValidUntilTheNextRow)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    FReader.Open();
    const int name = int(Columns().indexOf(QStringLiteral("name")));
    const int age = int(Columns().indexOf(QStringLiteral("age")));
    // Holds a reference to the first value while a second column is read. The name must still read
    // n0 afterwards, so reading one column of a row must not overwrite another's text.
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
    // A total of -1 means unknown. That happens when the first batch came back full and no limit
    // caps it. With $lt 40 only ages 0 to 39 match, so 40 rows come back, and a limit of 10 below
    // that count wins. The uppercase LIMIT with spaces shows the limit is found regardless of case
    // and spacing.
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

// Without IncludeId the _id that the projection would return is dropped, leaving age and name in
// that order. Column 1 of the first row is therefore the name n0.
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
    // The limit argument is parsed as an integer when Open runs. A non-number raises EConvertError
    // with the text of the bad argument.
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
    // A collection that does not exist opens without error. It reports a total of 0, no columns
    // and no row.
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
    // The fail point is set through a second connection to admin. It needs a server that allows
    // test commands, and it stays on until it is switched off at the end of this test.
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
    // OpenFirst(N) reports N as the total when the collection has at least N documents. small has
    // only 3, so OpenFirst(10) reports 3, all without a count command.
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
    // N caps only the first reply. The loop reads 25 rows, so later rows come from further
    // batches.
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
    // Index 0 lands on record 1, and a positive index n lands on record n, forward or backward. A
    // negative index leaves the position where it was (150). Age is always RecNo minus one.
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
    // A second Open without Close must also start from the first document, not from where Next
    // left off.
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
    // The fail point fires once (times: 1) on the next getMore and closes the connection. The
    // first batch, already received, still reads normally.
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
        // Rows count only completed Next calls. The error therefore comes on the step past the
        // last document of the first batch, which needs a getMore, when kBatchSize - 1 rows have
        // finished. The base Exception is caught because the kind of error depends on how the
        // closed connection surfaces.
        EXPECT_EQ(rows, TMongoReader::kBatchSize - 1);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    FReader.Close();
    // The closed connection must be seen by the shared FConnection, not hidden from it.
    EXPECT_FALSE(FConnection.IsConnected());
}

TEST_F(MongoReaderTest, DescriptionsAndBadFileName)
{
    Configure(TMongoSourceKind::Collection, QStringLiteral("people.find()"));
    EXPECT_EQ(FReader.GetDesc(), QStringLiteral("Form Mongo Collection: people"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The bad-file name uses the part before .find. GetBadFileName also creates its folder under
    // the documents location, as the exists check shows.
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/people_bad.csv"));
    EXPECT_TRUE(QDir(documents + QStringLiteral("/Quillmere")).exists());

    Configure(TMongoSourceKind::Query, QStringLiteral("db.people.find({a: 1})"));
    EXPECT_EQ(FReader.GetDesc(), QStringLiteral("From Mongo Query: db.people.find({a: 1})"));
    // For a query the db. prefix is kept, giving db.people_bad.csv.
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/db.people_bad.csv"));

    Configure(TMongoSourceKind::Query, QStringLiteral("a/b.find()"));
    // A slash in the name becomes an underscore, so a/b gives a_b_bad.csv.
    EXPECT_EQ(FReader.GetBadFileName(), documents + QStringLiteral("/Quillmere/a_b_bad.csv"));
}

// A plain TEST, not the fixture, so it runs without a server. The reader never got SetConnection,
// and Open raises EMongoNotConnected with the wire layer's message.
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
