#include "mongo/UBsonRawJson.h"

#include "mongo/UMemoryStream.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"

#include <QtEndian>
#include <gtest/gtest.h>

// The JSON a document that cannot be converted leaves in the bad-row file:
// the document's own JSON where it can be read, and never a failure.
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

QString JsonOf(const QByteArray &bytes)
{
    TMemoryStream stream;
    stream.Assign(bytes);
    stream.SetPosition(0);
    const IBSONDocumentPtr document = CreateBSONDocument();
    document->Load(stream);
    return BsonToJson(document);
}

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

// A document the classes read is shown exactly as BsonToJson shows it.
TEST(BsonRawJson, AReadableDocumentIsItsOwnJson)
{
    const QByteArray document = Document(EveryType());
    EXPECT_EQ(RawBsonToJson(document), JsonOf(document));
    EXPECT_TRUE(RawBsonToJson(document).contains("\"decimal\":")) << RawBsonToJson(document).toStdString();
}

// Text that is not UTF-8, after an element of every type, in a key and
// inside a nested document: each stray byte becomes "?", so the walk must
// have found every frame on the way.
TEST(BsonRawJson, TextThatIsNotUtf8ShowsAQuestionMarkPerStrayByte)
{
    const QByteArray broken = Document(EveryType() + Element('\x02', "note", String("ab\xFF\xFE")) +
                                       Element('\x02', "k\xC3", String("x")) +
                                       Element('\x03', "inner", Document(Element('\x02', "s", String("\xE2\x82")))));
    const QByteArray repaired = Document(EveryType() + Element('\x02', "note", String("ab??")) +
                                         Element('\x02', "k?", String("x")) +
                                         Element('\x03', "inner", Document(Element('\x02', "s", String("??")))));
    EXPECT_EQ(RawBsonToJson(broken), JsonOf(repaired));
    EXPECT_EQ(RawBsonKeys(broken).last(2), QStringList({"k\uFFFD", "inner"}));
}

TEST(BsonRawJson, BrokenFramesAreKeptAsBase64AndTheKeysBeforeTheBreakAreNamed)
{
    // The second element has a type no specification knows.
    const QByteArray document =
        Document(Element('\x10', "a", Int32(1)) + Element('\x42', "b", "xyz\xFF") + Element('\x10', "c", Int32(2)));
    EXPECT_EQ(RawBsonToJson(document), "{\"$invalidBson\":\"" + QString::fromLatin1(document.toBase64()) + "\"}");
    EXPECT_EQ(RawBsonKeys(document), QStringList({"a", "b"}));
    EXPECT_EQ(RawBsonToJson(QByteArray("\x05\0\0", 3)), "{\"$invalidBson\":\"BQAA\"}");
    EXPECT_EQ(RawBsonKeys(QByteArray()), QStringList());
}
