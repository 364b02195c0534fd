/*
 * Reads and writes BSON documents for TBSONDocument, mapping each element onto a TVariant and
 * back. LoadNested walks a document with the bounds-checked TBSONCursor. Scalars go through
 * ReadScalar, arrays through a stack of TArrayFrame objects and embedded documents through
 * recursion, and each top-level value is filed into the element table through ElementFor and
 * Store. Save replays the elements in FOrder through WriteValue, which writes placeholder lengths
 * and patches them once the content is known. Text forms made on reading (ObjectId, UUID, regex
 * and JavaScript strings) are recognised again on writing and turned back into their element
 * types, while other unusual types travel as raw bytes in a TBSONRawValue.
 */
#include "mongo/bsonDoc.h"

#include "mongo/UMemoryStream.h"

#include <QUtf8StringView>
#include <QtEndian>
#include <algorithm>
#include <cstring>

// Marker prefixes put on strings read from JavaScript and regex elements. WriteStringElement tests
// for the same prefixes to write those element types back, so changing either text breaks round
// trips of values already loaded.
const QString BSONJavaScriptPrefix = QChar(0xFFF1) + QStringLiteral("bsonJavaScriptCode") + QChar(0xFFF2);
const QString BSONRegExPrefix = QChar(0xFFF1) + QStringLiteral("bsonRegEx") + QChar(0xFFF2);

namespace {

// Type bytes handled directly here; the other element types this file knows come from BSONRawType.
enum : uint8_t {
    btDouble = 0x01,
    btString = 0x02,
    btDocument = 0x03,
    btArray = 0x04,
    btBinary = 0x05,
    btObjectId = 0x07,
    btBoolean = 0x08,
    btDateTime = 0x09,
    btNull = 0x0A,
    btRegEx = 0x0B,
    btJavaScript = 0x0D,
    btSymbol = 0x0E,
    btInt32 = 0x10,
    btTimestamp = 0x11,
    btInt64 = 0x12,
};

// Element slots grow by doubling up to 32 at a time, then by 32: small
// embedded documents (new for every row inside arrays) stay cheap to make.
constexpr size_t GrowBy = 32;
// Slots reserved for the first element; ElementFor shows the whole growth sequence.
constexpr size_t FirstSlots = 4;
// Ten characters of prefix, 24 hex digits, then the closing quote and parenthesis: 10 + 24 + 2 =
// 36.
constexpr int ObjectIdTextLength = 36; // ObjectID("...24 hex...")
// A brace, 32 hex digits, four dashes and a brace: 1 + 32 + 4 + 1 = 38.
constexpr int GuidTextLength = 38;

// Offsets in error texts are eight uppercase hex digits, so 26 gives 0000001A; KindHex and Hex2
// pad to four and two digits the same way.
QString Hex8(int64_t offset) { return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper(); }
QString KindHex(TVarKind kind) { return QStringLiteral("%1").arg(kind, 4, 16, QLatin1Char('0')).toUpper(); }
QString Hex2(unsigned value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

const QString ObjectIdPrefix = QStringLiteral("ObjectID(\"");

// ---- reading ----

// A bounds-checked cursor over the bytes of one document being read. Every
// read checks first that the stream holds the bytes, then that they lie
// within the document's declared length.
class TBSONCursor
{
public:
    // The end starts four bytes past start, so only the length field can be read until the caller
    // widens the end with SetEnd.
    TBSONCursor(const TMemoryStream &stream, int64_t start)
        : FData(stream.Data()), FSize(stream.Size()), FStart(start), FEnd(start + 4), FPos(start)
    {
    }

    int64_t Pos() const { return FPos; }
    // Error messages count offsets from the document's first byte, not from the stream's.
    int64_t Offset() const { return FPos - FStart; } // within the document
    int64_t End() const { return FEnd; }
    const char *Data(int64_t pos) const { return FData + pos; }
    void SetEnd(int64_t end) { FEnd = end; }
    void SetPos(int64_t pos) { FPos = pos; }

    const char *Take(int64_t n)
    {
        // Both checks subtract rather than add to FPos, so a huge n cannot overflow. The stream
        // bound is tested first, which decides the error text a truncated input gets.
        if (n > FSize - FPos)
            throw EBSONException(QStringLiteral("Unexpected end of stream"));
        if (n > FEnd - FPos)
            throw EBSONException(QStringLiteral("More BSON data than declared"));
        const char *p = FData + FPos;
        FPos += n;
        return p;
    }
    uint8_t Byte() { return uint8_t(*Take(1)); }
    int32_t Int32() { return qFromLittleEndian<int32_t>(Take(4)); }
    int64_t Int64() { return qFromLittleEndian<int64_t>(Take(8)); }
    double Double() { return qFromLittleEndian<double>(Take(8)); }

    // A NUL-terminated string; returns its bytes without the NUL.
    QByteArrayView CString()
    {
        // The NUL is searched for only up to the nearer of the stream end and the declared end.
        // When none is found, asking Take for one byte more than remains makes it throw the
        // message of whichever bound was hit, including when FPos already sits at the limit.
        const int64_t limit = std::min(FSize, FEnd);
        const void *nul = FPos < limit ? std::memchr(FData + FPos, 0, size_t(limit - FPos)) : nullptr;
        if (!nul)
            Take(limit - FPos + 1); // raises the end-of-stream or declared-length error
        const int64_t len = static_cast<const char *>(nul) - (FData + FPos);
        const char *p = Take(len + 1);
        return QByteArrayView(p, len);
    }

    // A length-prefixed string (int32 length including the NUL).
    QString String(int64_t elementOffset)
    {
        // The length counts the terminating NUL, so "ab" is stored as 3 followed by a, b, NUL; a
        // length below 1 cannot hold the NUL.
        const int32_t len = Int32();
        if (len < 1)
            throw EBSONException(QStringLiteral("BSON string incorrectly terminated at offset ") + Hex8(elementOffset));
        const char *p = Take(len);
        if (p[len - 1] != 0)
            throw EBSONException(QStringLiteral("BSON string incorrectly terminated at offset ") + Hex8(elementOffset));
        // Silently replacing bad bytes would corrupt the data being copied.
        if (!QUtf8StringView(p, len - 1).isValidUtf8())
            throw EBSONException(QStringLiteral("Invalid UTF-8 string at offset ") + Hex8(elementOffset));
        return QString::fromUtf8(p, len - 1);
    }

private:
    const char *FData;
    int64_t FSize;
    int64_t FStart;
    int64_t FEnd;
    int64_t FPos;
};

// The byte order of a UUID's text: subtype 4 holds the 16 bytes in the
// order they are written (big-endian, as bsonspec.org says); the
// legacy subtype 3 holds a platform GUID record (first group 4 bytes
// little-endian, the next two 2 bytes little-endian each, then 8 bytes).
constexpr int GuidRecordOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
// Identity order: subtype 4 bytes appear in the text as stored.
constexpr int UuidOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Formats 16 bytes as {8-4-4-4-12} uppercase hex, taking byte order[i] for position i. With
// GuidRecordOrder the first group prints bytes 3, 2, 1, 0, so stored bytes 01 02 03 04 start the
// text as {04030201.
QString GuidText(const unsigned char *b, const int (&order)[16])
{
    static const char hex[] = "0123456789ABCDEF";
    QString s;
    s.reserve(GuidTextLength);
    s += QLatin1Char('{');
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += QLatin1Char('-');
        const unsigned char c = b[order[i]];
        s += QLatin1Char(hex[c >> 4]);
        s += QLatin1Char(hex[c & 15]);
    }
    s += QLatin1Char('}');
    return s;
}

TVariant ReadBinary(TBSONCursor &cur, int64_t elementOffset)
{
    // start is the binary length field, so a raw value kept by the default case holds length,
    // subtype and payload, which is exactly what WriteValue writes back after the element header.
    const int64_t start = cur.Pos();
    const int32_t len = cur.Int32();
    if (len < 0)
        throw EBSONException(QStringLiteral("Invalid BSON binary length at offset ") + Hex8(elementOffset));
    const uint8_t subtype = cur.Byte();
    // Take checks the payload against both bounds before any subtype looks at it.
    const char *p = cur.Take(len);
    switch (subtype) {
    case 0x02:
        // The old binary subtype repeats the length inside; a mismatch means
        // the payload boundaries cannot be trusted.
        if (len < 4 || qFromLittleEndian<int32_t>(p) != len - 4)
            throw EBSONException(QStringLiteral("Invalid BSON binary length at offset ") + Hex8(elementOffset));
        [[fallthrough]];
    case 0x00:
    case 0x06:
        // Subtypes 0 and 6, and subtype 2 after its check, become byte arrays of the payload,
        // which WriteValue writes back as subtype 0.
        return MakeByteArray(QByteArray(p, len));
    case 0x03:
    case 0x04:
        // Both UUID subtypes must hold exactly 16 bytes.
        if (len != 16)
            throw EBSONException(QStringLiteral("Unexpected UUID length (%1) at offset ").arg(len) + Hex8(elementOffset));
        return TVariant(GuidText(reinterpret_cast<const unsigned char *>(p), subtype == 0x04 ? UuidOrder : GuidRecordOrder));
    default:
        // Function, MD5, encrypted, column, user-defined...: kept as they
        // are and shown in Extended JSON.
        return MakeBSONRawValue(BSONRawType::Binary, QByteArray(cur.Data(start), int(cur.Pos() - start)));
    }
}

// Every type except documents, arrays and code with scope, which the loader
// handles itself.
TVariant ReadScalar(TBSONCursor &cur, uint8_t type, int64_t elementOffset)
{
    // Each case consumes exactly its value's bytes through the cursor, so the loader's next
    // element starts where this one returns.
    switch (type) {
    case btDouble: return TVariant(cur.Double());
    case btString:
    // A symbol is read as an ordinary string and is therefore written back as a string element.
    case btSymbol: return TVariant(cur.String(elementOffset));
    case btBinary: return ReadBinary(cur, elementOffset);
    case btObjectId: return TVariant(ObjectIdText(reinterpret_cast<const unsigned char *>(cur.Take(12))));
    case btBoolean: return TVariant(cur.Byte() != 0);
    // BSON datetimes are UTC milliseconds since 1970, turned here into a date value counted in
    // days.
    case btDateTime: return TVariant::MakeDate(MongoDate::FromUnixMilliseconds(cur.Int64()));
    case btNull: return TVariant::MakeNull();
    case btRegEx: {
        const QByteArrayView pattern = cur.CString();
        const QByteArrayView options = cur.CString();
        // Both parts are validated before joining. The value reads prefix + /pattern/options, the
        // shape WriteStringElement splits again at its last slash.
        if (!QUtf8StringView(pattern).isValidUtf8() || !QUtf8StringView(options).isValidUtf8())
            throw EBSONException(QStringLiteral("Invalid UTF-8 string at offset ") + Hex8(elementOffset));
        return TVariant(BSONRegExPrefix + QLatin1Char('/') + QString::fromUtf8(pattern) + QLatin1Char('/') +
                        QString::fromUtf8(options));
    }
    case btJavaScript: return TVariant(BSONJavaScriptPrefix + cur.String(elementOffset));
    case btInt32: return TVariant(cur.Int32());
    case btInt64: return TVariant(cur.Int64());
    // Types with no payload keep only their type byte.
    case BSONRawType::Undefined:
    case BSONRawType::MinKey:
    case BSONRawType::MaxKey: return MakeBSONRawValue(type, QByteArray());
    case BSONRawType::Timestamp: return MakeBSONRawValue(type, QByteArray(cur.Take(8), 8));
    case BSONRawType::Decimal128: return MakeBSONRawValue(type, QByteArray(cur.Take(16), 16));
    // For a DBPointer the namespace string is validated, and everything from its length field to
    // the end of the ObjectId is kept raw.
    case BSONRawType::DBPointer: {
        const int64_t start = cur.Pos();
        cur.String(elementOffset); // the namespace, checked
        cur.Take(12);              // the ObjectId
        return MakeBSONRawValue(type, QByteArray(cur.Data(start), int(cur.Pos() - start)));
    }
    default:
        // An unknown type stops the load, since its size cannot be known and the following
        // elements could not be found.
        throw EBSONException(QStringLiteral("Unknown BSON element type ") + Hex2(type) + QStringLiteral(" at offset ") +
                             Hex8(elementOffset));
    }
}

// Code with scope: int32 total length, the code string, the scope
// document, which together fill the total exactly. Checks the length and
// the string; returns the position of the scope, which the loader reads.
int64_t BeginCodeWithScope(TBSONCursor &cur, int64_t elementOffset)
{
    const int64_t start = cur.Pos();
    const int32_t total = cur.Int32();
    // The smallest: the length, an empty string (4 + 1) and an empty document (5).
    if (total < 14)
        throw EBSONException(QStringLiteral("Invalid BSON code with scope length at offset ") + Hex8(elementOffset));
    // Taking the rest of the value at once proves that all total bytes lie within the stream and
    // the document before anything inside is parsed.
    cur.Take(total - 4); // the whole value lies within the document
    // Rewind to just after the length to read the code string.
    cur.SetPos(start + 4);
    const int64_t outerEnd = cur.End();
    // While the code string is read it may not run past the value's own end; the outer end is
    // restored right after.
    cur.SetEnd(start + total);
    cur.String(elementOffset);
    cur.SetEnd(outerEnd);
    // The scope's position. The caller loads the scope and passes the position where it ended to
    // EndCodeWithScope.
    return cur.Pos();
}

// After the scope was read up to scopeEnd: the value with its bytes.
TVariant EndCodeWithScope(TBSONCursor &cur, int64_t start, int64_t scopeEnd, int64_t elementOffset)
{
    // The total is read again from the bytes at start, and the scope must end exactly there: a
    // total of 20 starting at 100 needs the scope to end at 120.
    const int64_t end = start + qFromLittleEndian<int32_t>(cur.Data(start));
    if (scopeEnd != end)
        throw EBSONException(QStringLiteral("Invalid BSON code with scope length at offset ") + Hex8(elementOffset));
    cur.SetPos(end);
    // The kept bytes run from the length field to the end, so WriteValue can replay them
    // unchanged.
    return MakeBSONRawValue(BSONRawType::CodeWithScope, QByteArray(cur.Data(start), int(end - start)));
}

// An array being read: its values and the element kind so far.
struct TArrayFrame
{
    // Marks a frame that has received no element yet; it is not a valid kind code.
    static constexpr TVarKind NoKind = 0xFFFF;
    int32_t ElementIndex = -1; // the document element it goes to; -1 when nested in another array
    // The array's own int32 length, compared only when the array's terminator is reached.
    int32_t Declared = 0;
    int64_t Start = 0;         // position of its length field
    int64_t ElementOffset = 0;
    TVarKind Kind = NoKind;
    std::vector<TVariant> Values;

    // For [1, 2] both elements are Integer and the array stays Integer; [1, "a"] or [1, [2]]
    // becomes Variant, and once Variant it stays so.
    void Append(TVariant &&value)
    {
        // An array of arrays cannot name an array kind as its element kind,
        // so such elements make the array one of kind Variant.
        const TVarKind k = value.IsArray() ? TVarKind(VarKind::Variant) : value.Kind();
        Kind = Kind == NoKind || Kind == k ? k : TVarKind(VarKind::Variant);
        Values.push_back(std::move(value));
    }
};

// Writes index in decimal at the end of buf; returns where the digits start.
// (snprintf is too slow for a call per array element.)
char *FormatIndex(size_t index, char *end)
{
    // Writes digits backwards from end; the do-while makes 0 produce "0". The callers' 24-byte
    // buffers hold the 20 digits of the largest 64-bit index.
    char *p = end;
    do {
        *--p = char('0' + index % 10);
        index /= 10;
    } while (index);
    return p;
}

// Array keys must be exactly the decimal position: the third element needs "2", and both "02" and
// "3" are rejected.
bool IsArrayIndexKey(QByteArrayView key, size_t index)
{
    char buf[24];
    char *digits = FormatIndex(index, buf + sizeof buf);
    return key == QByteArrayView(digits, buf + sizeof buf - digits);
}

// ---- writing ----

void WriteInt32(TMemoryStream &s, int32_t v)
{
    char b[4];
    // BSON stores every number little-endian, whatever the host order.
    qToLittleEndian(v, b);
    s.Write(b, 4);
}
void WriteInt64(TMemoryStream &s, int64_t v)
{
    char b[8];
    qToLittleEndian(v, b);
    s.Write(b, 8);
}
void WriteDouble(TMemoryStream &s, double v)
{
    char b[8];
    qToLittleEndian(v, b);
    s.Write(b, 8);
}
void WriteByte(TMemoryStream &s, uint8_t v) { s.Write(&v, 1); }
void WriteCString(TMemoryStream &s, QByteArrayView utf8)
{
    // Writes the bytes followed by a terminating NUL, the BSON form of keys and regex parts.
    s.Write(utf8.data(), utf8.size());
    WriteByte(s, 0);
}
void WriteHeader(TMemoryStream &s, uint8_t type, QByteArrayView key)
{
    WriteByte(s, type);
    WriteCString(s, key);
}
void WriteString(TMemoryStream &s, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts the NUL, so "ab" is written as 03 00 00 00, then a, b, NUL.
    WriteInt32(s, int32_t(utf8.size() + 1));
    WriteCString(s, utf8);
}
// Patches the int32 length of a document or array that started at start.
void PatchLength(TMemoryStream &s, int64_t start)
{
    // The length covers everything from start, its own four bytes and the terminator included: an
    // empty document is 05 00 00 00 00. The stream goes back to the end so writing can go on.
    const int64_t end = s.Position();
    s.SetPosition(start);
    WriteInt32(s, int32_t(end - start));
    s.SetPosition(end);
}

int HexValue(QChar c)
{
    // Deliberately lenient: '0'..'?' by their low bits, letters of either case
    // through (code + 9) AND 15. Nothing is validated.
    const ushort u = c.unicode();
    // For example '7' gives 7, 'a' (0x61) gives 0x6A & 15 = 10, and 'F' (0x46) gives 0x4F & 15 =
    // 15.
    return (u >= 0x30 && u <= 0x3F) ? (u & 0x0F) : ((u + 9) & 0x0F);
}

bool IsGuidText(const QString &s)
{
    // Accepts only the 38-character shape GuidText makes: braces at both ends, dashes at 9, 14, 19
    // and 24, and hex digits of either case everywhere else.
    if (s.size() != GuidTextLength || s[0] != QLatin1Char('{') || s[37] != QLatin1Char('}'))
        return false;
    for (int i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (s[i] != QLatin1Char('-'))
                return false;
        } else if (!isxdigit(s[i].unicode() < 128 ? s[i].unicode() : 'x')) {
            return false;
        }
    }
    return true;
}

// A UUID text becomes subtype 4 with its bytes in the order written, the
// way the same text is read from subtype 4.
void WriteGuid(TMemoryStream &s, const QString &text)
{
    unsigned char bytes[16];
    int k = 0;
    // Dashes are skipped and every other position pairs with the next, the extra ++i stepping over
    // the second digit: {01... gives bytes[0] = 0x01. The text must already have passed
    // IsGuidText.
    for (int i = 1; i < 37 && k < 16; ++i) {
        if (text[i] == QLatin1Char('-'))
            continue;
        bytes[k++] = uchar(HexValue(text[i]) << 4 | HexValue(text[i + 1]));
        ++i;
    }
    WriteInt32(s, 16);
    WriteByte(s, 0x04);
    s.Write(bytes, 16);
}

void WriteStringElement(TMemoryStream &s, QByteArrayView key, const QString &text)
{
    // The string is tested against each shape in turn, so any text of UUID or ObjectId shape,
    // whatever its origin, is stored as that type.
    if (IsGuidText(text)) {
        WriteHeader(s, btBinary, key);
        WriteGuid(s, text);
    } else if (text.size() == ObjectIdTextLength && text.startsWith(ObjectIdPrefix)) {
        WriteHeader(s, btObjectId, key);
        unsigned char bytes[12];
        for (int i = 0; i < 12; ++i)
            bytes[i] = uchar(HexValue(text[10 + 2 * i]) << 4 | HexValue(text[11 + 2 * i]));
        s.Write(bytes, 12);
    } else if (text.startsWith(BSONJavaScriptPrefix)) {
        WriteHeader(s, btJavaScript, key);
        WriteString(s, text.mid(BSONJavaScriptPrefix.size()));
    } else if (text.startsWith(BSONRegExPrefix)) {
        WriteHeader(s, btRegEx, key);
        QStringView rest = QStringView(text).mid(BSONRegExPrefix.size());
        if (rest.startsWith(QLatin1Char('/')))
            rest = rest.mid(1);
        // Options never hold a slash; a pattern may.
        const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
        WriteCString(s, (slash < 0 ? rest : rest.left(slash)).toUtf8());
        WriteCString(s, (slash < 0 ? QStringView() : rest.mid(slash + 1)).toUtf8());
    } else {
        WriteHeader(s, btString, key);
        WriteString(s, text);
    }
}

void WriteValue(TMemoryStream &s, QByteArrayView key, const TVariant &v, bool inArray, bool clearDirty);

void WriteArray(TMemoryStream &s, QByteArrayView key, const TVarArray &array, bool clearDirty)
{
    WriteHeader(s, btArray, key);
    // A placeholder length is patched once the elements are written. The elements take keys 0, 1,
    // 2 and so on, and inArray is set so that nulls keep their index.
    const int64_t start = s.Position();
    WriteInt32(s, 0);
    const int count = array.Count();
    char index[24];
    for (int i = 0; i < count; ++i) {
        const char *digits = FormatIndex(size_t(i), index + sizeof index);
        WriteValue(s, QByteArrayView(digits, index + sizeof index - digits), array.Items()[size_t(i)], true, clearDirty);
    }
    WriteByte(s, 0);
    PatchLength(s, start);
}

void WriteValue(TMemoryStream &s, QByteArrayView key, const TVariant &v, bool inArray, bool clearDirty)
{
    const TVarKind kind = v.Kind();
    // By-reference values are refused before anything is written, so no partial element is left in
    // the stream.
    if (kind & VarKind::ByRef)
        throw EInvalidOperation(QStringLiteral("VarByRef: not implemented"));
    if (v.IsArray()) {
        const TVarArray *array = v.ArrayRef().get();
        // Only one-dimensional arrays can be written, and a null array reference fails the same
        // way.
        if (!array || array->DimCount() != 1)
            throw EInvalidOperation(QStringLiteral("VarArray: multi-dimensional arrays not supported"));
        // Byte arrays become binary subtype 0, not BSON arrays.
        if (array->IsBytes()) {
            WriteHeader(s, btBinary, key);
            WriteInt32(s, int32_t(array->Bytes().size()));
            WriteByte(s, 0x00);
            s.Write(array->Bytes().constData(), array->Bytes().size());
        } else {
            WriteArray(s, key, *array, clearDirty);
        }
        return;
    }
    switch (kind) {
    case VarKind::Null:
        // Inside an array the null must still be written, or the following index keys would not
        // run on.
        if (inArray)
            WriteHeader(s, btNull, key);
        return; // a Null member is left out of the document
    case VarKind::SmallInt:
    case VarKind::Integer:
    case VarKind::ShortInt:
    case VarKind::Byte:
    case VarKind::Word:
    case VarKind::LongWord:
        // Integer kinds through LongWord become int32 from their AsInt64 value; UInt64 has no case
        // here and reaches the default error.
        WriteHeader(s, btInt32, key);
        WriteInt32(s, int32_t(v.AsInt64()));
        return;
    case VarKind::Single:
    case VarKind::Double:
    case VarKind::Currency:
        WriteHeader(s, btDouble, key);
        WriteDouble(s, v.ToDouble());
        return;
    case VarKind::Date:
        WriteHeader(s, btDateTime, key);
        // Dates go out as UTC milliseconds since 1970, rounded to the nearest millisecond.
        WriteInt64(s, MongoDate::ToUnixMilliseconds(v.AsDouble()));
        return;
    case VarKind::Boolean:
        WriteHeader(s, btBoolean, key);
        WriteByte(s, v.AsBoolean() ? 1 : 0);
        return;
    case VarKind::Int64:
        WriteHeader(s, btInt64, key);
        WriteInt64(s, v.AsInt64());
        return;
    case VarKind::String:
        WriteStringElement(s, key, v.AsString());
        return;
    case VarKind::Dispatch:
    case VarKind::Unknown: {
        // Raw values are written as their own type byte followed by the bytes kept on reading.
        if (const TBSONRawValue *raw = AsBSONRawValue(v)) {
            WriteHeader(s, raw->Type(), key);
            s.Write(raw->Bytes().constData(), raw->Bytes().size());
            return;
        }
        if (!v.AsInterface()) {
            // An empty reference is left out of a document; inside an array
            // a gap would break the index keys, so it is written as null.
            if (inArray)
                WriteHeader(s, btNull, key);
            return;
        }
        IBSONDocument *doc = dynamic_cast<IBSONDocument *>(v.AsInterface());
        if (!doc)
            throw EBSONException(QStringLiteral("No supported interface found on object \"") +
                                 QString::fromUtf8(key) + QLatin1Char('"'));
        // An embedded document writes its own length-prefixed body through Save, and clearDirty is
        // passed down to it.
        WriteHeader(s, btDocument, key);
        doc->Save(s, clearDirty);
        return;
    }
    default:
        // Remaining kinds, such as Empty, UInt64, Error and Decimal, are refused with the kind in
        // four hex digits.
        throw EBSONException(QStringLiteral("Unsupported variant type ") + KindHex(kind) + QStringLiteral(" \"") +
                             QString::fromUtf8(key) + QLatin1Char('"'));
    }
}

} // namespace

QString ObjectIdText(const unsigned char bytes[12])
{
    // Lowercase hex, read back through HexValue when WriteStringElement turns the text into an
    // ObjectId.
    static const char hex[] = "0123456789abcdef";
    QString s;
    s.reserve(ObjectIdTextLength);
    s += ObjectIdPrefix;
    for (int i = 0; i < 12; ++i) {
        s += QLatin1Char(hex[bytes[i] >> 4]);
        s += QLatin1Char(hex[bytes[i] & 15]);
    }
    s += QLatin1String("\")");
    return s;
}

// ---- TBSONDocument ----

void TBSONDocument::Release() noexcept
{
    // fetch_sub returns the count before the decrement, so only the call that drops the last
    // reference deletes. acq_rel makes earlier writes through other references visible before
    // deletion.
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool TBSONDocument::Lookup(const QString &key)
{
    // Repeated access to the same key skips the search. On a miss, FLastSortedPos keeps the
    // insertion point, which ElementFor uses right after.
    if (FLastMatched && FElements[size_t(FLastIndex)].Key == key)
        return true;
    // Binary search over the sorted index (ordinal UTF-16 comparison).
    int32_t lo = 0, hi = int32_t(FElements.size());
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        // FElements[mid].SortedSlot is the index of the element at sorted position mid; the slots
        // form a permutation stored alongside the elements.
        const int32_t index = FElements[size_t(mid)].SortedSlot;
        const int c = QStringView(FElements[size_t(index)].Key).compare(key, Qt::CaseSensitive);
        if (c == 0) {
            FLastMatched = true;
            FLastIndex = index;
            FLastSortedPos = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    FLastMatched = false;
    FLastSortedPos = lo;
    return false;
}

// Returns the element for key, adding one when Lookup misses. Keys b (index 0) and d (1) have
// slots [0, 1]. Adding c finds insertion point 1, pushes index 2, moves slot 1 up to position 2
// and stores 2 at position 1, giving [0, 2, 1], which sorts as b, c, d.
int32_t TBSONDocument::ElementFor(const QString &key, QByteArray utf8Key)
{
    if (Lookup(key))
        return FLastIndex;
    if (FElements.size() == FElements.capacity())
        FElements.reserve(FElements.size() + std::clamp(FElements.size(), FirstSlots, GrowBy));
    const int32_t index = int32_t(FElements.size());
    FElements.push_back(TElement());
    // Open the sorted index at the insertion point.
    for (int32_t i = index; i > FLastSortedPos; --i)
        FElements[size_t(i)].SortedSlot = FElements[size_t(i - 1)].SortedSlot;
    FElements[size_t(FLastSortedPos)].SortedSlot = index;
    // The reference is taken only after push_back, which may move the elements.
    TElement &e = FElements[size_t(index)];
    e.Key = key;
    // Keys read from a document arrive with their UTF-8 bytes; otherwise the bytes are made here,
    // for saving and for the loader's fast key match.
    e.Utf8Key = utf8Key.isNull() ? key.toUtf8() : std::move(utf8Key);
    FLastMatched = true;
    FLastIndex = index;
    return index;
}

void TBSONDocument::Store(int32_t index, TVariant &&value)
{
    // The generation marks the value as set in the current load. The epoch check adds the element
    // to FOrder only once per load, so a key stored twice keeps its first position.
    TElement &e = FElements[size_t(index)];
    e.Value = std::move(value);
    e.Generation = FLoadGeneration;
    if (e.OrderEpoch != FOrderEpoch) {
        e.OrderEpoch = FOrderEpoch;
        FOrder.push_back(index);
    }
}

TVariant TBSONDocument::Get_Item(const QString &key)
{
    if (Lookup(key)) {
        const TElement &e = FElements[size_t(FLastIndex)];
        // Elements left from an earlier load keep their old generation and read as absent; KindOf
        // and Find test the same way.
        if (e.Generation == FLoadGeneration)
            return e.Value;
    }
    return TVariant::MakeNull();
}

TVarKind TBSONDocument::KindOf(const QString &key)
{
    if (Lookup(key)) {
        const TElement &e = FElements[size_t(FLastIndex)];
        if (e.Generation == FLoadGeneration)
            return e.Value.Kind();
    }
    return VarKind::Null;
}

const TVariant *TBSONDocument::Find(const QString &key)
{
    if (Lookup(key)) {
        const TElement &e = FElements[size_t(FLastIndex)];
        if (e.Generation == FLoadGeneration)
            return &e.Value;
    }
    return nullptr;
}

void TBSONDocument::Set_Item(const QString &key, const TVariant &value)
{
    // A new key goes to the end of FOrder, while an existing key keeps its place and takes the new
    // value.
    Store(ElementFor(key, QByteArray()), TVariant(value));
    FDirty = true;
}

// Builds an n × 2 Variant array in FOrder's order, a key and a value per row: {a: 1, b: "x"} gives
// rows ("a", 1) and ("b", "x") with bounds {0, 2} and {0, 2}.
TVariant TBSONDocument::ToPairArray()
{
    std::vector<TVariant> items;
    items.reserve(FOrder.size() * 2);
    for (const int32_t index : FOrder) {
        const TElement &e = FElements[size_t(index)];
        items.emplace_back(e.Key);
        items.push_back(e.Value);
    }
    const int32_t n = int32_t(items.size() / 2);
    return TVariant(std::make_shared<const TVarArray>(VarKind::Variant, std::vector<TVarBound>{{0, n}, {0, 2}},
                                                      std::move(items)));
}

void TBSONDocument::ClearValues()
{
    // Values become Empty while keys, slots and FOrder stay, so the next load can refill the table
    // without allocating.
    FDirty = false;
    for (TElement &e : FElements) {
        if (e.Value.IsInterface()) {
            if (auto *doc = dynamic_cast<IBSONDocument *>(e.Value.AsInterface())) {
                doc->ClearValues(); // kept, so the next load can refill it in place
                continue;
            }
        }
        e.Value = TVariant();
    }
    FLastMatched = false;
}

void TBSONDocument::Load(TMemoryStream &stream) { LoadNested(stream, 0); }

void TBSONDocument::LoadNested(TMemoryStream &stream, int depth)
{
    // The new generation hides values this load does not meet. The new epoch and the cleared
    // FOrder make the order follow this load's keys.
    ++FLoadGeneration;
    ++FOrderEpoch;
    FOrder.clear();
    TBSONCursor cur(stream, stream.Position());
    const int32_t total = cur.Int32();
    // Five bytes is the smallest document: its length and the terminator.
    if (total < 5 || total > MaxBSONDocumentSize)
        throw EBSONException(QStringLiteral("Invalid BSON document length %1").arg(total));
    // The cursor's end becomes start + total, counted from before the length field.
    cur.SetEnd(cur.Pos() - 4 + total);

    // Arrays are read with an explicit stack of frames rather than by recursion. Embedded
    // documents recurse through LoadNested, and both count towards the depth limit.
    std::vector<TArrayFrame> arrays;
    int32_t nextIndex = 0; // reloads usually meet the keys in the order of the last load
    bool terminated = false;
    while (cur.Pos() < cur.End()) {
        const int64_t elementOffset = cur.Offset();
        const uint8_t type = cur.Byte();
        // A zero type byte ends the innermost open array, or the document itself when no array is
        // open; the document must then end exactly at its declared length.
        if (type == 0) {
            if (arrays.empty()) {
                if (cur.Pos() != cur.End())
                    throw EBSONException(QStringLiteral("Less BSON data than declared"));
                terminated = true;
                break;
            }
            TArrayFrame frame = std::move(arrays.back());
            arrays.pop_back();
            // The count runs from the array's length field to its terminator, so an empty array
            // consumes 5 bytes and must declare 5.
            const int64_t consumed = cur.Pos() - frame.Start;
            if (consumed > frame.Declared)
                throw EBSONException(QStringLiteral("More BSON array data than declared at offset ") +
                                     Hex8(frame.ElementOffset));
            if (consumed < frame.Declared)
                throw EBSONException(QStringLiteral("Less BSON array data than declared at offset ") +
                                     Hex8(frame.ElementOffset));
            // An empty array has no element kind and becomes a Variant array.
            const TVarKind kind = frame.Kind == TArrayFrame::NoKind ? TVarKind(VarKind::Variant) : frame.Kind;
            TVariant array = MakeVarArray(kind, std::move(frame.Values));
            // A finished outer array is stored under its document key; a nested one becomes an
            // element of the enclosing array.
            if (arrays.empty())
                Store(frame.ElementIndex, std::move(array));
            else
                arrays.back().Append(std::move(array));
            continue;
        }

        const QByteArrayView rawKey = cur.CString();
        int32_t index = -1;
        if (!arrays.empty()) {
            const size_t expected = arrays.back().Values.size();
            if (!IsArrayIndexKey(rawKey, expected))
                throw EBSONException(QStringLiteral("Unexpected BSON array index key: \"%1\"<>\"%2\" at offset ")
                                         .arg(QString::fromUtf8(rawKey))
                                         .arg(expected) +
                                     Hex8(elementOffset));
        } else if (nextIndex < int32_t(FElements.size()) && QByteArrayView(FElements[size_t(nextIndex)].Utf8Key) == rawKey) {
            // When keys arrive in the order of the previous load, the element after the one last
            // matched is compared byte for byte and the search is skipped.
            index = nextIndex;
        } else {
            // Otherwise the key is looked up, or added, by its UTF-16 form.
            index = ElementFor(QString::fromUtf8(rawKey), rawKey.toByteArray());
        }
        // Inside arrays index stays -1, and the fast-path position is left alone.
        if (index >= 0)
            nextIndex = index + 1;

        if (type == btArray) {
            // Depth counts the enclosing documents, the open arrays and the new level together.
            if (depth + int(arrays.size()) + 1 > MaxBSONNestingDepth)
                throw EBSONException(QStringLiteral("BSON nesting too deep at offset ") + Hex8(elementOffset));
            TArrayFrame frame;
            frame.ElementIndex = index;
            frame.Start = cur.Pos();
            frame.ElementOffset = elementOffset;
            // The declared length is read now but compared only when the array's terminator
            // arrives.
            frame.Declared = cur.Int32();
            arrays.push_back(std::move(frame));
            continue;
        }

        TVariant value;
        if (type == BSONRawType::CodeWithScope) {
            if (depth + int(arrays.size()) + 1 > MaxBSONNestingDepth)
                throw EBSONException(QStringLiteral("BSON nesting too deep at offset ") + Hex8(elementOffset));
            const int64_t start = cur.Pos();
            // The stream is moved to the scope so the nested load can read it; cur still tracks
            // the outer document.
            stream.SetPosition(BeginCodeWithScope(cur, elementOffset));
            // The scope is read to be sure of it; the value keeps its bytes.
            TIntfPtr<TBSONDocument> scope(new TBSONDocument);
            // The scope document is dropped after loading, and EndCodeWithScope checks the
            // position where it ended.
            scope->LoadNested(stream, depth + int(arrays.size()) + 1);
            value = EndCodeWithScope(cur, start, stream.Position(), elementOffset);
        } else if (type == btDocument) {
            if (depth + int(arrays.size()) + 1 > MaxBSONNestingDepth)
                throw EBSONException(QStringLiteral("BSON nesting too deep at offset ") + Hex8(elementOffset));
            // At document level an embedded document already held under the
            // key is refilled in place; inside arrays documents are new.
            TIntfPtr<TBSONDocument> doc;
            // An earlier TBSONDocument can be reused only at document level (index >= 0). TIntfPtr
            // takes a reference of its own, so the stored value keeps its reference.
            if (index >= 0 && FElements[size_t(index)].Value.IsInterface()) {
                if (auto *old = dynamic_cast<TBSONDocument *>(FElements[size_t(index)].Value.AsInterface()))
                    doc = TIntfPtr<TBSONDocument>(old);
            }
            if (!doc)
                doc = TIntfPtr<TBSONDocument>(new TBSONDocument);
            // The nested load reads from the stream, so the stream is placed at cur first, and
            // afterwards cur moves to where the nested document ended.
            stream.SetPosition(cur.Pos());
            doc->LoadNested(stream, depth + int(arrays.size()) + 1);
            const int64_t after = stream.Position();
            // The nested document is bounded only by its own length; this check keeps it inside
            // the outer document.
            if (after > cur.End())
                throw EBSONException(QStringLiteral("More BSON data than declared"));
            cur.SetPos(after);
            value = TVariant(doc);
        } else {
            value = ReadScalar(cur, type, elementOffset);
        }
        if (arrays.empty())
            Store(index, std::move(value));
        else
            arrays.back().Append(std::move(value));
    }
    // Reaching the declared end without a terminator means the terminator lies beyond it.
    if (!terminated)
        throw EBSONException(QStringLiteral("More BSON data than declared"));
    // The stream is left after the document so that an enclosing load can continue from there.
    stream.SetPosition(cur.Pos());
    FDirty = false;
}

void TBSONDocument::Save(TMemoryStream &stream, bool clearDirty)
{
    const int64_t start = stream.Position();
    WriteInt32(stream, 0);
    for (const int32_t index : FOrder) {
        const TElement &e = FElements[size_t(index)];
        // Keys are written from their stored UTF-8 form in FOrder's order. inArray is false, so
        // Null members and empty references are left out.
        WriteValue(stream, e.Utf8Key, e.Value, false, clearDirty);
    }
    WriteByte(stream, 0);
    PatchLength(stream, start);
    // clearDirty also reaches embedded documents through WriteValue, so one save can reset the
    // dirty flags of the whole tree.
    if (clearDirty)
        FDirty = false;
}

// ---- free functions ----

void TBSONRawValue::Release() noexcept
{
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

TVariant MakeBSONRawValue(uint8_t type, QByteArray bytes)
{
    // Raw values travel as Dispatch kind, which is how AsBSONRawValue and WriteValue tell them
    // from documents.
    return TVariant::MakeDispatch(TIntfPtr<IInterface>(new TBSONRawValue(type, std::move(bytes))));
}

const TBSONRawValue *AsBSONRawValue(const TVariant &value) noexcept
{
    // Only Dispatch values are examined, so an Unknown interface is never taken for a raw value.
    return value.Kind() == VarKind::Dispatch ? dynamic_cast<const TBSONRawValue *>(value.AsInterface()) : nullptr;
}

IBSONDocumentPtr CreateBSONDocument() { return IBSONDocumentPtr(new TBSONDocument); }

IBSONDocumentPtr AsBSONDocument(const TVariant &value)
{
    // Both interface kinds are accepted; the returned pointer holds a reference of its own.
    IBSONDocument *doc = value.IsInterface() ? dynamic_cast<IBSONDocument *>(value.AsInterface()) : nullptr;
    if (!doc)
        throw EConvertError(QStringLiteral("Value does not hold a BSON document"));
    return IBSONDocumentPtr(doc);
}

// Builds from a flat key/value list in which "[" opens and "]" closes an embedded document: "a",
// 1, "b", "[", "c", 2, "]", "d", 3 gives {a: 1, b: {c: 2}, d: 3}.
IBSONDocumentPtr BuildBSONDocument(const std::vector<TVariant> &items)
{
    auto isText = [](const TVariant &v, const char *text) {
        return v.Kind() == VarKind::String && v.AsString() == QLatin1String(text);
    };
    IBSONDocumentPtr root = CreateBSONDocument();
    std::vector<IBSONDocumentPtr> open;
    open.reserve(8);
    open.push_back(root);
    for (size_t i = 0; i < items.size();) {
        if (isText(items[i], "]")) {
            // A surplus "]" at the root is ignored rather than closing the root.
            if (open.size() > 1)
                open.pop_back();
            ++i;
            continue;
        }
        if (isText(items[i], "["))
            throw Exception(QStringLiteral("BSON builder: embedded document needs key at index %1").arg(i));
        // Keys need not be strings; each one is converted by ToString.
        const QString key = items[i].ToString();
        // A key followed by "[" stores a new child document under the key, and the "[" is consumed
        // as that pair's value.
        if (i + 1 < items.size() && isText(items[i + 1], "[")) {
            IBSONDocumentPtr child = CreateBSONDocument();
            open.back()->Set_Item(key, TVariant(child));
            open.push_back(child);
        } else if (i + 1 >= items.size()) {
            throw Exception(QStringLiteral("BSON builder: last key is missing value"));
        } else {
            open.back()->Set_Item(key, items[i + 1]);
        }
        // Each key takes two items with its value or "["; an unclosed "[" at the end leaves the
        // document as built.
        i += 2;
    }
    return root;
}
