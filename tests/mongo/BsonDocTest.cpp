/*
 * Tests the BSON document reader and writer from both ends: byte strings produced by pymongo must
 * decode to the expected variant descriptions and, where lossless, encode back to the same bytes,
 * and malformed byte strings must raise one exact exception type and message. A second group loads
 * one document object several times, with ClearValues between loads, to pin down what a reused
 * document keeps: its embedded objects, each load's own member order, and null reads for keys the
 * current load lacks. The last groups map each variant kind to its written element, check which
 * values the writer refuses, and cover the key/value token lists of BuildBSONDocument.
 */
#include "MongoTestUtil.h"
#include "mongo/UMemoryStream.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace MongoTestUtil;

namespace {

// ---- documents encoded by pymongo's bson (3.11) ----
//
// Generated with bson.encode(...) of the Python values named in each row.
struct TEncodedCase
{
    const char *Name;
    const char *Hex;
    // The Describe text: key=Kind:value members in braces, nested documents as inner braces,
    // arrays as Array<…>[…].
    const char *Expected;
    bool Lossless; // re-encoding gives the same bytes
};

// Each Hex starts with the document's little-endian length, e.g. 35000000 is 0x35 = 53 bytes for
// the scalars row, followed by elements of type byte, NUL-terminated key and value.
const TEncodedCase PymongoCases[] = {
    {"scalars {d:1.5,s:'abc',i:42,l:Int64(2**40),b:True,f:False}",
     "35000000016400000000000000f83f02730004000000616263001069002a000000126c000000000000010000086200010866000000",
     "{d=Double:1.5,s=String:abc,i=Integer:42,l=Int64:1099511627776,b=Boolean:true,f=Boolean:false}", true},
    {"int64 and int32 extremes",
     "37000000126d696e000000000000000080126d617800ffffffffffffff7f106933326d696e0000000080106933326d617800ffffff7f00",
     "{min=Int64:-9223372036854775808,max=Int64:9223372036854775807,i32min=Integer:-2147483648,"
     "i32max=Integer:2147483647}",
     true},
    {"doubles at full precision {pi, 5e-324, max double, 1/3}",
     "3b00000001706900182d4454fb2109400174696e790001000000000000000162696700ffffffffffffef7f01746869726400555555555555d5"
     "3f00",
     "{pi=Double:3.1415926535897931,tiny=Double:4.9406564584124654e-324,big=Double:1.7976931348623157e+308,"
     "third=Double:0.33333333333333331}",
     true},
    {"ObjectId", "16000000075f6964005f1e2d3c4b5a69788796a5b400", "{_id=String:ObjectID(\"5f1e2d3c4b5a69788796a5b4\")}",
     true},
    {"dates: epoch, 1901-12-13 20:45:52.123, 2100-06-07 08:09:10.011",
     "3b0000000965706f6368000000000000000000096265666f726531393730007b0000000cfeffff09616674657232303338007b1c0a57be03"
     "000000",
     "{epoch=Date:1970-01-01T00:00:00.000,before1970=Date:1901-12-13T20:45:52.123,"
     "after2038=Date:2100-06-07T08:09:10.011}",
     true},
    {"date before 1899-12-30", "100000000964006550069c1ffbffff00", "{d=Date:1800-02-03T04:05:06.789}", true},
    {"nested documents {a:{b:{c:1}},e:{}}", "24000000036100140000000362000c000000106300010000000000036500050000000000",
     "{a={b={c=Integer:1}},e={}}", true},
    {"array of documents", "2f0000000461727200250000000330000c00000010780001000000000331000e000000027900020000007a00000000",
     "{arr=Array<8205>[{x=Integer:1},{y=String:z}]}", true},
    {"mixed array [1,'two',3.0,None,True]",
     "31000000046d0029000000103000010000000231000400000074776f0001320000000000000008400a3300083400010000",
     "{m=Array<8204>[Integer:1,String:two,Double:3,Null,Boolean:true]}", true},
    {"int32 array", "22000000046e001a0000001030000100000010310002000000103200030000000000",
     "{n=Array<8195>[Integer:1,Integer:2,Integer:3]}", true},
    {"empty array", "0d000000046500050000000000", "{e=Array<8204>[]}", true},
    {"array of arrays",
     "35000000046161002c000000043000130000001030000100000010310002000000000431000e000000023000020000007800000000",
     "{aa=Array<8204>[Array<8195>[Integer:1,Integer:2],Array<8200>[String:x]]}", true},
    // Subtype 4 holds the UUID's bytes in the order written (big-endian).
    {"UUID subtype 4", "1d000000057500100000000400112233445566778899aabbccddeeff00",
     "{u=String:{00112233-4455-6677-8899-AABBCCDDEEFF}}", true},
    // The legacy subtype 3 holds a platform GUID record; it is written back
    // as subtype 4.
    {"UUID subtype 3", "1d000000057500100000000300112233445566778899aabbccddeeff00",
     "{u=String:{33221100-5544-7766-8899-AABBCCDDEEFF}}", false},
    {"binary subtype 0", "130000000562696e0004000000000001feff00", "{bin=Bytes:0001feff}", true},
    {"non-ASCII keys and strings",
     "4b000000025363686cc3bc7373656c00170000004772c3bcc39f6520e697a5e69cace8aa9e20f09f98800002d0bad0bbd18ed1870011000000"
     "d0b7d0bdd0b0d187d0b5d0bdd0b8d0b50000",
     "{Schlüssel=String:Grüße 日本語 😀,ключ=String:значение}", true},
    {"JavaScript code and regular expression",
     "310000000d6a73001600000066756e6374696f6e28297b72657475726e20313b7d000b7265005e612e2a622400696d0000",
     "{js=String:\uFFF1bsonJavaScriptCode\uFFF2function(){return 1;},re=String:\uFFF1bsonRegEx\uFFF2/^a.*b$/im}", true},
    // A Null member is kept on reading and left out on writing.
    {"null member", "0f0000000a6e00106b000100000000", "{n=Null,k=Integer:1}", false},
};

// Holds no state: each row of PymongoCases becomes one test instance through the instantiation
// below.
class PymongoDocuments : public testing::TestWithParam<TEncodedCase>
{
};

TEST_P(PymongoDocuments, DecodeToExpectedVariantsAndReencode)
{
    const TEncodedCase &c = GetParam();
    const QByteArray bytes = FromHex(c.Hex);
    const IBSONDocumentPtr doc = DecodeAll(bytes);
    EXPECT_EQ(Describe(doc).toStdString(), std::string(c.Expected));
    // Rows marked not lossless still have their decoding checked; only the byte comparison is
    // skipped, since a subtype 3 UUID comes back as subtype 4 and a Null member is dropped on
    // writing.
    if (c.Lossless) {
        EXPECT_EQ(Encode(doc).toHex().toStdString(), std::string(c.Hex));
    }
}

// gtest names the instances by their index in PymongoCases, so a failure is found by counting
// rows.
INSTANTIATE_TEST_SUITE_P(Bson, PymongoDocuments, testing::ValuesIn(PymongoCases));

// ---- malformed input ----

enum class TErrorKind { Bson, InvalidOperation };

// One malformed input with the exception class it must raise (Kind) and that exception's exact
// message.
struct TMalformedCase
{
    const char *Name;
    const char *Hex;
    TErrorKind Kind;
    const char *Message;
};

// Lengths are read little-endian: ffffff7f is 2147483647 and ffffffff is -1, and 04000000 is
// refused because the smallest document, a length and a terminator, is 5 bytes. Offsets in
// messages are eight hex digits; in "bad array key" offset 0000000B is 11, the type byte of the
// first array element, whose key is "1" where "0" must come.
const TMalformedCase MalformedCases[] = {
    {"truncated document", "0c000000106100", TErrorKind::Bson, "Unexpected end of stream"},
    {"length field only", "0c000000", TErrorKind::Bson, "Unexpected end of stream"},
    {"three bytes", "0c0000", TErrorKind::Bson, "Unexpected end of stream"},
    {"length too large", "ffffff7f00", TErrorKind::Bson, "Invalid BSON document length 2147483647"},
    {"negative length", "ffffffff00", TErrorKind::Bson, "Invalid BSON document length -1"},
    {"length below minimum", "0400000000", TErrorKind::Bson, "Invalid BSON document length 4"},
    {"terminator replaced by a type byte", "0c0000001061000100000001", TErrorKind::Bson, "Unexpected end of stream"},
    {"terminator missing", "0b00000010610001000000", TErrorKind::Bson, "More BSON data than declared"},
    {"declared longer than content", "0d000000106100010000000000", TErrorKind::Bson, "Less BSON data than declared"},
    {"key runs past the declared end", "0800000010616161616161", TErrorKind::Bson, "More BSON data than declared"},
    {"unknown type 14", "0800000014610000", TErrorKind::Bson, "Unknown BSON element type 14 at offset 00000004"},
    {"unknown type 80", "0800000080610000", TErrorKind::Bson, "Unknown BSON element type 80 at offset 00000004"},
    {"decimal cut short", "10000000136400" "0000000000000000" "00", TErrorKind::Bson, "Unexpected end of stream"},
    {"bad array key", "160000000461000e00000002310002000000780000", TErrorKind::Bson,
     "Unexpected BSON array index key: \"1\"<>\"0\" at offset 0000000B"},
    {"array declared too long", "140000000461000d000000103000010000000000", TErrorKind::Bson,
     "Less BSON array data than declared at offset 00000004"},
    {"array declared too short", "140000000461000b000000103000010000000000", TErrorKind::Bson,
     "More BSON array data than declared at offset 00000004"},
    {"string without its NUL", "0f000000027300030000006162", TErrorKind::Bson, "Unexpected end of stream"},
    {"string NUL replaced", "0f0000000273000300000061626300", TErrorKind::Bson,
     "BSON string incorrectly terminated at offset 00000004"},
    {"string length -1", "0f000000027300ffffffff61620000", TErrorKind::Bson,
     "BSON string incorrectly terminated at offset 00000004"},
    {"string length 0", "0d0000000273000000000000", TErrorKind::Bson,
     "BSON string incorrectly terminated at offset 00000004"},
    {"string length huge", "0f0000000273000000007f61620000", TErrorKind::Bson, "Unexpected end of stream"},
    {"invalid UTF-8", "0e00000002730002000000ff0000", TErrorKind::Bson, "Invalid UTF-8 string at offset 00000004"},
    {"UUID of 15 bytes", "1c0000000575000f00000004" "000000000000000000000000000000" "00", TErrorKind::Bson,
     "Unexpected UUID length (15) at offset 00000004"},
    {"binary negative length", "0e000000057500ffffffff00ab00", TErrorKind::Bson,
     "Invalid BSON binary length at offset 00000004"},
    {"old binary with a wrong inner length", "120000000578000500000002020000006100", TErrorKind::Bson,
     "Invalid BSON binary length at offset 00000004"},
    // The total says 18 bytes, the code and its scope fill 15.
    {"code with scope of a wrong length", "1a0000000f6100120000000200000061000500000000000000", TErrorKind::Bson,
     "Invalid BSON code with scope length at offset 00000004"},
    {"code with scope shorter than its parts", "170000000f61000b000000020000006100050000000000", TErrorKind::Bson,
     "Invalid BSON code with scope length at offset 00000004"},
    {"DBPointer with an ObjectId cut short", "180000000c61000200000062000102030405060708090a00", TErrorKind::Bson,
     "Unexpected end of stream"},
    {"embedded document too long", "1000000003640009000000106100", TErrorKind::Bson, "Unexpected end of stream"},
};

class MalformedBson : public testing::TestWithParam<TMalformedCase>
{
};

TEST_P(MalformedBson, RaisesTheExactError)
{
    const TMalformedCase &c = GetParam();
    const QByteArray bytes = FromHex(c.Hex);
    // The bytes are loaded straight from a stream; reaching FAIL means the load raised nothing.
    try {
        TMemoryStream stream;
        stream.Assign(bytes);
        CreateBSONDocument()->Load(stream);
        FAIL() << "no error for " << c.Name;
    } catch (const EBSONException &e) {
        EXPECT_EQ(c.Kind, TErrorKind::Bson);
        EXPECT_EQ(e.Message().toStdString(), std::string(c.Message));
    } catch (const EInvalidOperation &e) {
        EXPECT_EQ(c.Kind, TErrorKind::InvalidOperation);
        EXPECT_EQ(e.Message().toStdString(), std::string(c.Message));
    }
}

INSTANTIATE_TEST_SUITE_P(Bson, MalformedBson, testing::ValuesIn(MalformedCases));

// Wraps the 5-byte empty document depth times in {"a": …}; each wrapping adds 8 bytes (length 4,
// type 1, key "a" and its NUL 2, terminator 1), so depth n gives 5 + 8n bytes, e.g. 13 for depth
// 1.
QByteArray NestedDocuments(int depth)
{
    // {"a": {"a": ... {} ...}} built from the inside out.
    QByteArray doc = FromHex("0500000000");
    for (int i = 0; i < depth; ++i) {
        QByteArray outer(4, '\0');
        outer += '\x03';
        outer += "a";
        outer += '\0';
        outer += doc;
        // Terminator of the outer document, which follows the inner document's own terminator.
        outer += '\0';
        const int32_t len = int32_t(outer.size());
        std::memcpy(outer.data(), &len, 4);
        doc = outer;
    }
    return doc;
}

TEST(BsonLimits, NestingDepthIsBounded)
{
    // The limit itself must still decode; only one level beyond it must raise, so a change to the
    // limit or to how levels are counted shows up here.
    EXPECT_NO_THROW(DecodeAll(NestedDocuments(MaxBSONNestingDepth)));
    try {
        DecodeAll(NestedDocuments(MaxBSONNestingDepth + 1));
        FAIL() << "accepted a document nested too deep";
    } catch (const EBSONException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BSON nesting too deep at offset 00000004"));
    }
}

// ---- behaviour of the document object ----

TEST(BsonDocument, KeyAbsentFromTheCurrentLoadReadsNull)
{
    TMemoryStream stream;
    // 1a000000 declares 26 bytes: 4 for the length, three int32 elements of 7 bytes each (type,
    // key, NUL, 4-byte value) and the terminator.
    stream.Assign(FromHex("1a000000106100010000001062000200000010630003000000" "00")); // {a:1,b:2,c:3}
    const IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Load(stream);
    EXPECT_EQ(doc->Get_Item("b").AsInt64(), 2);
    stream.Assign(FromHex("0c0000001061000700000000")); // {a:7}
    doc->ClearValues();
    doc->Load(stream);
    // After ClearValues and a load of {a:7}, b reads Null rather than the 2 of the earlier load,
    // and Describe on the next line lists only a.
    EXPECT_TRUE(doc->Get_Item("b").IsNull());
    EXPECT_EQ(doc->Get_Item("a").AsInt64(), 7);
    EXPECT_EQ(Describe(doc), QStringLiteral("{a=Integer:7}"));
}

TEST(BsonDocument, ReloadKeepsEmbeddedDocumentObjects)
{
    const IBSONDocumentPtr doc = CreateBSONDocument();
    TMemoryStream stream;
    stream.Assign(FromHex("24000000036100140000000362000c000000106300010000000000036500050000000000"));
    doc->Load(stream);
    IInterface *embedded = doc->Get_Item("a").AsInterface();
    doc->ClearValues();
    // ClearValues empties the embedded documents but keeps the objects.
    EXPECT_EQ(doc->Get_Item("a").AsInterface(), embedded);
    // The cleared embedded document keeps its nested keys with Empty values, not Null, until the
    // next load fills them in.
    EXPECT_EQ(Describe(AsBSONDocument(doc->Get_Item("a"))), QStringLiteral("{b={c=Empty}}"));
    stream.SetPosition(0);
    doc->Load(stream);
    // The reload fills the same embedded object, so a pointer taken from an earlier row still
    // names the current row's document.
    EXPECT_EQ(doc->Get_Item("a").AsInterface(), embedded);
    EXPECT_EQ(Describe(doc), QStringLiteral("{a={b={c=Integer:1}},e={}}"));
}

// Rows reuse one document; each row's members keep the row's own order, in
// the JSON text and when saved, whatever order an earlier row had.
TEST(BsonDocument, EveryLoadKeepsItsOwnMemberOrder)
{
    // "[" opens a document under the preceding key and "]" closes it; the second row reverses the
    // first's order and the third drops p and q and adds c and r.
    const QByteArray rows[] = {
        Encode(BuildBSONDocument({"p", 1, "x", "[", "a", 1, "b", 2, "]", "q", 2})),
        Encode(BuildBSONDocument({"q", 2, "x", "[", "b", 2, "a", 1, "]", "p", 1})),
        Encode(BuildBSONDocument({"x", "[", "c", 3, "a", 1, "]", "r", 3})),
    };
    const char *json[] = {
        R"({"p":1,"x":{"a":1,"b":2},"q":2})",
        R"({"q":2,"x":{"b":2,"a":1},"p":1})",
        R"({"x":{"c":3,"a":1},"r":3})",
    };
    const IBSONDocumentPtr doc = CreateBSONDocument();
    TMemoryStream stream;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(json[i]);
        stream.Assign(rows[i]);
        // Each row is loaded after ClearValues into the same object, and both the JSON text and
        // the saved bytes must follow this row's order, not the order an earlier row left behind.
        doc->ClearValues();
        doc->Load(stream);
        EXPECT_EQ(BsonToJson(doc).toStdString(), json[i]);
        EXPECT_EQ(Encode(doc).toHex().toStdString(), rows[i].toHex().toStdString());
    }
}

TEST(BsonDocument, DocumentsInsideArraysAreNewOnEveryLoad)
{
    const IBSONDocumentPtr doc = CreateBSONDocument();
    TMemoryStream stream;
    stream.Assign(FromHex("2f0000000461727200250000000330000c00000010780001000000000331000e000000027900020000007a00000000"));
    doc->Load(stream);
    const TVariant first = doc->Get_Item("arr");
    stream.SetPosition(0);
    doc->Load(stream);
    EXPECT_NE(first.AsArray().Items()[0].AsInterface(), doc->Get_Item("arr").AsArray().Items()[0].AsInterface());
}

TEST(BsonDocument, KeysKeepInsertionOrderAndAreFoundInAnyOrder)
{
    const IBSONDocumentPtr doc = CreateBSONDocument();
    QStringList keys;
    // Since 37 and 100 have no common factor, (i * 37) % 100 visits each of 0…99 once, e.g. k0,
    // k37, k74, k11, so all 100 keys are distinct and unsorted.
    for (int i = 0; i < 100; ++i)
        keys << QStringLiteral("k%1").arg((i * 37) % 100); // not sorted, more than one growth step
    for (int i = 0; i < keys.size(); ++i)
        doc->Set_Item(keys[i], TVariant(int32_t(i)));
    for (int i = keys.size() - 1; i >= 0; --i)
        EXPECT_EQ(doc->Get_Item(keys[i]).AsInt64(), i) << keys[i].toStdString();
    doc->Set_Item(keys[5], TVariant(QStringLiteral("again"))); // replacing keeps the place
    // The pair array reads flat here as key, value, key, value…, so 100 members give 200 items and
    // keys sit at even indexes.
    const TVariant pairArray = doc->ToPairArray();
    const auto &pairs = pairArray.AsArray().Items();
    ASSERT_EQ(pairs.size(), 200u);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(pairs[size_t(2 * i)].AsString(), keys[i]);
    // keys[5] was set sixth, so its value sits at index 2 * 5 + 1 = 11 and keeps that place after
    // the replacement.
    EXPECT_EQ(pairs[11].AsString(), QStringLiteral("again"));
    EXPECT_TRUE(doc->Get_Item("K5").IsNull()) << "keys are case-sensitive";
    // Set_Item marks the document dirty; BsonDocument.SaveClearsDirtyOnlyWhenAsked shows what
    // clears the flag.
    EXPECT_TRUE(doc->IsDirty());
}

TEST(BsonDocument, PairArrayHasTwoDimensions)
{
    const IBSONDocumentPtr doc = BuildBSONDocument({"a", 1, "b", "x"});
    const TVariant pairs = doc->ToPairArray();
    EXPECT_EQ(pairs.Kind(), VarKind::Array | VarKind::Variant);
    // With two members both dimensions count 2, so this case cannot tell which dimension runs over
    // members and which over key and value.
    ASSERT_EQ(pairs.AsArray().DimCount(), 2);
    EXPECT_EQ(pairs.AsArray().Bound(0).Count, 2);
    EXPECT_EQ(pairs.AsArray().Bound(1).Count, 2);
}

TEST(BsonDocument, NullMemberSavesAsEmptyDocument)
{
    const IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Set_Item("n", TVariant::MakeNull());
    // The Null member is left out, leaving only the length 5 and the terminator.
    EXPECT_EQ(Encode(doc).toHex(), QByteArray("0500000000"));
}

TEST(BsonDocument, EpochDateSavesAsZeroMilliseconds)
{
    const IBSONDocumentPtr doc = BuildBSONDocument({"d", TVariant::MakeDate(MongoDate::UnixEpochDays)});
    // 10000000 is 16 bytes: length 4, type 09, key "d" and its NUL, an int64 of zero milliseconds,
    // and the terminator.
    EXPECT_EQ(Encode(doc).toHex(), QByteArray("10000000096400000000000000000000"));
}

TEST(BsonDocument, SaveClearsDirtyOnlyWhenAsked)
{
    const IBSONDocumentPtr doc = BuildBSONDocument({"a", 1});
    TMemoryStream stream;
    // The second argument of Save decides whether the dirty flag is cleared; a load afterwards
    // leaves the document clean.
    doc->Save(stream, false);
    EXPECT_TRUE(doc->IsDirty());
    doc->Save(stream, true);
    EXPECT_FALSE(doc->IsDirty());
    stream.SetPosition(0);
    doc->Load(stream);
    EXPECT_FALSE(doc->IsDirty());
}

// ---- writing values of every kind ----

struct TSaveCase
{
    const char *Name;
    // The value stored under key "v" before the document is encoded.
    TVariant Value;
    const char *Hex; // the element after the document's length, up to the terminator
};

TEST(BsonSave, KindsMapToElements)
{
    // Expected bytes are what pymongo's bson writes for the same values.
    const TSaveCase cases[] = {
        {"SmallInt", TVariant::MakeSmallInt(-2), "107600feffffff"},
        {"Byte", TVariant::MakeByte(200), "107600c8000000"},
        {"LongWord", TVariant::MakeLongWord(7), "10760007000000"},
        {"Single", TVariant::MakeSingle(0.5f), "017600000000000000e03f"},
        {"Currency 1.5", TVariant::MakeCurrency(15000), "017600000000000000f83f"},
        {"Boolean", TVariant(true), "08760001"},
        {"Int64", TVariant(int64_t(-1)), "127600ffffffffffffffff"},
        {"GUID text", TVariant(QStringLiteral("{33221100-5544-7766-8899-AABBCCDDEEFF}")),
         "057600100000000433221100554477668899aabbccddeeff"},
        {"GUID-like text with a non-hex digit", TVariant(QStringLiteral("{33221100-5544-7766-8899-AABBCCDDEEFG}")),
         "027600270000007b33333232313130302d353534342d373736362d383839392d4141424243434444454546477d00"},
        {"ObjectId text in upper case", TVariant(QStringLiteral("ObjectID(\"5F1E2D3C4B5A69788796A5B4\")")),
         "0776005f1e2d3c4b5a69788796a5b4"},
        {"JavaScript text", TVariant(BSONJavaScriptPrefix + "x()"), "0d76000400000078282900"},
        {"regular expression text", TVariant(BSONRegExPrefix + "/a.c/i"), "0b7600612e63006900"},
        {"regular expression without options", TVariant(BSONRegExPrefix + "abc"), "0b76006162630000"},
        {"byte array", MakeByteArray(QByteArray("\x01\x02", 2)), "05760002000000000102"},
        {"embedded document", TVariant(BuildBSONDocument({"a", 1})), "0376000c0000001061000100000000"},
        {"empty interface reference", TVariant(IBSONDocumentPtr()), ""},
        {"array with an empty reference", MakeVarArray(VarKind::Variant, {TVariant(IBSONDocumentPtr())}),
         "047600080000000a300000"},
    };
    for (const TSaveCase &c : cases) {
        const IBSONDocumentPtr doc = CreateBSONDocument();
        doc->Set_Item("v", c.Value);
        const QByteArray bytes = Encode(doc);
        // mid(4, size - 5) drops the 4-byte length and the final terminator, e.g. Byte 200 encodes
        // to 12 bytes and keeps the 7 of its element.
        EXPECT_EQ(bytes.mid(4, bytes.size() - 5).toHex().toStdString(), std::string(c.Hex)) << c.Name;
    }
}

TEST(BsonSave, ObjectIdTextRoundTrips)
{
    const QByteArray hex = "16000000075f6964005f1e2d3c4b5a69788796a5b400";
    const IBSONDocumentPtr doc = DecodeAll(FromHex(hex));
    // ObjectId text reads back in lowercase hex; the upper-case form in
    // BsonSave.KindsMapToElements shows that the writer accepts either case.
    EXPECT_EQ(doc->Get_Item("_id").AsString(), QStringLiteral("ObjectID(\"5f1e2d3c4b5a69788796a5b4\")"));
    EXPECT_EQ(Encode(doc).toHex(), hex);
}

// A referenced object that is no document.
class TPlainObject final : public IInterface
{
public:
    void AddRef() noexcept override { ++FRefs; }
    void Release() noexcept override { --FRefs; }
    int FRefs = 1;
};

TEST(BsonSave, UnsupportedValuesRaise)
{
    // Messages give the variant kind as four hex digits and quote the key, "v" for the member or
    // "0" for the first array element, so the test checks both where and what failed.
    TPlainObject plain;
    struct TCase
    {
        TVariant Value;
        const char *Message;
    } cases[] = {
        {TVariant(), "Unsupported variant type 0000 \"v\""},
        {TVariant::MakeOfKind(VarKind::Error), "Unsupported variant type 000A \"v\""},
        {TVariant::MakeOfKind(VarKind::Decimal), "Unsupported variant type 000E \"v\""},
        {TVariant::MakeUInt64(1), "Unsupported variant type 0015 \"v\""},
        {TVariant::MakeOfKind(VarKind::Integer | VarKind::ByRef), "VarByRef: not implemented"},
        {TVariant(TIntfPtr<IInterface>(&plain)), "No supported interface found on object \"v\""},
        {BuildBSONDocument({"p", 1})->ToPairArray(), "VarArray: multi-dimensional arrays not supported"},
        {MakeVarArray(VarKind::Variant, {TVariant(), TVariant()}), "Unsupported variant type 0000 \"0\""},
    };
    for (const TCase &c : cases) {
        const IBSONDocumentPtr doc = CreateBSONDocument();
        doc->Set_Item("v", c.Value);
        try {
            Encode(doc);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.Message));
        }
    }
}

// ---- BuildBSONDocument ----

TEST(BsonBuilder, BuildsNestedDocuments)
{
    // Each "[" opens a document under the key just before it and each "]" closes one, so filter
    // holds a and b, and b holds c.
    const IBSONDocumentPtr doc = BuildBSONDocument({"find", "c", "filter", "[", "a", 1, "b", "[", "c", true, "]", "]", "limit", 5});
    EXPECT_EQ(Describe(doc), QStringLiteral("{find=String:c,filter={a=Integer:1,b={c=Boolean:true}},limit=Integer:5}"));
}

TEST(BsonBuilder, ReportsMisplacedItems)
{
    try {
        // The "[" at index 2 follows the value 1 rather than a key, so it has no key to nest
        // under.
        BuildBSONDocument({"a", 1, "[", "b"});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BSON builder: embedded document needs key at index 2"));
    }
    try {
        // An odd count of items leaves the last key "b" without a value.
        BuildBSONDocument({"a", 1, "b"});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BSON builder: last key is missing value"));
    }
}

} // namespace
