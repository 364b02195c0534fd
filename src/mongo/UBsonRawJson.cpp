/*
 * Turns raw BSON bytes into relaxed Extended JSON by walking the element frames directly:
 * TRawJsonWriter keeps a cursor into the borrowed bytes, and Document reads one document's
 * elements and hands each to Value, which formats it by its type byte and recurses for nested
 * documents. Any length, terminator or type that does not fit the bytes throws TBroken, which
 * RawBsonToJson turns into a base64 fallback and RawBsonKeys into the keys found so far.
 */
#include "mongo/UBsonRawJson.h"

#include "mongo/bsonUtils.h"

#include <QDate>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// The frame of the bytes is broken: nothing after this point can be found.
struct TBroken
{
};

// Each nested document or array recurses one level deeper, so this bounds the recursion depth
// however deeply the input nests.
constexpr int kMaxDepth = 200;
constexpr qint64 kMsPerDay = 86400000;
// 9999-12-31T23:59:59.999Z: the last moment relaxed Extended JSON writes as
// an ISO-8601 text; moments outside 1970..9999 are written as numbers.
constexpr qint64 kLastIsoMs = 253402300799999;

// Two lowercase hex digits per byte, e.g. the 12 bytes of an object id give 24 characters.
void AppendHex(QString &out, const char *p, qsizetype n)
{
    out += QString::fromLatin1(QByteArray(p, n).toHex());
}

// A JSON string: the text's UTF-8 bytes, a stray byte as U+FFFD.
void AppendString(QString &out, const char *p, qsizetype n)
{
    out += u'"';
    for (const QChar c : QString::fromUtf8(p, n)) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// Only called for 0 to kLastIsoMs, so days and rest are never negative; e.g. 90061001 ms is day 1
// with 3661001 ms left, giving 1970-01-02T01:01:01.001Z.
QString DateText(qint64 ms)
{
    const qint64 days = ms / kMsPerDay;
    const qint64 rest = ms % kMsPerDay;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(rest / 3600000, 2, 10, QLatin1Char('0'))
        .arg(rest / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(rest / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 1000, 3, 10, QLatin1Char('0'));
}

QString DoubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("{\"$numberDouble\": \"NaN\"}");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("{\"$numberDouble\": \"Infinity\"}")
                     : QStringLiteral("{\"$numberDouble\": \"-Infinity\"}");
    // The shortest text that reads back as the same double, e.g. 3 gives "3" and then "3.0", while
    // 1.5 and 1e+20 stay as they are.
    QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    // A double stays a double when read back.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1String(".0");
    return text;
}

// Reads a document's elements by their frames and writes them as relaxed
// Extended JSON; every BSON type's size is known from its bytes.
class TRawJsonWriter
{
public:
    explicit TRawJsonWriter(QByteArrayView bytes) : FData(bytes.data()), FSize(bytes.size()) {}

    // The document at the start of the bytes; its top-level keys to `keys`
    // as they are met, so that a break still leaves the keys before it.
    void Write(QString &out, QStringList *keys) { Document(out, 0, false, keys); }

private:
    void Need(qsizetype n) const
    {
        // The n < 0 test rejects negative lengths read from the bytes, and comparing with the
        // remaining count avoids overflowing FPos + n.
        if (n < 0 || n > FSize - FPos)
            throw TBroken();
    }
    const char *Take(qsizetype n)
    {
        Need(n);
        const char *p = FData + FPos;
        FPos += n;
        return p;
    }
    qint32 Int32() { return qFromLittleEndian<qint32>(Take(4)); }
    qint64 Int64() { return qFromLittleEndian<qint64>(Take(8)); }
    // A NUL-terminated name.
    std::pair<const char *, qsizetype> CString()
    {
        // The search stops at the end of the bytes, so a name without a NUL throws instead of
        // reading past them; the cursor moves past the NUL.
        const void *nul = std::memchr(FData + FPos, 0, size_t(FSize - FPos));
        if (!nul)
            throw TBroken();
        const char *start = FData + FPos;
        const qsizetype len = static_cast<const char *>(nul) - start;
        FPos += len + 1;
        return {start, len};
    }
    // A length-prefixed string with its NUL.
    std::pair<const char *, qsizetype> String()
    {
        // The stored length counts the trailing NUL, so an empty string is stored as 1 and "ab" as
        // 3; the NUL is checked and left out of the returned length.
        const qint32 len = Int32();
        if (len < 1)
            throw TBroken();
        const char *p = Take(len);
        if (p[len - 1] != '\0')
            throw TBroken();
        return {p, qsizetype(len - 1)};
    }

    void Document(QString &out, int depth, bool array, QStringList *keys)
    {
        if (depth > kMaxDepth)
            throw TBroken();
        const qsizetype start = FPos;
        // The length covers its own four bytes and the closing zero byte, so 5 is the empty
        // document; Need then checks that the whole frame is present before any element is read.
        const qint32 length = Int32();
        if (length < 5)
            throw TBroken();
        Need(length - 4);
        const qsizetype end = start + length;
        out += array ? u'[' : u'{';
        bool first = true;
        while (true) {
            const auto type = quint8(*Take(1));
            if (type == 0)
                break;
            const auto [name, nameLength] = CString();
            // The key is added before its value is parsed, so a break inside the value still
            // leaves that key; nested documents pass no list, so only top-level keys are
            // collected.
            if (keys)
                *keys << QString::fromUtf8(name, nameLength);
            if (!first)
                out += QLatin1String(", ");
            first = false;
            // Array element names are their indexes and are dropped; only the values are written.
            if (!array) {
                AppendString(out, name, nameLength);
                out += QLatin1String(": ");
            }
            Value(out, type, depth);
            // An element running past the declared end throws at once, and after the terminator
            // the cursor must sit exactly on the end, so a length that disagrees with the content
            // counts as broken.
            if (FPos > end)
                throw TBroken();
        }
        if (FPos != end)
            throw TBroken();
        out += array ? u']' : u'}';
    }

    void Value(QString &out, quint8 type, int depth)
    {
        switch (type) {
        case 0x01: { // double
            const quint64 bits = qFromLittleEndian<quint64>(Take(8));
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out += DoubleText(d);
            return;
        }
        case 0x02: { // string
            const auto [p, n] = String();
            AppendString(out, p, n);
            return;
        }
        case 0x03: Document(out, depth + 1, false, nullptr); return;
        case 0x04: Document(out, depth + 1, true, nullptr); return;
        case 0x05: { // binary
            // A negative length makes Take throw; the subtype is written as two hex digits, e.g. 4
            // as "04".
            const qint32 len = Int32();
            const auto subtype = quint8(*Take(1));
            const char *p = Take(len);
            out += QLatin1String("{\"$binary\": {\"base64\": \"") +
                   QString::fromLatin1(QByteArray(p, len).toBase64()) +
                   QStringLiteral("\", \"subType\": \"%1\"}}").arg(subtype, 2, 16, QLatin1Char('0'));
            return;
        }
        case 0x06: out += QLatin1String("{\"$undefined\": true}"); return;
        case 0x07: // object id
            out += QLatin1String("{\"$oid\": \"");
            AppendHex(out, Take(12), 12);
            out += QLatin1String("\"}");
            return;
        case 0x08: out += *Take(1) ? QLatin1String("true") : QLatin1String("false"); return;
        case 0x09: { // date
            const qint64 ms = Int64();
            // Moments from the epoch to the end of year 9999 are written as ISO text; others, e.g.
            // -1, become {"$date": {"$numberLong": "-1"}}.
            if (ms >= 0 && ms <= kLastIsoMs)
                out += QLatin1String("{\"$date\": \"") + DateText(ms) + QLatin1String("\"}");
            else
                out += QStringLiteral("{\"$date\": {\"$numberLong\": \"%1\"}}").arg(ms);
            return;
        }
        case 0x0A: out += QLatin1String("null"); return;
        case 0x0B: { // regular expression: pattern, options
            const auto [pattern, patternLength] = CString();
            const auto [options, optionsLength] = CString();
            out += QLatin1String("{\"$regularExpression\": {\"pattern\": ");
            AppendString(out, pattern, patternLength);
            out += QLatin1String(", \"options\": ");
            AppendString(out, options, optionsLength);
            out += QLatin1String("}}");
            return;
        }
        case 0x0C: { // DB pointer: namespace, object id
            const auto [ns, nsLength] = String();
            out += QLatin1String("{\"$dbPointer\": {\"$ref\": ");
            AppendString(out, ns, nsLength);
            out += QLatin1String(", \"$id\": {\"$oid\": \"");
            AppendHex(out, Take(12), 12);
            out += QLatin1String("\"}}}");
            return;
        }
        case 0x0D: { // code
            const auto [p, n] = String();
            out += QLatin1String("{\"$code\": ");
            AppendString(out, p, n);
            out += u'}';
            return;
        }
        case 0x0E: { // symbol
            const auto [p, n] = String();
            out += QLatin1String("{\"$symbol\": ");
            AppendString(out, p, n);
            out += u'}';
            return;
        }
        case 0x0F: { // code with scope: length, code, scope
            // The outer length spans itself, the code string and the scope document, and is
            // checked once all three are read.
            const qsizetype start = FPos;
            const qint32 length = Int32();
            const auto [p, n] = String();
            out += QLatin1String("{\"$code\": ");
            AppendString(out, p, n);
            out += QLatin1String(", \"$scope\": ");
            Document(out, depth + 1, false, nullptr);
            out += u'}';
            if (FPos != start + length)
                throw TBroken();
            return;
        }
        // In the relaxed form, 32-bit and 64-bit integers are written as plain JSON numbers.
        case 0x10: out += QString::number(Int32()); return;
        case 0x11: { // timestamp: increment, then seconds
            // Stored increment first, but written with the seconds as t before i.
            const quint32 increment = quint32(Int32());
            const quint32 seconds = quint32(Int32());
            out += QStringLiteral("{\"$timestamp\": {\"t\": %1, \"i\": %2}}").arg(seconds).arg(increment);
            return;
        }
        case 0x12: out += QString::number(Int64()); return;
        case 0x13: // decimal
            out += QLatin1String("{\"$numberDecimal\": \"") + Decimal128Text(Take(16)) + QLatin1String("\"}");
            return;
        case 0x7F: out += QLatin1String("{\"$maxKey\": 1}"); return;
        case 0xFF: out += QLatin1String("{\"$minKey\": 1}"); return;
        default:
            // A type no BSON version knows: its size is unknown, so nothing
            // after it can be found.
            throw TBroken();
        }
    }

    const char *FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

} // namespace

QString RawBsonToJson(QByteArrayView document)
{
    QString json;
    try {
        // Only the first document's declared length is read; any bytes after it are ignored.
        TRawJsonWriter(document).Write(json, nullptr);
        return json;
    } catch (const TBroken &) {
    }
    // On a break the partial text is dropped, and the whole input, not only its first document, is
    // kept as base64.
    json = QLatin1String("{\"$invalidBson\": \"") + QString::fromLatin1(document.toByteArray().toBase64()) +
           QLatin1String("\"}");
    return json;
}

QStringList RawBsonKeys(QByteArrayView document)
{
    QStringList keys;
    QString scratch;
    try {
        // The JSON text is built only to walk the frames and is thrown away.
        TRawJsonWriter(document).Write(scratch, &keys);
    } catch (const TBroken &) {
        // The keys before the break are all that can be known.
    }
    return keys;
}
