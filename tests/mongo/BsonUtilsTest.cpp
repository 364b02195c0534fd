// JSON and shell syntax to BSON and back.

#include "MongoTestUtil.h"
#include "mongo/UMongoUtil.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace MongoTestUtil;

namespace {

struct TJsonCase
{
    const char *Json;
    const char *Expected; // Describe() of the document
};

// Integer kinds follow the value as these cases show: 0 to 127 give SmallInt, 128 and -5 give
// Integer, 3000000000 gives Int64, and 99999999999999999999 becomes Double. An ISODate keeps its
// written clock time, so "+02:00" does not shift 03:04:05. The month of new Date(2020, 1, 2) is
// read as January, so it is not counted from zero. Keys may be bare, double-quoted or
// single-quoted, and a single-quoted key keeps its quotes in the name.
TEST(JsonToBson, ReadsShellJson)
{
    const TJsonCase cases[] = {
        {"{a:1}", "{a=SmallInt:1}"},
        {"{\"a\":1}", "{a=SmallInt:1}"},
        {"{'a':1}", "{'a'=SmallInt:1}"},
        {" \r\n\t{ a : 1 , b:2 }  ", "{a=SmallInt:1,b=SmallInt:2}"},
        {"{}", "{}"},
        {"{n:3}", "{n=SmallInt:3}"},
        {"{n:127}", "{n=SmallInt:127}"},
        {"{n:128}", "{n=Integer:128}"},
        {"{n:-5}", "{n=Integer:-5}"},
        {"{n:2147483647}", "{n=Integer:2147483647}"},
        {"{n:3000000000}", "{n=Int64:3000000000}"},
        {"{n:-2147483648}", "{n=Int64:-2147483648}"},
        {"{n:-9223372036854775808}", "{n=Int64:-9223372036854775808}"},
        {"{n:99999999999999999999}", "{n=Double:1e+20}"},
        {"{n:3.0}", "{n=Double:3}"},
        {"{n:-1.5e3}", "{n=Double:-1500}"},
        {"{n:2E-2}", "{n=Double:0.02}"},
        {"{t:true,f:false,z:null}", "{t=Boolean:true,f=Boolean:false,z=Null}"},
        {"{s:\"a\\\"b\\\\c\\/d\\n\\u00e9\\u20AC\\ud83d\\ude00\"}", "{s=String:a\"b\\c/d\né€😀}"},
        {"{s:\"ObjectID(\\\"5f1e2d3c4b5a69788796a5b4\\\")\"}", "{s=String:ObjectID(\"5f1e2d3c4b5a69788796a5b4\")}"},
        {"{d:ISODate(\"2020-01-02T03:04:05.678Z\")}", "{d=Date:2020-01-02T03:04:05.678}"},
        {"{d:ISODate(\"2020-01-02T03:04:05.6Z\")}", "{d=Date:2020-01-02T03:04:05.600}"},
        {"{d:ISODate(\"2020-01-02T03:04:05Z\")}", "{d=Date:2020-01-02T03:04:05.000}"},
        {"{d:ISODate(\"2020-01-02T03:04:05+02:00\")}", "{d=Date:2020-01-02T03:04:05.000}"},
        {"{d:ISODate(\"2020-01-02\")}", "{d=Date:2020-01-02T00:00:00.000}"},
        {"{d:new Date(2020, 1, 2)}", "{d=Date:2020-01-02T00:00:00.000}"},
        {"{a:[1,2,3]}", "{a=Array<8194>[SmallInt:1,SmallInt:2,SmallInt:3]}"},
        {"{a:[300,1]}", "{a=Array<8195>[Integer:300,Integer:1]}"},
        {"{a:[1,300]}", "{a=Array<8204>[SmallInt:1,Integer:300]}"},
        {"{a:[3000000000,1,300]}", "{a=Array<8212>[Int64:3000000000,Int64:1,Int64:300]}"},
        {"{a:[]}", "{a=Array<8204>[]}"},
        {"{a:[1,\"x\"]}", "{a=Array<8204>[SmallInt:1,String:x]}"},
        {"{a:[null]}", "{a=Array<8193>[Null]}"},
        {"{a:[{x:1},{y:2}]}", "{a=Array<8205>[{x=SmallInt:1},{y=SmallInt:2}]}"},
        {"{a:[[1],[\"x\"]]}", "{a=Array<8204>[Array<8194>[SmallInt:1],Array<8200>[String:x]]}"},
        {"{a:{b:{c:[true,false]}}}", "{a={b={c=Array<8203>[Boolean:true,Boolean:false]}}}"},
        // A repeated key keeps its first place; a repeated object merges.
        {"{a:1,b:2,a:3}", "{a=SmallInt:3,b=SmallInt:2}"},
        {"{a:{x:1},b:0,a:{y:2}}", "{a={x=SmallInt:1,y=SmallInt:2},b=SmallInt:0}"},
    };
    // Comparing std::string values lets gtest print both texts when they differ, and streaming the
    // input names the case that failed.
    for (const TJsonCase &c : cases)
        EXPECT_EQ(Describe(JsonToBson(QString::fromUtf8(c.Json))).toStdString(), std::string(c.Expected)) << c.Json;
}

TEST(JsonToBson, NumbersIgnoreTheUserLocale)
{
    // German writes 1.5 as "1,5", so a comma in the output would mean the conversion followed the
    // default locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString json = BsonToJson(JsonToBson("{n:1.5}"));
    // The default is put back before the check so that the tests after this one see the original
    // locale.
    QLocale::setDefault(saved);
    EXPECT_EQ(json, QStringLiteral("{\"n\":1.5}"));
}

TEST(JsonToBson, NullMemberIsStoredButNotWritten)
{
    const IBSONDocumentPtr doc = JsonToBson("{n:null}");
    // Reading the document back still finds the member as Null, even though it is not encoded.
    EXPECT_TRUE(doc->Get_Item("n").IsNull());
    // "0500000000" is a little-endian length of 5 and the closing zero byte: the encoded document
    // has no elements at all.
    EXPECT_EQ(Encode(doc).toHex(), QByteArray("0500000000"));
}

TEST(JsonToBson, ObjectIdTextIsWrittenAsObjectId)
{
    const IBSONDocumentPtr doc = JsonToBson("{_id:\"ObjectID(\\\"5f1e2d3c4b5a69788796a5b4\\\")\"}");
    // 0x16 = 22 bytes, made of a 4-byte length, type byte 07 (BSON ObjectId), "_id" and its NUL
    // (5f696400), the 12 id bytes and the closing 00. So the quoted ObjectID(...) text is stored
    // as a real ObjectId, not as a string.
    EXPECT_EQ(Encode(doc).toHex(), QByteArray("16000000075f6964005f1e2d3c4b5a69788796a5b400"));
}

TEST(JsonToBson, ReadsIntoAnExistingDocument)
{
    // BuildBSONDocument stores 1 as Integer, while JsonToBson stores 2 as SmallInt, which is why
    // the two kinds differ in the expected text.
    const IBSONDocumentPtr doc = BuildBSONDocument({"keep", 1, "a", "old"});
    JsonToBson("{a:\"new\",b:2}", doc);
    // Existing members stay put, and "a" is replaced in its own position instead of moving to the
    // end. New member "b" is appended after them.
    EXPECT_EQ(Describe(doc), QStringLiteral("{keep=Integer:1,a=String:new,b=SmallInt:2}"));
}

// Pairs an input with the exact message its EJsonDecodeException must carry.
struct TJsonError
{
    const char *Json;
    const char *Message;
};

TEST(JsonToBson, ErrorsCarryThePosition)
{
    // Each message gives the reason, then CRLF, then "(#N)" with the 1-based position of the
    // offending character, then nearby text with that character between >>> and <<<. For "{a:1
    // b:2}", 'b' is character 6. Longer texts are cut and begin with "...". An unclosed input
    // reports how many objects or arrays are still open: "{a:[1,{b:2" leaves 3. A single-quoted
    // value is refused even though single-quoted keys are accepted.
    const TJsonError cases[] = {
        {"[1]", "JSON doesn't define an object, \"{\" expected.\r\n(#1)\" >>> [ <<< 1]\""},
        {"", "JSON doesn't define an object, \"{\" expected.\r\n(#1)\" >>>  <<< \""},
        {"{a:1 b:2}", "JSON element not delimited by comma\r\n(#6)\"{a:1  >>> b <<< :2}\""},
        {"{a 1}", "JSON key, value not separated by colon\r\n(#4)\"{a  >>> 1 <<< }\""},
        {"{\"abcdefghij\": 1 2}", "JSON element not delimited by comma\r\n(#18)\"...hij\": 1  >>> 2 <<< }\""},
        {"{a:\"\\x\"}", "JSON Unknown escape sequence\r\n(#6)\"{a:\"\\ >>> x <<< \"}\""},
        {"{a:\"\\u12G4\"}", "JSON Invalid espace sequence\r\n(#9)\"...{a:\"\\u12 >>> G <<< 4\"}\""},
        {"{a:tru}", "JSON true misspelled\r\n(#4)\"{a: >>> t <<< ru}\""},
        {"{a:fals}", "JSON false misspelled\r\n(#4)\"{a: >>> f <<< als}\""},
        {"{a:nul}", "JSON null misspelled\r\n(#4)\"{a: >>> n <<< ul}\""},
        {"{a:ISODat(\"x\")}", "JSON ISODate misspelled\r\n(#4)\"{a: >>> I <<< SODat(\"x\""},
        {"{a:ISODate(\"2020-01-01\"}", "JSON ISODate misspelled\r\n(#23)\"...20-01-01 >>> \" <<< }\""},
        {"{a:new Dat(1,2,3)}", "JSON Date misspelled\r\n(#4)\"{a: >>> n <<< ew Dat(1\""},
        {"{a:ObjectId(\"x\")}", "JSON Unrecognized value type\r\n(#4)\"{a: >>> O <<< bjectId(\""},
        {"{a:'x'}", "JSON Unrecognized value type\r\n(#4)\"{a: >>> ' <<< x'}\""},
        {"{a:[1,]}", "JSON Unrecognized value type\r\n(#7)\"{a:[1, >>> ] <<< }\""},
        {"{a:1} x", "JSON with unexpected data past end #7"},
        {"{a:[1,{b:2", "JSON with 3 objects or arrays not closed"},
        {"{a:\"open", "JSON with 1 objects or arrays not closed"},
    };
    for (const TJsonError &c : cases) {
        try {
            JsonToBson(QString::fromUtf8(c.Json));
            // ADD_FAILURE rather than FAIL, so the remaining cases still run after one is wrongly
            // accepted.
            ADD_FAILURE() << "accepted " << c.Json;
        } catch (const EJsonDecodeException &e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.Message)) << c.Json;
        }
    }
    // These three are well formed as JSON syntax, but their number or date cannot be converted, so
    // they raise EConvertError instead of a decode error.
    EXPECT_THROW(JsonToBson("{a:1.2.3}"), EConvertError);
    EXPECT_THROW(JsonToBson("{a:ISODate(\"20x0-01-01\")}"), EConvertError);
    EXPECT_THROW(JsonToBson("{a:new Date(2020, 13, 1)}"), EConvertError);
}

// A date that does not exist used to report "Invalid argument to date
// encode" and nothing else; the message names the member, the text as
// written and where it stands (the date converter's own reason between),
// and a query names itself.
TEST(JsonToBson, ADateThatDoesNotExistNamesTheMemberAndTheText)
{
    const struct
    {
        // The message is checked at its head and tail only, because the date converter's own
        // reason stands between them.
        const char *Json;
        const char *Head;
        const char *Tail;
    } cases[] = {
        {"{d: ISODate(\"9999-99-99\")}", "JSON ISODate(\"9999-99-99\") of \"d\" is not a valid date: ",
         "\r\n(#5)\"{d:  >>> I <<< SODate(\"\""},
        {"{a: 1, d: ISODate(\"99999-99-99\")}", "JSON ISODate(\"99999-99-99\") of \"d\" is not a valid date: ",
         "\r\n(#11)\"...: 1, d:  >>> I <<< SODate(\"\""},
        {"{w: new Date(2020, 13, 1)}", "JSON new Date(2020, 13, 1) of \"w\" is not a valid date: ",
         "\r\n(#5)\"{w:  >>> n <<< ew Date(\""},
        {"{list: [1, ISODate(\"2021-02-30T00:00:00Z\")]}",
         "JSON ISODate(\"2021-02-30T00:00:00Z\") of an element of \"list\" is not a valid date: ",
         "\r\n(#12)\"...st: [1,  >>> I <<< SODate(\"\""},
    };
    for (const auto &c : cases) {
        try {
            JsonToBson(QString::fromUtf8(c.Json));
            ADD_FAILURE() << "accepted " << c.Json;
        } catch (const EConvertError &e) {
            const QString message = e.Message();
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Head))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.Tail))) << message.toStdString();
            // This phrase is the only part of the converter's reason the test relies on.
            EXPECT_TRUE(message.contains("is not a valid date and time")) << message.toStdString();
        }
    }
    // The wire is never opened, so the error is expected while the query text is parsed.
    TMongoWire wire(QStringLiteral("db"));
    TMongoWireQuery cursor(wire);
    const QString query = QStringLiteral("db.people.find({born: {$lt: ISODate(\"2020-13-01\")}})");
    try {
        ParseFindQuery(cursor, query);
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError &e) {
        // Inside the filter, the date's nearest key is "$lt", so that is the member named rather
        // than "born".
        EXPECT_TRUE(e.Message().startsWith("JSON ISODate(\"2020-13-01\") of \"$lt\" is not a valid date: "))
            << e.Message().toStdString();
        // A query error gets CRLF, "Query: " and the whole query text appended after the position.
        EXPECT_TRUE(e.Message().endsWith("\r\nQuery: " + query)) << e.Message().toStdString();
    }
}

TEST(JsonToBson, DeepNestingIsRefused)
{
    // Ten thousand nested arrays inside one member; the test checks only that a decode error is
    // raised, not where the depth limit lies.
    const QString deep = QStringLiteral("{a:") + QString(10000, QLatin1Char('[')) + QString(10000, QLatin1Char(']')) +
                         QLatin1Char('}');
    EXPECT_THROW(JsonToBson(deep), EJsonDecodeException);
}

// ---- BSON to JSON ----

TEST(BsonToJson, WritesCompactJson)
{
    // Values follow their keys, and "[" ... "]" opens and closes a subdocument, which is how "sub"
    // becomes {"k":"v"}. The MongoDate::Encode parts run from year to milliseconds, so 89 shows as
    // ".089".
    const IBSONDocumentPtr doc = BuildBSONDocument({
        "i", 1, "l", TVariant(int64_t(-9007199254740993)), "d", 1.5, "third", 1.0 / 3.0, "big", 1e20,
        "b", true, "n", TVariant::MakeNull(), "date", TVariant::MakeDate(MongoDate::Encode({2021, 3, 4, 5, 6, 7, 89})),
        "s", "a/b", "q", "x\"y\\z", "c", QString::fromUtf8("\x01\t\n\r\b\f\x1f é€"),
        "sub", "[", "k", "v", "]",
        "arr", MakeVarArray(VarKind::Variant, {TVariant(1), TVariant(BuildBSONDocument({"x", 2}))}),
        "bytes", MakeByteArray(QByteArray("\x01\xff", 2)),
        "none", TVariant(IBSONDocumentPtr()),
    });
    EXPECT_EQ(BsonToJson(doc).toStdString(),
              std::string("{\"i\":1,\"l\":-9007199254740993,\"d\":1.5,\"third\":0.3333333333333333,\"big\":100000000000000000000,"
                          "\"b\":true,\"n\":null,\"date\":\"2021-03-04T05:06:07.089\",\"s\":\"a\\/b\","
                          "\"q\":\"x\\\"y\\\\z\",\"c\":\"\\u0001\\t\\n\\r\\b\\f\\u001F é€\",\"sub\":{\"k\":\"v\"},"
                          "\"arr\":[1,{\"x\":2}],\"bytes\":[1,255],\"none\":null}"));
}

TEST(BsonToJson, ErrorsNameThePath)
{
    // Pairs a document with the exact EJsonEncodeException message, whose path lists the quoted
    // keys down to the bad value and then "#" and the array index.
    const struct
    {
        IBSONDocumentPtr Doc;
        const char *Message;
    } cases[] = {
        {BuildBSONDocument({"a", TVariant()}), "Unsupported variant type 0000 \"a\""},
        {BuildBSONDocument({"a", "[", "b", MakeVarArray(VarKind::Variant, {TVariant(1), TVariant::MakeUInt64(1)}), "]"}),
         "Unsupported variant type 0015 \"a\" \"b\" #1"},
        {BuildBSONDocument({"p", BuildBSONDocument({"x", 1})->ToPairArray()}),
         "VarArray: multi-dimensional arrays not supported \"p\""},
        {BuildBSONDocument({"r", TVariant::MakeOfKind(VarKind::ByRef | VarKind::Integer)}),
         "VarByRef: not implemented \"r\""},
    };
    for (const auto &c : cases) {
        try {
            BsonToJson(c.Doc);
            ADD_FAILURE() << c.Message;
        } catch (const EJsonEncodeException &e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.Message));
        }
    }
}

TEST(BsonToJson, RoundTripThroughBson)
{
    // Realistic documents as BsonToJson writes them; read, written to BSON,
    // read back and written as JSON again, they must come out the same.
    const char *documents[] = {
        "{\"_id\":\"ObjectID(\\\"5f1e2d3c4b5a69788796a5b4\\\")\",\"orderNo\":100234,\"customer\":{\"name\":\"Jürgen "
        "Groß\",\"email\":\"j.gross@example.com\",\"tags\":[\"vip\",\"b2b\"]},\"lines\":[{\"sku\":\"A-1\",\"qty\":2,"
        "\"price\":19.99},{\"sku\":\"B\\/7\",\"qty\":1,\"price\":1234.5}],\"total\":1274.48,\"paid\":false,"
        "\"note\":null,\"weightKg\":0.000125,\"bigCounter\":9007199254740993}",
        "{\"matrix\":[[1,2],[3,4]],\"mixed\":[1,\"two\",3.5,true,null,{\"deep\":{\"er\":[]}}],\"empty\":{},"
        "\"uuid\":\"{33221100-5544-7766-8899-AABBCCDDEEFF}\",\"text\":\"line1\\nline2\\t\\\"quoted\\\"\"}",
    };
    for (const char *json : documents) {
        // The JSON is read, encoded to bytes and decoded again, so both directions of the BSON
        // encoding are exercised before the JSON is written out.
        const IBSONDocumentPtr doc = DecodeAll(Encode(JsonToBson(QString::fromUtf8(json))));
        const QString back = BsonToJson(doc);
        // The null member is left out by BSON; everything else survives.
        EXPECT_EQ(back.toStdString(), QString::fromUtf8(json).remove(QStringLiteral(",\"note\":null")).toStdString());
    }
}

TEST(DocumentArrayToJson, JoinsDocuments)
{
    // The array's own kind does not matter, since both Unknown and Variant arrays are joined.
    const TVariant docs =
        MakeVarArray(VarKind::Unknown, {TVariant(BuildBSONDocument({"a", 1})), TVariant(BuildBSONDocument({}))});
    EXPECT_EQ(DocumentArrayToJson(docs), QStringLiteral("[{\"a\":1},{}]"));
    // An empty array gives "[]".
    EXPECT_EQ(DocumentArrayToJson(MakeVarArray(VarKind::Variant, {})), QStringLiteral("[]"));
}

// ---- the shell layer ----

TEST(PrettyJson, IndentsKeepingOrderAndExactIntegers)
{
    // Two-space indentation, with member order kept as written. 9007199254740993 stays exact,
    // non-ASCII text is not escaped, and an empty object is written as {}.
    EXPECT_EQ(PrettyJson(QString::fromUtf8("{\"z\":1,\"a\":[1,2],\"big\":9007199254740993,\"t\":\"é\",\"o\":{}}")),
              QString::fromUtf8("{\n  \"z\": 1,\n  \"a\": [\n    1,\n    2\n  ],\n  \"big\": 9007199254740993,\n"
                                "  \"t\": \"é\",\n  \"o\": {}\n}"));
    // PrettyJson wants strict JSON, so a bare key that JsonToBson accepts is refused here.
    EXPECT_THROW(PrettyJson("{a:1}"), EJsonDecodeException);
}

TEST(JsonMemberOrder, DescendingHashThenName)
{
    // Hashes computed independently (Python).
    EXPECT_EQ(JsonMemberHash(u"_id"), 3980236335u);
    EXPECT_EQ(JsonMemberHash(u"name"), 740884773u);
    EXPECT_EQ(JsonMemberHash(u"Zürich"), 2470308098u);
    // The empty name hashes to 0.
    EXPECT_EQ(JsonMemberHash(u""), 0u);
    // Names are sorted by descending hash, and the test's name says ties fall back to the name.
    EXPECT_EQ(SortByJsonMemberHash({"_id", "name", "a", "b", "age", "city", "zip", "x1", "x2"}),
              QStringList({"zip", "age", "_id", "b", "a", "x2", "x1", "name", "city"}));
}

TEST(ShellDates, IsoAndNewDateTexts)
{
    const struct
    {
        const char *Text;
        MongoDate::TParts Expected;
    } iso[] = {
        {"ISODate(\"2020-01-02T03:04:05.678Z\")", {2020, 1, 2, 3, 4, 5, 678}},
        {"ISODate(\"1969-12-31T23:59:59.999Z\")", {1969, 12, 31, 23, 59, 59, 999}},
        {"ISODate(\"2020-01-02T03:04Z\")", {2020, 1, 2, 3, 4, 0, 0}},
        {"ISODate(\"2020-01-02T03:04:05.1+05:00\")", {2020, 1, 2, 3, 4, 5, 100}},
    };
    // ParseIsoDateText takes the whole ISODate("...") call. Seconds may be left out, a fraction
    // ".1" means 100 ms, and an offset such as +05:00 leaves the parts unshifted.
    for (const auto &c : iso)
        EXPECT_EQ(ParseIsoDateText(c.Text), MongoDate::Encode(c.Expected)) << c.Text;
    // ParseNewDateText takes only the argument list, and spaces around the numbers and commas are
    // allowed.
    EXPECT_EQ(ParseNewDateText(" 2020 , 12 ,31 "), MongoDate::Encode({2020, 12, 31}));
    // Two numbers are refused, while three are enough.
    EXPECT_THROW(ParseNewDateText("2020, 1"), EConvertError);
    EXPECT_THROW(ParseIsoDateText("ISODate(\"2020-xx-02\")"), EConvertError);
}

class MongoShell : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A server is started for the suite only when SharedServerPort() returns 0.
        if (!SharedServerPort())
            FServer = new TTestServer({});
    }
    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
    }
    void SetUp() override
    {
        // A shared port wins over the suite's own server, and the test is skipped when neither
        // exists.
        const uint16_t port = SharedServerPort() ? SharedServerPort() : FServer ? FServer->Port() : 0;
        if (!port)
            GTEST_SKIP() << "MongoDB test server unavailable";
        // Each test gets a fresh connection and reloads the same four people, so no test depends
        // on what another left behind.
        FWire = std::make_unique<TMongoWire>(QStringLiteral("shelltest"));
        FWire->Open(QStringLiteral("127.0.0.1"), port);
        FWire->Get("$cmd", BuildBSONDocument({"drop", "people"})); // reply not checked: may not exist yet
        FWire->RunCommand(JsonToBson(
            "{insert:\"people\",documents:[{_id:1,name:\"Ann\",age:31},{_id:2,name:\"Bob\",age:45},"
            "{_id:3,name:\"Cy\",age:27},{_id:4,name:\"Di\",age:52}]}"));
    }

    // Owned by the suite, created in SetUpTestSuite and deleted in TearDownTestSuite; it stays
    // null when a shared server is used.
    static TTestServer *FServer;
    std::unique_ptr<TMongoWire> FWire;
};
TTestServer *MongoShell::FServer = nullptr;

TEST_F(MongoShell, FindWithFilterProjectionAndLimit)
{
    QStringList list;
    // ExecuteShellQuery returns the number of documents and fills the list with each document as
    // indented JSON. A maximum count of 0 leaves the limit to the query, and the projection keeps
    // only "name".
    const int n = ExecuteShellQuery(*FWire, "db.people.find({age: {$gt: 30}}, {name: 1, _id: 0}).limit(2)", list, 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(list, QStringList({"{\n  \"name\": \"Ann\"\n}", "{\n  \"name\": \"Bob\"\n}"}));
}

TEST_F(MongoShell, MaximumCountWinsOverLimit)
{
    QStringList list;
    // A nonzero maximum count overrides limit(1), giving 3 documents.
    EXPECT_EQ(ExecuteShellQuery(*FWire, "db.people.find().limit(1)", list, 3), 3);
    EXPECT_EQ(ExecuteShellQuery(*FWire, "db.people.find({})", list, 0), 4);
    // A limit that is not a number raises EConvertError.
    EXPECT_THROW(ExecuteShellQuery(*FWire, "db.people.find().limit(x)", list, 0), EConvertError);
}

TEST_F(MongoShell, FindTextWithoutDbPrefixAndChainedCalls)
{
    TMongoWireQuery cursor(*FWire);
    // The "db." prefix is optional, and spaces inside the call are allowed.
    ParseFindQuery(cursor, "  people.find( {name:\"Cy\"} ).sort({age:1})");
    const IBSONDocumentPtr doc = CreateBSONDocument();
    ASSERT_TRUE(cursor.Next(doc));
    // The values come back decoded from the server's bytes, so 27 shows as Integer where
    // JsonToBson would give SmallInt.
    EXPECT_EQ(Describe(doc), QStringLiteral("{_id=Integer:3,name=String:Cy,age=Integer:27}"));
    // Next returns false once the single match has been read.
    EXPECT_FALSE(cursor.Next(doc));
}

// Chained sort, skip and limit reach the server over both protocols: the
// legacy query's $orderby and skip, and the find command's fields.
TEST(MongoShellChained, SortSkipAndLimitShapeTheResult)
{
    for (const char *version : {"3.0", "6.0"}) {
        SCOPED_TRACE(version);
        TTestServer server({"--version", version});
        TMongoWire wire(QStringLiteral("shelltest"));
        wire.Open(QStringLiteral("127.0.0.1"), server.Port());
        // The 3.0 server is asked over the legacy query and the 6.0 server with OP_MSG, so both
        // protocols are covered.
        wire.SetUseOpMsg(QString(version) != "3.0");
        wire.RunCommand(JsonToBson("{insert:\"people\",documents:[{_id:1,name:\"Ann\",age:31},{_id:2,name:\"Bob\","
                                   "age:45},{_id:3,name:\"Cy\",age:27},{_id:4,name:\"Di\",age:52}]}"));
        const auto names = [&](const QString &query) {
            TMongoWireQuery cursor(wire);
            cursor.SetNumberToReturn(2); // small batches: the limit must hold across them
            ParseFindQuery(cursor, query);
            QStringList found;
            const IBSONDocumentPtr doc = CreateBSONDocument();
            while (cursor.Next(doc))
                found << doc->Get_Item("name").ToString();
            return found.join(',');
        };
        // By descending age the order is Di 52, Bob 45, Ann 31, Cy 27. Skipping one and keeping
        // two leaves Bob,Ann.
        EXPECT_EQ(names("db.people.find({}, {name: 1}).sort({age: -1}).skip(1).limit(2)"), "Bob,Ann");
        // limit(3) is written before sort but still applies after it: by descending name the order
        // is Di, Cy, Bob, Ann, which limit(3) cuts to Di,Cy,Bob. CRLF and spaces between the
        // chained calls are accepted.
        EXPECT_EQ(names("db.people.find()\r\n  .limit(3)\r\n  .sort({ \"name\": -1 })"), "Di,Cy,Bob");
        // Ages below 50 match Ann, Bob and Cy, and skip(2) leaves only Cy.
        EXPECT_EQ(names("db.people.find({age: {$lt: 50}}).skip(2)"), "Cy");
        // pretty() is accepted and does not change which documents are found.
        EXPECT_EQ(names("db.people.find().pretty()"), "Ann,Bob,Cy,Di");
        EXPECT_THROW(names("db.people.find().skip(two)"), EConvertError);
    }
}

TEST_F(MongoShell, OtherTextGoesToEval)
{
    QStringList list;
    // Text that is not a find call is evaluated: no documents are counted, and the result's text
    // goes into the list.
    EXPECT_EQ(ExecuteShellQuery(*FWire, "1 + 2", list, 0), 0);
    EXPECT_EQ(list, QStringList({"3"}));
    EXPECT_EQ(EvalScript(*FWire, "function() { return 6 * 7; }"), QStringLiteral("42"));
}

TEST(MongoShellModern, EvalOnAServerWithoutItGivesAClearMessage)
{
    TTestServer server({"--version", "4.4"});
    TMongoWire wire(QStringLiteral("test"));
    wire.Open(QStringLiteral("127.0.0.1"), server.Port());
    try {
        // A 4.4 server is expected to refuse eval, and the message must explain why instead of
        // passing on the server's bare error.
        EvalScript(wire, "1 + 2");
        FAIL() << "eval ran on a 4.4 server";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("This MongoDB server does not run scripts: eval was removed in MongoDB 4.2."))
            << e.Message().toStdString();
    }
}

} // namespace
