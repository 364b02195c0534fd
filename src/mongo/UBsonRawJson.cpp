#include "mongo/UBsonRawJson.h"

#include "mongo/UMemoryStream.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"

#include <QtEndian>
#include <cstring>

namespace {

// The frame of the bytes is broken: nothing after this point can be found.
struct TBroken
{
};

constexpr int kMaxDepth = 200;

// Walks a document's elements by their frames alone, without reading their
// values: every BSON type's size is known from its bytes.
class TRawWalker
{
public:
    explicit TRawWalker(QByteArray &bytes) : FData(bytes.data()), FSize(bytes.size()) {}

    // Calls key(name bytes) for each top-level key and, with deep, text(p, n)
    // for every key and string payload at any depth.
    template <typename K, typename T> void Walk(K key, T text, bool deep)
    {
        Document(0, key, text, deep, true);
    }

private:
    void Need(qsizetype n) const
    {
        if (n < 0 || n > FSize - FPos)
            throw TBroken();
    }
    qint32 Int32()
    {
        Need(4);
        const qint32 v = qFromLittleEndian<qint32>(FData + FPos);
        FPos += 4;
        return v;
    }
    void Skip(qsizetype n)
    {
        Need(n);
        FPos += n;
    }
    // A NUL-terminated name; its bytes without the NUL.
    std::pair<char *, qsizetype> CString()
    {
        const void *nul = std::memchr(FData + FPos, 0, size_t(FSize - FPos));
        if (!nul)
            throw TBroken();
        char *start = FData + FPos;
        const qsizetype len = static_cast<const char *>(nul) - start;
        FPos += len + 1;
        return {start, len};
    }
    template <typename T> void String(T text)
    {
        const qint32 len = Int32();
        if (len < 1)
            throw TBroken();
        Need(len);
        text(FData + FPos, qsizetype(len - 1));
        FPos += len;
    }

    template <typename K, typename T> void Document(int depth, K key, T text, bool deep, bool top)
    {
        if (depth > kMaxDepth)
            throw TBroken();
        const qsizetype start = FPos;
        const qint32 length = Int32();
        if (length < 5)
            throw TBroken();
        Need(length - 4);
        const qsizetype end = start + length;
        while (true) {
            Need(1);
            const quint8 type = quint8(FData[FPos++]);
            if (type == 0)
                break;
            const auto [name, nameLength] = CString();
            if (top)
                key(name, nameLength);
            if (deep)
                text(name, nameLength);
            Value(type, depth, key, text, deep);
            if (FPos > end)
                throw TBroken();
        }
        FPos = end;
    }

    template <typename K, typename T> void Value(quint8 type, int depth, K key, T text, bool deep)
    {
        const auto ignore = [](char *, qsizetype) {};
        switch (type) {
        case 0x01: // double
        case 0x09: // date
        case 0x11: // timestamp
        case 0x12: // int64
            Skip(8);
            return;
        case 0x02: // string
        case 0x0D: // code
        case 0x0E: // symbol
            if (deep)
                String(text);
            else
                String(ignore);
            return;
        case 0x03: // document
        case 0x04: // array
            Document(depth + 1, key, text, deep, false);
            return;
        case 0x05: { // binary
            const qint32 len = Int32();
            Skip(1);
            Skip(len);
            return;
        }
        case 0x06: // undefined
        case 0x0A: // null
        case 0x7F: // max key
        case 0xFF: // min key
            return;
        case 0x07: Skip(12); return;  // object id
        case 0x08: Skip(1); return;   // boolean
        case 0x0B: {                  // regular expression: pattern, options
            const auto [pattern, patternLength] = CString();
            const auto [options, optionsLength] = CString();
            if (deep) {
                text(pattern, patternLength);
                text(options, optionsLength);
            }
            return;
        }
        case 0x0C: // DB pointer: namespace, object id
            if (deep)
                String(text);
            else
                String(ignore);
            Skip(12);
            return;
        case 0x0F: { // code with scope: length, code, scope
            const qsizetype start = FPos;
            const qint32 length = Int32();
            if (deep)
                String(text);
            else
                String(ignore);
            Document(depth + 1, key, text, deep, false);
            if (FPos != start + length)
                throw TBroken();
            return;
        }
        case 0x10: Skip(4); return;  // int32
        case 0x13: Skip(16); return; // decimal
        default:
            // A type no specification knows: its size is unknown, so nothing
            // after it can be found.
            throw TBroken();
        }
    }

    char *FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

// Replaces each byte of a text that is not part of valid UTF-8 by "?": the
// same length, so every frame around it stays right.
void ReplaceInvalidUtf8(char *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(p[i]);
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        bool valid = follow >= 0 && i + follow < n;
        for (int k = 1; valid && k <= follow; ++k)
            valid = (static_cast<unsigned char>(p[i + k]) >> 6) == 0x2;
        if (valid && follow > 0 && !QUtf8StringView(p + i, follow + 1).isValidUtf8())
            valid = false; // overlong forms, surrogates, beyond U+10FFFF
        if (!valid) {
            p[i] = '?';
            ++i;
            continue;
        }
        i += follow + 1;
    }
}

QString DocumentJson(const QByteArray &bytes)
{
    TMemoryStream stream;
    stream.Assign(bytes);
    stream.SetPosition(0);
    const IBSONDocumentPtr document = CreateBSONDocument();
    document->Load(stream);
    return BsonToJson(document);
}

QString InvalidBson(QByteArrayView document)
{
    return QStringLiteral("{\"$invalidBson\":\"%1\"}").arg(QString::fromLatin1(document.toByteArray().toBase64()));
}

} // namespace

QString RawBsonToJson(QByteArrayView document)
{
    QByteArray bytes = document.toByteArray();
    try {
        return DocumentJson(bytes);
    } catch (const std::exception &) {
        // Shown as far as it can be: below.
    }
    try {
        TRawWalker(bytes).Walk([](char *, qsizetype) {}, ReplaceInvalidUtf8, true);
        return DocumentJson(bytes);
    } catch (const TBroken &) {
    } catch (const std::exception &) {
    }
    return InvalidBson(document);
}

QStringList RawBsonKeys(QByteArrayView document)
{
    QStringList keys;
    QByteArray bytes = document.toByteArray();
    try {
        TRawWalker(bytes).Walk([&keys](char *name, qsizetype n) { keys << QString::fromUtf8(name, n); },
                               [](char *, qsizetype) {}, false);
    } catch (const TBroken &) {
        // The keys before the break are all that can be known.
    }
    return keys;
}
