/*
 * Checks and reads OP_MSG replies in place, without decoding documents. OpMsgBodyOffset checks the
 * header, the flags, the optional CRC-32C checksum and the sections, and returns the offset of the
 * single body document. ReadCommandReply then walks that document with TRawDocument, picks out ok,
 * errmsg, code and the cursor, and records the offset of each batch document. Every length read
 * from the bytes is checked against the end of its enclosing document, and any violation throws
 * EMongoTransferError through Malformed. BuildFindCommand separately turns a legacy OP_QUERY into
 * a find command document.
 */
#include "mongo/mongoMsg.h"

#include "mongo/UMemoryStream.h"
#include "mongo/mongoWire.h"

#include <QtEndian>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The header holds message length, request id, response-to and opCode, the last read at offset 12.
constexpr int64_t HeaderSize = 16;
// The uint32 flag bits follow the header, so sections start at offset 20.
constexpr int64_t FlagsEnd = HeaderSize + 4;
constexpr int64_t MinDocumentSize = 5; // length and the closing NUL

// BSON element types whose value sizes the reader below must know to skip them.
namespace BsonType {
enum : uint8_t {
    Double = 0x01, String = 0x02, Document = 0x03, Array = 0x04, Binary = 0x05, Undefined = 0x06,
    ObjectId = 0x07, Boolean = 0x08, DateTime = 0x09, Null = 0x0A, Regex = 0x0B, DbPointer = 0x0C,
    Code = 0x0D, Symbol = 0x0E, CodeWithScope = 0x0F, Int32 = 0x10, Timestamp = 0x11, Int64 = 0x12,
    Decimal128 = 0x13, MinKey = 0xFF, MaxKey = 0x7F,
};
}

// Being [[noreturn]] lets FindNul and ValueSize end on this call without returning a value.
[[noreturn]] void Malformed(const QString &what)
{
    throw EMongoTransferError(QStringLiteral("MongoWire: malformed OP_MSG reply: ") + what);
}

// One element of a BSON document, located in the message bytes.
struct TElement
{
    uint8_t Type = 0;
    QByteArray Key;
    // Both offsets are absolute positions in the message bytes, not relative to the document.
    int64_t Value = 0; // offset of the value
    int64_t End = 0;   // offset after the value
};

// Walks the elements of one document in place. Every length comes from the
// network, so each is checked against the end of the enclosing document
// before it is used.
class TRawDocument
{
public:
    // limit is the offset the document may not pass. For example, offset 100, limit 150 and length
    // 30 give FPos 104 and FEnd 129. The room for the 4-byte length is checked before the length
    // is read.
    TRawDocument(const TMemoryStream &message, int64_t offset, int64_t limit) : FData(message.Data())
    {
        if (offset < 0 || limit - offset < MinDocumentSize)
            Malformed(QStringLiteral("document cut short"));
        const int32_t length = qFromLittleEndian<int32_t>(FData + offset);
        if (length < MinDocumentSize || length > limit - offset || FData[offset + length - 1] != 0)
            Malformed(QStringLiteral("invalid document length %1").arg(length));
        FPos = offset + 4;
        FEnd = offset + length - 1; // the closing NUL
    }

    // The next element, false at the end of the document.
    bool Next(TElement &e)
    {
        // FPos reaching FEnd means the closing NUL has been reached.
        if (FPos >= FEnd)
            return false;
        e.Type = uint8_t(FData[FPos++]);
        // The key must end before the document's closing NUL, otherwise FindNul throws.
        const int64_t keyEnd = FindNul(FPos);
        e.Key = QByteArray(FData + FPos, qsizetype(keyEnd - FPos));
        e.Value = keyEnd + 1;
        e.End = e.Value + ValueSize(e.Type, e.Value);
        if (e.End > FEnd)
            Malformed(QStringLiteral("element \"%1\" runs past its document").arg(QString::fromUtf8(e.Key)));
        FPos = e.End;
        return true;
    }

    // These read without bounds checks; callers pass the value offset of an element whose size
    // Next has checked against its type.
    int32_t Int32At(int64_t pos) const { return qFromLittleEndian<int32_t>(FData + pos); }
    int64_t Int64At(int64_t pos) const { return qFromLittleEndian<int64_t>(FData + pos); }
    double DoubleAt(int64_t pos) const { return qFromLittleEndian<double>(FData + pos); }
    bool BoolAt(int64_t pos) const { return FData[pos] != 0; }
    // A BSON string value (int32 length including the NUL, then the bytes).
    QString StringAt(const TElement &e) const
    {
        // The size minus the 4-byte length and the NUL; for "ok", End - Value is 7 and 2 bytes are
        // decoded.
        return QString::fromUtf8(FData + e.Value + 4, qsizetype(e.End - e.Value - 5));
    }
    // A number of any BSON numeric kind; 0 for anything else.
    double NumberAt(const TElement &e) const
    {
        switch (e.Type) {
        case BsonType::Double: return DoubleAt(e.Value);
        case BsonType::Int32: return Int32At(e.Value);
        case BsonType::Int64: return double(Int64At(e.Value));
        // A Boolean counts as a number, so ok: true reads as 1.
        case BsonType::Boolean: return BoolAt(e.Value) ? 1 : 0;
        default: return 0;
        }
    }

private:
    int64_t FindNul(int64_t from) const
    {
        for (int64_t i = from; i < FEnd; ++i)
            if (FData[i] == 0)
                return i;
        Malformed(QStringLiteral("unterminated name"));
    }

    // Positions are int64_t, so adding an int32 length taken from the network cannot overflow.
    int64_t Need(int64_t pos, int64_t size) const
    {
        if (size < 0 || pos + size > FEnd)
            Malformed(QStringLiteral("value runs past its document"));
        return size;
    }

    // extra counts the bytes outside the counted length: Binary's subtype byte, or DbPointer's
    // 12-byte id. minimum is 1 for strings because their length includes the NUL. A 3-byte binary
    // value spans 4 + 1 + 3 = 8 bytes.
    int64_t LengthPrefixed(int64_t pos, int64_t extra, int64_t minimum) const
    {
        Need(pos, 4);
        const int64_t n = Int32At(pos);
        if (n < minimum)
            Malformed(QStringLiteral("invalid value length %1").arg(n));
        return Need(pos, 4 + extra + n) ;
    }

    int64_t ValueSize(uint8_t type, int64_t pos) const
    {
        switch (type) {
        case BsonType::Double:
        case BsonType::DateTime:
        case BsonType::Timestamp:
        case BsonType::Int64: return Need(pos, 8);
        case BsonType::Int32: return Need(pos, 4);
        case BsonType::Boolean: return Need(pos, 1);
        case BsonType::ObjectId: return Need(pos, 12);
        case BsonType::Decimal128: return Need(pos, 16);
        case BsonType::Undefined:
        case BsonType::Null:
        case BsonType::MinKey:
        case BsonType::MaxKey: return 0;
        case BsonType::String:
        case BsonType::Code:
        case BsonType::Symbol: return LengthPrefixed(pos, 0, 1);
        case BsonType::DbPointer: return LengthPrefixed(pos, 12, 1);
        case BsonType::Binary: return LengthPrefixed(pos, 1, 0);
        case BsonType::Document:
        case BsonType::Array:
        case BsonType::CodeWithScope: {
            // Embedded documents, arrays and code with scope count their own 4-byte length, so the
            // size is n itself, unlike strings.
            Need(pos, 4);
            const int64_t n = Int32At(pos);
            if (n < MinDocumentSize)
                Malformed(QStringLiteral("invalid value length %1").arg(n));
            return Need(pos, n);
        }
        case BsonType::Regex: {
            // A regex is two NUL-terminated strings, pattern and options, and the size counts both
            // NULs: "ab\0i\0" is 5.
            const int64_t pattern = FindNul(pos);
            return FindNul(pattern + 1) + 1 - pos;
        }
        // An unknown type has no known size, so the walk cannot skip it and must stop.
        default: Malformed(QStringLiteral("unknown element type 0x%1").arg(type, 2, 16, QLatin1Char('0')));
        }
    }

    const char *FData;
    int64_t FPos = 0;
    int64_t FEnd = 0;
};

// A server's error code. One that is no whole 32-bit number (1e20, NaN,
// 43.5) is no code this client knows: 0, as for a reply without one.
int32_t ErrorCode(double value)
{
    // The negated test makes NaN return 0, because every comparison with NaN is false. The range
    // test comes before the cast because converting an out-of-range double to int32_t is
    // undefined.
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) ||
        value != std::trunc(value))
        return 0;
    return int32_t(value);
}

// limit is the end of the cursor element. Both firstBatch and nextBatch append to the same Batch,
// and other keys are skipped. Batch items are recorded only by offset; their elements are not
// walked here.
void ReadCursor(const TMemoryStream &message, const TElement &cursor, int64_t limit, TMongoCommandReply &reply)
{
    TRawDocument doc(message, cursor.Value, limit);
    TElement e;
    while (doc.Next(e)) {
        if (e.Key == "id") {
            if (e.Type == BsonType::Int64)
                reply.CursorId = doc.Int64At(e.Value);
            else if (e.Type == BsonType::Int32)
                reply.CursorId = doc.Int32At(e.Value);
            else
                Malformed(QStringLiteral("cursor id is not an integer"));
        } else if (e.Key == "firstBatch" || e.Key == "nextBatch") {
            if (e.Type != BsonType::Array)
                Malformed(QStringLiteral("cursor batch is not an array"));
            // The batch array is bounded by the end of its own element.
            TRawDocument batch(message, e.Value, e.End);
            TElement item;
            while (batch.Next(item)) {
                if (item.Type != BsonType::Document)
                    Malformed(QStringLiteral("cursor batch holds something other than documents"));
                reply.Batch.push_back(item.Value);
            }
        }
    }
}

} // namespace

uint32_t Crc32c(const char *data, int64_t size, uint32_t crc)
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1; // Castagnoli polynomial, reflected
            t[i] = c;
        }
        return t;
    }();
    // Inverting before and after lets a previous result be passed back as crc to continue over
    // more bytes; 0 starts a new checksum.
    crc = ~crc;
    for (int64_t i = 0; i < size; ++i)
        crc = table[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

int64_t OpMsgBodyOffset(const TMemoryStream &message)
{
    const char *p = message.Data();
    int64_t end = message.Size();
    // The message needs at least the header, the flags and one section kind byte.
    if (end < FlagsEnd + 1)
        Malformed(QStringLiteral("too short"));
    const int32_t opCode = qFromLittleEndian<int32_t>(p + 12);
    if (opCode != MongoOp::Msg)
        throw EMongoTransferError(QStringLiteral("MongoWire: expected an OP_MSG reply, got opcode %1").arg(opCode));
    const uint32_t flags = qFromLittleEndian<uint32_t>(p + HeaderSize);
    if (flags & MongoMsgFlag::ChecksumPresent) {
        if (end < FlagsEnd + 1 + 4)
            Malformed(QStringLiteral("too short for its checksum"));
        // The checksum covers every byte before it, header included, and the trailing 4 bytes are
        // then excluded from the section walk.
        end -= 4;
        const uint32_t expected = qFromLittleEndian<uint32_t>(p + end);
        if (Crc32c(p, end) != expected)
            Malformed(QStringLiteral("checksum does not match its contents"));
    }
    if (flags & MongoMsgFlag::MoreToCome)
        Malformed(QStringLiteral("the server announces more replies (exhaust), which were not asked for"));
    // Only the low 16 bits are required ones. ChecksumPresent is handled and MoreToCome was
    // refused above, so any other bit set among them is unknown. ExhaustAllowed lies outside the
    // mask and is ignored.
    const uint32_t unknown = flags & MongoMsgFlag::RequiredMask & ~uint32_t(MongoMsgFlag::ChecksumPresent);
    if (unknown)
        Malformed(QStringLiteral("unknown required flag bits 0x%1").arg(unknown, 0, 16));

    int64_t body = -1;
    // Each section must be kind 0, and a second one is refused. pos advances by the checked
    // document length: a body at 21 with length 30 moves pos to 51.
    for (int64_t pos = FlagsEnd; pos < end;) {
        const uint8_t kind = uint8_t(p[pos]);
        if (kind == 1)
            Malformed(QStringLiteral("document sequences (section kind 1) are not expected in replies"));
        if (kind != 0)
            Malformed(QStringLiteral("unknown section kind %1").arg(kind));
        if (body >= 0)
            Malformed(QStringLiteral("more than one body section"));
        body = pos + 1;
        if (end - body < MinDocumentSize)
            Malformed(QStringLiteral("document cut short"));
        const int32_t length = qFromLittleEndian<int32_t>(p + body);
        if (length < MinDocumentSize || length > end - body)
            Malformed(QStringLiteral("invalid document length %1").arg(length));
        pos = body + length;
    }
    if (body < 0)
        Malformed(QStringLiteral("no body section"));
    return body;
}

// Fields are matched by key. A non-string errmsg or non-document cursor is ignored. For repeated
// keys the last ok, code or cursor id wins, while batches from repeated cursors accumulate in
// Batch.
TMongoCommandReply ReadCommandReply(const TMemoryStream &message, int64_t offset)
{
    TMongoCommandReply reply;
    TRawDocument doc(message, offset, message.Size());
    TElement e;
    while (doc.Next(e)) {
        if (e.Key == "ok")
            reply.Ok = doc.NumberAt(e);
        else if (e.Key == "errmsg" && e.Type == BsonType::String)
            reply.ErrMsg = doc.StringAt(e);
        else if (e.Key == "code")
            reply.Code = ErrorCode(doc.NumberAt(e));
        else if (e.Key == "cursor" && e.Type == BsonType::Document) {
            reply.HasCursor = true;
            ReadCursor(message, e, e.End, reply);
        }
    }
    return reply;
}

// ---- find commands from legacy queries ----

namespace {

namespace LegacyQueryFlag {
// The bits of the legacy OP_QUERY flags word that have find-command options.
enum : int32_t { Tailable = 2, NoCursorTimeout = 16, AwaitData = 32, Partial = 128 };
}

// Query modifiers of a {$query: ...} wrapper and the find option each became.
struct TModifier
{
    const char *Legacy;
    const char *Find;
};
// Keys must match exactly; any key missing from this table is refused by BuildFindCommand.
constexpr TModifier Modifiers[] = {
    {"$orderby", "sort"}, {"$hint", "hint"}, {"$comment", "comment"}, {"$maxTimeMS", "maxTimeMS"},
    {"$max", "max"}, {"$min", "min"}, {"$returnKey", "returnKey"}, {"$showDiskLoc", "showRecordId"},
};

// A null pointer counts as empty, so no projection is sent.
bool IsEmptyDocument(const IBSONDocumentPtr &doc) { return !doc || doc->ToPairArray().AsArray().Items().empty(); }

} // namespace

IBSONDocumentPtr BuildFindCommand(const QString &collection, const IBSONDocumentPtr &query,
                                  const IBSONDocumentPtr &fields, int32_t flags, int32_t numberToSkip,
                                  int32_t numberToReturn)
{
    IBSONDocumentPtr find = CreateBSONDocument();
    // find is set first because the server takes the first key as the command name.
    find->Set_Item(QStringLiteral("find"), collection);

    // Without a $query wrapper, the whole query document, including any $-keys, becomes the
    // filter.
    IBSONDocumentPtr filter = query ? query : CreateBSONDocument();
    std::vector<std::pair<QString, TVariant>> options;
    const TVariant wrapped = query ? query->Get_Item(QStringLiteral("$query")) : TVariant();
    if (!wrapped.IsNull() && !wrapped.IsEmpty()) {
        if (wrapped.Kind() != VarKind::Unknown || !wrapped.AsInterface())
            throw EMongoQueryError(QStringLiteral("MongoWire.Query: $query must hold a document"));
        filter = AsBSONDocument(wrapped);
        const TVariant pairs = query->ToPairArray();
        const auto &items = pairs.AsArray().Items();
        // The pair array alternates key and value, and i + 1 < size guards against a trailing key
        // without a value.
        for (size_t i = 0; i + 1 < items.size(); i += 2) {
            const QString key = items[i].ToString();
            if (key == QLatin1String("$query"))
                continue;
            const TModifier *m = std::find_if(std::begin(Modifiers), std::end(Modifiers),
                                              [&](const TModifier &x) { return key == QLatin1String(x.Legacy); });
            if (m == std::end(Modifiers))
                throw EMongoQueryError(
                    QStringLiteral("MongoWire.Query: the query modifier \"%1\" has no find-command equivalent").arg(key));
            // Options are collected and set only after the filter, so the error for an unknown
            // modifier leaves no half-built command to the caller.
            options.emplace_back(QString::fromLatin1(m->Find), items[i + 1]);
        }
    }
    find->Set_Item(QStringLiteral("filter"), TVariant(filter));
    for (const auto &[name, value] : options)
        find->Set_Item(name, value);
    if (!IsEmptyDocument(fields))
        find->Set_Item(QStringLiteral("projection"), TVariant(fields));
    if (numberToSkip > 0)
        find->Set_Item(QStringLiteral("skip"), numberToSkip);
    // Legacy numberToReturn: negative or 1 is one batch and no cursor; above
    // that a batch size; 0 the server's default.
    if (numberToReturn < 0 || numberToReturn == 1) {
        // std::abs of INT32_MIN would overflow, so that value becomes INT32_MAX. For example, -5
        // gives limit 5, batchSize 5 and singleBatch.
        const int32_t n = numberToReturn == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                                 : std::abs(numberToReturn);
        find->Set_Item(QStringLiteral("limit"), n);
        find->Set_Item(QStringLiteral("batchSize"), n);
        find->Set_Item(QStringLiteral("singleBatch"), true);
    } else if (numberToReturn > 1) {
        // 0 adds nothing, leaving the server's default batch size.
        find->Set_Item(QStringLiteral("batchSize"), numberToReturn);
    }
    if (flags & LegacyQueryFlag::Tailable)
        find->Set_Item(QStringLiteral("tailable"), true);
    if (flags & LegacyQueryFlag::NoCursorTimeout)
        find->Set_Item(QStringLiteral("noCursorTimeout"), true);
    if (flags & LegacyQueryFlag::AwaitData)
        find->Set_Item(QStringLiteral("awaitData"), true);
    if (flags & LegacyQueryFlag::Partial)
        find->Set_Item(QStringLiteral("allowPartialResults"), true);
    return find;
}
