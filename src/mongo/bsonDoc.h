#pragma once

#include "mongo/UVariant.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <vector>

class TMemoryStream;

// A BSON document could not be read or written. Reading a source document
// is where it comes from in a run, so it is a source read error.
class EBSONException : public ESourceReadError
{
public:
    explicit EBSONException(QString message) : ESourceReadError(std::move(message)) {}
};

// Bounds that protect the decoder against hostile input. The size is
// MongoDB's 16 MiB document limit plus room for the envelope of a command
// reply around a full-size document; the depth keeps recursion far from the
// stack's end (MongoDB itself refuses nesting beyond 100 to 200 levels).
constexpr int32_t MaxBSONDocumentSize = 16 * 1024 * 1024 + 16 * 1024;
constexpr int MaxBSONNestingDepth = 200;

// A document as an ordered list of named variant values. Handed around by
// reference count; the reader loads row after row into one document, so
// values are cleared and reloaded rather than the object rebuilt.
class IBSONDocument : public IInterface
{
public:
    // Null when the key is absent or not set by the current load.
    virtual TVariant Get_Item(const QString &key) = 0;
    // The kind Get_Item would give, without copying the value.
    virtual TVarKind KindOf(const QString &key) = 0;
    // The value Get_Item would give, without copying it; null when Get_Item
    // would give Null for a missing key. Valid until the document changes.
    virtual const TVariant *Find(const QString &key) = 0;
    // Inserts or replaces; a new key goes to the end of the element order.
    virtual void Set_Item(const QString &key, const TVariant &value) = 0;
    // Two dimensions [0..n-1, 0..1] of kind Variant: key and value per
    // visible element, in element order.
    virtual TVariant ToPairArray() = 0;
    // Releases the values but keeps keys, slots and embedded documents.
    virtual void ClearValues() = 0;
    // Every key slot the document has had since it was created, set by the
    // current load or not, in the order the keys first came; a key new to
    // the document is appended.
    virtual int32_t SlotCount() const = 0;
    virtual const QString &SlotKey(int32_t index) const = 0;
    // The slot's value when the current load set it, else null.
    virtual const TVariant *SlotValue(int32_t index) const = 0;
    // The visible elements in the order the current load met them (a key
    // set afterwards comes last): the slot of the position-th of
    // ElementCount(). Slots keep the order keys first came in, which an
    // earlier row may have decided; a writer walks these instead.
    virtual int32_t ElementCount() const = 0;
    virtual int32_t ElementSlot(int32_t position) const = 0;

    // Reads one document at the stream's position and leaves the position
    // after it; EBSONException on malformed input.
    virtual void Load(TMemoryStream &stream) = 0;
    // Writes the document at the stream's position.
    virtual void Save(TMemoryStream &stream, bool clearDirty) = 0;
    virtual bool IsDirty() const = 0;
};
using IBSONDocumentPtr = TIntfPtr<IBSONDocument>;

class TBSONDocument final : public IBSONDocument
{
public:
    TBSONDocument() = default;
    TBSONDocument(const TBSONDocument &) = delete;
    TBSONDocument &operator=(const TBSONDocument &) = delete;

    void AddRef() noexcept override { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override;

    TVariant Get_Item(const QString &key) override;
    TVarKind KindOf(const QString &key) override;
    const TVariant *Find(const QString &key) override;
    void Set_Item(const QString &key, const TVariant &value) override;
    TVariant ToPairArray() override;
    void ClearValues() override;
    int32_t SlotCount() const override { return int32_t(FElements.size()); }
    const QString &SlotKey(int32_t index) const override { return FElements.at(size_t(index)).Key; }
    const TVariant *SlotValue(int32_t index) const override
    {
        const TElement &e = FElements.at(size_t(index));
        return e.Generation == FLoadGeneration ? &e.Value : nullptr;
    }
    int32_t ElementCount() const override { return int32_t(FOrder.size()); }
    int32_t ElementSlot(int32_t position) const override { return FOrder.at(size_t(position)); }
    void Load(TMemoryStream &stream) override;
    void Save(TMemoryStream &stream, bool clearDirty) override;
    bool IsDirty() const override { return FDirty; }

private:
    struct TElement
    {
        int32_t SortedSlot = 0;   // element index of the SortedSlot-th key in key order
        uint32_t Generation = 0;  // load generation when the value was last set
        uint32_t OrderEpoch = 0;  // FOrderEpoch when the element joined FOrder
        QString Key;
        QByteArray Utf8Key;       // as written to BSON; lets a reload match keys without decoding
        TVariant Value;
    };

    ~TBSONDocument() = default;

    // Finds key; on a miss records the insertion point in the sorted index.
    bool Lookup(const QString &key);
    // Index of the element holding key, appended when missing.
    int32_t ElementFor(const QString &key, QByteArray utf8Key);
    void Store(int32_t index, TVariant &&value);
    void LoadNested(TMemoryStream &stream, int depth);
    void SaveElements(TMemoryStream &stream, bool clearDirty);

    std::atomic<int> FRefCount{0};
    bool FDirty = false;
    std::vector<TElement> FElements;  // Count is its size
    uint32_t FLoadGeneration = 0;
    std::vector<int32_t> FOrder;      // slots of the visible elements, in this load's order
    uint32_t FOrderEpoch = 1;         // a new one for every load
    int32_t FLastIndex = 0;
    int32_t FLastSortedPos = 0;
    bool FLastMatched = false;
};

IBSONDocumentPtr CreateBSONDocument();
// The document a value holds; EConvertError when it holds none.
IBSONDocumentPtr AsBSONDocument(const TVariant &value);
// Builds a document from alternating keys and values; a value "[" opens an
// embedded document under the preceding key and "]" closes it:
// BuildBSONDocument({"find", "c", "filter", "[", "a", 1, "]"}).
IBSONDocumentPtr BuildBSONDocument(const std::vector<TVariant> &items);
inline IBSONDocumentPtr BuildBSONDocument(std::initializer_list<TVariant> items)
{
    return BuildBSONDocument(std::vector<TVariant>(items));
}

// A BSON value that no variant kind holds: Decimal128, timestamp, MinKey,
// MaxKey, undefined, DBPointer, code with scope, and binary data of the
// subtypes other than 0, 2, 3, 4 and 6. Kept as its element type and value
// bytes, so that it is written back unchanged; shown as MongoDB's Extended
// JSON shows it (bsonUtils). Carried by a variant of kind Dispatch.
class TBSONRawValue final : public IInterface
{
public:
    TBSONRawValue(uint8_t type, QByteArray bytes) : FType(type), FBytes(std::move(bytes)) {}
    TBSONRawValue(const TBSONRawValue &) = delete;
    TBSONRawValue &operator=(const TBSONRawValue &) = delete;

    void AddRef() noexcept override { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override;

    // The BSON element type (0x13 for Decimal128, 0x11 for a timestamp...).
    uint8_t Type() const noexcept { return FType; }
    // The value's bytes as they follow the element's key.
    const QByteArray &Bytes() const noexcept { return FBytes; }

private:
    ~TBSONRawValue() = default;

    std::atomic<int> FRefCount{0};
    uint8_t FType;
    QByteArray FBytes;
};

// BSON element types held as TBSONRawValue.
namespace BSONRawType {
enum : uint8_t {
    Binary = 0x05,
    Undefined = 0x06,
    DBPointer = 0x0C,
    CodeWithScope = 0x0F,
    Timestamp = 0x11,
    Decimal128 = 0x13,
    MaxKey = 0x7F,
    MinKey = 0xFF,
};
}

// A variant of kind Dispatch holding the raw value.
TVariant MakeBSONRawValue(uint8_t type, QByteArray bytes);
// The raw value a variant holds; null when it holds none.
const TBSONRawValue *AsBSONRawValue(const TVariant &value) noexcept;

// Texts that stand for BSON types that have no variant kind of their own.
extern const QString BSONJavaScriptPrefix; // U+FFF1 "bsonJavaScriptCode" U+FFF2
extern const QString BSONRegExPrefix;      // U+FFF1 "bsonRegEx" U+FFF2
// "ObjectID(\"" + 24 lower-case hex digits + "\")"
QString ObjectIdText(const unsigned char bytes[12]);
