#include "mongo/UBsonRawJson.h"

#include <QJsonDocument>
#include <QtEndian>
#include <gtest/gtest.h>

// The JSON a document that cannot be converted leaves in the bad-row file,
// made from the bytes the server sent: never a failure.
namespace {

QByteArray Int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Int64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray String(const QByteArray &s) { return Int32(qint32(s.size() + 1)) + s + '\0'; }

QByteArray Element(char type, const QByteArray &key, const QByteArray &value)
{
    return QByteArray(1, type) + key + '\0' + value;
}

QByteArray Document(const QByteArray &elements) { return Int32(qint32(elements.size() + 5)) + elements + '\0'; }

// One element of every BSON type.
QByteArray EveryType()
{
    const QByteArray scope = Document(Element('\x10', "v", Int32(7)));
    return Element('\x01', "double", Int64(0x3FF8000000000000ull)) + Element('\x02', "string", String("é")) +
           Element('\x03', "document", Document(Element('\x08', "t", QByteArray(1, '\1')))) +
           Element('\x04', "array", Document(Element('\x10', "0", Int32(1)) + Element('\x10', "1", Int32(2)))) +
           Element('\x05', "binary", Int32(2) + '\x80' + "hi") + Element('\x06', "undefined", QByteArray()) +
           Element('\x07', "oid", QByteArray::fromHex("0102030405060708090a0b0c")) +
           Element('\x08', "bool", QByteArray(1, '\0')) + Element('\x09', "date", Int64(1614834367089ull)) +
           Element('\x0A', "null", QByteArray()) + Element('\x0B', "regex", QByteArray("a.b\0i\0", 6)) +
           Element('\x0C', "pointer", String("db.c") + QByteArray::fromHex("0102030405060708090a0b0c")) +
           Element('\x0D', "code", String("f()")) + Element('\x0E', "symbol", String("s")) +
           Element('\x0F', "scoped", Int32(qint32(4 + 8 + scope.size())) + String("f()") + scope) +
           Element('\x10', "int32", Int32(-7)) + Element('\x11', "timestamp", Int32(3) + Int32(1700000000)) +
           Element('\x12', "int64", Int64(12345678901ull)) +
           Element('\x13', "decimal", Int64(15) + Int64(0x303E000000000000ull)) +
           Element('\x7F', "max", QByteArray()) + Element('\xFF', "min", QByteArray());
}

} // namespace

// Every type as MongoDB's relaxed Extended JSON writes it, read from the
// bytes alone.
TEST(BsonRawJson, EveryTypeIsWrittenAsRelaxedExtendedJson)
{
    EXPECT_EQ(RawBsonToJson(Document(EveryType())),
              QStringLiteral(
                  R"({"double": 1.5, "string": "é", "document": {"t": true}, "array": [1, 2], )"
                  R"("binary": {"$binary": {"base64": "aGk=", "subType": "80"}}, "undefined": {"$undefined": true}, )"
                  R"("oid": {"$oid": "0102030405060708090a0b0c"}, "bool": false, )"
                  R"("date": {"$date": "2021-03-04T05:06:07.089Z"}, "null": null, )"
                  R"("regex": {"$regularExpression": {"pattern": "a.b", "options": "i"}}, )"
                  R"("pointer": {"$dbPointer": {"$ref": "db.c", "$id": {"$oid": "0102030405060708090a0b0c"}}}, )"
                  R"j("code": {"$code": "f()"}, "symbol": {"$symbol": "s"}, )j"
                  R"j("scoped": {"$code": "f()", "$scope": {"v": 7}}, "int32": -7, )j"
                  R"("timestamp": {"$timestamp": {"t": 1700000000, "i": 3}}, "int64": 12345678901, )"
                  R"("decimal": {"$numberDecimal": "1.5"}, "max": {"$maxKey": 1}, "min": {"$minKey": 1}})"));
}

// The forms a value takes at the edges: doubles that are whole or not
// finite, dates outside the years ISO texts are written for, text that
// needs escaping.
TEST(BsonRawJson, EdgeValues)
{
    const struct
    {
        QByteArray element;
        QString json;
    } cases[] = {
        {Element('\x01', "d", Int64(0x4000000000000000ull)), R"({"d": 2.0})"},
        {Element('\x01', "d", Int64(0x7FF0000000000000ull)), R"({"d": {"$numberDouble": "Infinity"}})"},
        {Element('\x01', "d", Int64(0x7FF8000000000000ull)), R"({"d": {"$numberDouble": "NaN"}})"},
        {Element('\x09', "t", Int64(quint64(-1))), R"({"t": {"$date": {"$numberLong": "-1"}}})"},
        {Element('\x09', "t", Int64(0)), R"({"t": {"$date": "1970-01-01T00:00:00.000Z"}})"},
        {Element('\x09', "t", Int64(253402300800000ull)), R"({"t": {"$date": {"$numberLong": "253402300800000"}}})"},
        {Element('\x02', "s", String("a\"b\\c\n\x01")), R"({"s": "a\"b\\c\n\u0001"})"},
        {Element('\x02', "s", String(QByteArray("a\0b", 3))), R"({"s": "a\u0000b"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RawBsonToJson(Document(c.element)), c.json) << c.json.toStdString();
}

// Text that is not UTF-8, after an element of every type, in a key and
// inside a nested document: each stray byte shows U+FFFD and the rest of
// the document is still found.
TEST(BsonRawJson, TextThatIsNotUtf8ShowsAReplacementCharacter)
{
    const QByteArray broken = Document(EveryType() + Element('\x02', "note", String("ab\xFF")) +
                                       Element('\x02', "k\xC3", String("x")) +
                                       Element('\x03', "inner", Document(Element('\x02', "s", String("\xE2\x82")))) +
                                       Element('\x10', "last", Int32(9)));
    const QString json = RawBsonToJson(broken);
    EXPECT_TRUE(json.endsWith(QStringLiteral(R"("note": "ab�", "k�": "x", "inner": {"s": "��"}, "last": 9})")))
        << json.toStdString();
    EXPECT_EQ(RawBsonKeys(broken).last(4), QStringList({"note", "k\uFFFD", "inner", "last"}));
}

TEST(BsonRawJson, BrokenFramesAreKeptAsBase64AndTheKeysBeforeTheBreakAreNamed)
{
    // The second element has a type no BSON version knows.
    const QByteArray document =
        Document(Element('\x10', "a", Int32(1)) + Element('\x42', "b", "xyz\xFF") + Element('\x10', "c", Int32(2)));
    EXPECT_EQ(RawBsonToJson(document), "{\"$invalidBson\": \"" + QString::fromLatin1(document.toBase64()) + "\"}");
    EXPECT_EQ(RawBsonKeys(document), QStringList({"a", "b"}));
    // Too short, a length beyond the bytes, a string without its NUL.
    EXPECT_EQ(RawBsonToJson(QByteArray("\x05\0\0", 3)), "{\"$invalidBson\": \"BQAA\"}");
    EXPECT_TRUE(RawBsonToJson(Document(Element('\x02', "s", Int32(50) + "ab"))).startsWith("{\"$invalidBson\""));
    EXPECT_TRUE(RawBsonToJson(Document(Element('\x02', "s", Int32(3) + "abc"))).startsWith("{\"$invalidBson\""));
    EXPECT_EQ(RawBsonKeys(QByteArray()), QStringList());
}

// Whatever the bytes (every cut of a document of every type, every byte
// of it spoilt), the result is a JSON object and the keys come without a
// failure: a bad row must always be writable.
TEST(BsonRawJson, AnyBytesGiveAJsonObject)
{
    const QByteArray document = Document(EveryType());
    const auto check = [](const QByteArray &bytes) {
        const QString json = RawBsonToJson(bytes);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
        EXPECT_TRUE(parsed.isObject()) << error.errorString().toStdString() << ": " << json.toStdString();
        EXPECT_NO_THROW(RawBsonKeys(bytes));
    };
    for (qsizetype cut = 0; cut < document.size(); ++cut)
        check(document.left(cut));
    for (qsizetype at = 0; at < document.size(); ++at)
        for (const char spoilt : {'\x00', '\x7F', '\xFF'}) {
            QByteArray bytes = document;
            bytes[at] = spoilt;
            check(bytes);
        }
}
