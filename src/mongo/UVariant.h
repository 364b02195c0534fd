#pragma once

#include "parsing/UConvertError.h"
#include "parsing/UDateValue.h"
#include "platform/UExceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Kind codes of TVariant. They are the OLE Automation variant type codes
// because the codes are visible behaviour: error texts print them and the
// MongoDB reader renders column text by them (an array of documents is 8205).
using TVarKind = uint16_t;
namespace VarKind {
enum : TVarKind {
    Empty = 0,
    Null = 1,
    SmallInt = 2,  // 16-bit
    Integer = 3,   // 32-bit
    Single = 4,
    Double = 5,
    Currency = 6,  // 64-bit fixed point, four decimals
    Date = 7,      // days since 1899-12-30
    String = 8,
    Dispatch = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,  // only as an array element kind
    Unknown = 13,  // an interface; an embedded document
    Decimal = 14,
    ShortInt = 16,
    Byte = 17,
    Word = 18,
    LongWord = 19,
    Int64 = 20,
    UInt64 = 21,
    TypeMask = 0x0FFF,
    Array = 0x2000,
    ByRef = 0x4000,
};
}

// An operation the value or object does not support ("Not Implemented").
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};


// Base of the objects a variant can hold by reference (kinds Unknown and
// Dispatch). Reference counted because documents are shared between the
// cursor, the reader and the values that embed them.
class IInterface
{
public:
    virtual void AddRef() noexcept = 0;
    virtual void Release() noexcept = 0;

protected:
    ~IInterface() = default;
};

// Owning reference to an IInterface object: AddRef on copy, Release on drop.
template <class T>
class TIntfPtr
{
public:
    TIntfPtr() noexcept = default;
    TIntfPtr(std::nullptr_t) noexcept {}
    // Takes a new reference to obj (which may be null).
    explicit TIntfPtr(T *obj) noexcept : FObj(obj)
    {
        if (FObj)
            FObj->AddRef();
    }
    TIntfPtr(const TIntfPtr &other) noexcept : TIntfPtr(other.FObj) {}
    TIntfPtr(TIntfPtr &&other) noexcept : FObj(std::exchange(other.FObj, nullptr)) {}
    // Upcasts only (a document reference becomes an interface reference).
    template <class U>
        requires std::is_convertible_v<U *, T *>
    TIntfPtr(const TIntfPtr<U> &other) noexcept : TIntfPtr(static_cast<T *>(other.get()))
    {
    }
    ~TIntfPtr()
    {
        if (FObj)
            FObj->Release();
    }
    TIntfPtr &operator=(TIntfPtr other) noexcept
    {
        std::swap(FObj, other.FObj);
        return *this;
    }

    T *get() const noexcept { return FObj; }
    T *operator->() const noexcept { return FObj; }
    T &operator*() const noexcept { return *FObj; }
    explicit operator bool() const noexcept { return FObj != nullptr; }
    bool operator==(const TIntfPtr &other) const noexcept { return FObj == other.FObj; }

private:
    T *FObj = nullptr;
};

class TVarArray;

// The tagged value BSON documents, the JSON conversion and the MongoDB reader
// pass around. Scalars live inline (no heap); texts share Qt's implicitly
// shared storage; arrays are immutable once built and shared between copies.
class TVariant
{
public:
    TVariant() noexcept : FKind(VarKind::Empty) { FBits = 0; }
    TVariant(bool value) noexcept : FKind(VarKind::Boolean) { FBool = value; }
    TVariant(int32_t value) noexcept : FKind(VarKind::Integer) { FInt64 = value; }
    TVariant(int64_t value) noexcept : FKind(VarKind::Int64) { FInt64 = value; }
    TVariant(double value) noexcept : FKind(VarKind::Double) { FDouble = value; }
    TVariant(const QString &value) : FKind(VarKind::String) { new (&FString) QString(value); }
    TVariant(QString &&value) noexcept : FKind(VarKind::String) { new (&FString) QString(std::move(value)); }
    TVariant(const char *utf8) : TVariant(QString::fromUtf8(utf8)) {}
    // An interface value (kind Unknown); a null pointer is an empty reference.
    TVariant(const TIntfPtr<IInterface> &intf) noexcept;
    template <class T>
        requires std::is_convertible_v<T *, IInterface *>
    TVariant(const TIntfPtr<T> &intf) noexcept : TVariant(TIntfPtr<IInterface>(intf))
    {
    }
    TVariant(std::shared_ptr<const TVarArray> array) noexcept;
    // An interface value of kind Dispatch: an object that is not a document.
    static TVariant MakeDispatch(const TIntfPtr<IInterface> &intf) noexcept;

    static TVariant MakeNull() noexcept;
    static TVariant MakeSmallInt(int16_t value) noexcept { return MakeInt(VarKind::SmallInt, value); }
    static TVariant MakeShortInt(int8_t value) noexcept { return MakeInt(VarKind::ShortInt, value); }
    static TVariant MakeByte(uint8_t value) noexcept { return MakeInt(VarKind::Byte, value); }
    static TVariant MakeWord(uint16_t value) noexcept { return MakeInt(VarKind::Word, value); }
    static TVariant MakeLongWord(uint32_t value) noexcept { return MakeInt(VarKind::LongWord, value); }
    static TVariant MakeUInt64(uint64_t value) noexcept;
    static TVariant MakeSingle(float value) noexcept;
    static TVariant MakeDate(double days) noexcept;
    // Currency from its scaled 64-bit form (value × 10,000).
    static TVariant MakeCurrency(int64_t scaled) noexcept { return MakeInt(VarKind::Currency, scaled); }
    // Kinds this system never produces but must recognise (Error, Decimal,
    // Dispatch with no object, by-reference values).
    static TVariant MakeOfKind(TVarKind kind) noexcept;

    TVariant(const TVariant &other);
    TVariant(TVariant &&other) noexcept;
    TVariant &operator=(const TVariant &other);
    TVariant &operator=(TVariant &&other) noexcept;
    ~TVariant() { Reset(); }

    TVarKind Kind() const noexcept { return FKind; }
    TVarKind BaseKind() const noexcept { return FKind & VarKind::TypeMask; }
    bool IsEmpty() const noexcept { return FKind == VarKind::Empty; }
    bool IsNull() const noexcept { return FKind == VarKind::Null; }
    bool IsArray() const noexcept { return (FKind & VarKind::Array) != 0; }
    bool IsInterface() const noexcept { return FKind == VarKind::Unknown || FKind == VarKind::Dispatch; }
    // Integer kinds SmallInt to UInt64 (not Currency).
    bool IsInteger() const noexcept;
    // Integer, floating-point and Currency kinds.
    bool IsNumber() const noexcept;

    // Raw access; valid only for the matching kinds.
    bool AsBoolean() const noexcept { return FBool; }
    int64_t AsInt64() const noexcept { return FInt64; } // every signed integer kind and Currency's scaled form
    uint64_t AsUInt64() const noexcept { return FUInt64; }
    double AsDouble() const noexcept { return FDouble; } // Double and Date
    float AsSingle() const noexcept { return FSingle; }
    const QString &AsString() const noexcept { return FString; }
    IInterface *AsInterface() const noexcept { return FIntf; }
    const TVarArray &AsArray() const noexcept { return *FArray; }
    const std::shared_ptr<const TVarArray> &ArrayRef() const noexcept { return FArray; }

    // Conversions as the MongoDB side needs them; EConvertError on failure.
    double ToDouble() const;
    int32_t ToInt32() const;   // rounds floating-point values half to even
    QString ToString() const;  // Null and Empty give an empty text
    // True when the value is a number (or a numeric text) equal to value;
    // how replies' "ok" fields are tested.
    bool NumberEquals(double value) const noexcept;

private:
    static TVariant MakeInt(TVarKind kind, int64_t value) noexcept;
    void Reset() noexcept;
    void CopyFrom(const TVariant &other);
    void MoveFrom(TVariant &&other) noexcept;

    TVarKind FKind;
    union {
        uint64_t FBits;
        bool FBool;
        int64_t FInt64;
        uint64_t FUInt64;
        double FDouble;
        float FSingle;
        IInterface *FIntf;
        QString FString;
        std::shared_ptr<const TVarArray> FArray;
    };
};

// Bounds of one array dimension.
struct TVarBound
{
    int32_t Low = 0;
    int32_t Count = 0;
};

// A variant array: one or two dimensions, an element kind, and the values in
// row-major order. Byte arrays keep their bytes packed, since binary payloads
// can be large and are never looked at element by element.
class TVarArray
{
public:
    // One dimension [0..n-1].
    TVarArray(TVarKind elementKind, std::vector<TVariant> items);
    // Any dimensions; items.size() must be the product of the counts.
    TVarArray(TVarKind elementKind, std::vector<TVarBound> bounds, std::vector<TVariant> items);
    // A one-dimensional Byte array [0..n-1].
    explicit TVarArray(QByteArray bytes);

    TVarKind ElementKind() const noexcept { return FElementKind; }
    int DimCount() const noexcept { return FDimCount; }
    const TVarBound &Bound(int dim) const;
    int Count() const noexcept;  // all elements
    bool IsBytes() const noexcept { return FElementKind == VarKind::Byte; }
    // Element by flat (row-major) index.
    TVariant Item(int index) const;
    // Non-byte arrays only: the elements without copying.
    const std::vector<TVariant> &Items() const noexcept { return FItems; }
    const QByteArray &Bytes() const noexcept { return FBytes; }

private:
    TVarKind FElementKind;
    // The bounds of up to two dimensions inline: an array per BSON array of
    // every row must not cost an allocation for its bounds.
    int FDimCount = 1;
    TVarBound FBounds[2];
    std::vector<TVarBound> FMoreBounds; // beyond the second dimension
    std::vector<TVariant> FItems;
    QByteArray FBytes;
};

// Builders for the array values used across the MongoDB side.
TVariant MakeVarArray(TVarKind elementKind, std::vector<TVariant> items);
TVariant MakeByteArray(QByteArray bytes);
// The bytes of a Byte array value; EConvertError for anything else.
QByteArray VarToBytes(const TVariant &value);

// Date values: days since 1899-12-30, the fraction being the time of day,
// with the conversions of the value parsing (one rule for the whole system).
namespace MongoDate {
constexpr double UnixEpochDays = kUnixEpochDateValue; // 1970-01-01
using TParts = TDateTimeParts;
// EConvertError for an impossible date or time.
inline double Encode(const TParts &p)
{
    return EncodeDateValue(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Millisecond);
}
inline TParts Decode(double date) { return SplitDateValue(date); }
// Milliseconds since 1970 (BSON's UTC datetime), rounded to the nearest one.
inline int64_t ToUnixMilliseconds(double date) { return UnixMillisecondsOfDateValue(date); }
inline double FromUnixMilliseconds(int64_t ms) { return DateValueFromUnixMilliseconds(ms); }
} // namespace MongoDate
