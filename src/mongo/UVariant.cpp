/*
 * TVariant is a tagged value. FKind says which member of its payload union is live: a QString, a
 * shared TVarArray for non-ByRef array kinds, a reference-counted interface pointer, or raw number
 * bits in FBits. Reset, CopyFrom and MoveFrom are the only places that construct or destroy the
 * owning members, and constructors and assignments go through them. Conversions read the payload
 * that fits the kind and raise EConvertError through RaiseCannotConvert when they cannot.
 * TVarArray holds either a list of variants or raw bytes, with bounds for each dimension.
 */
#include "mongo/UVariant.h"

#include "parsing/UValueRules.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

QString KindName(TVarKind kind)
{
    // Any kind with the Array bit is reported as "Array", whatever its element kind.
    if (kind & VarKind::Array)
        return QStringLiteral("Array");
    switch (kind) {
    case VarKind::Empty: return QStringLiteral("Empty");
    case VarKind::Null: return QStringLiteral("Null");
    case VarKind::SmallInt: return QStringLiteral("SmallInt");
    case VarKind::Integer: return QStringLiteral("Integer");
    case VarKind::Single: return QStringLiteral("Single");
    case VarKind::Double: return QStringLiteral("Double");
    case VarKind::Currency: return QStringLiteral("Currency");
    case VarKind::Date: return QStringLiteral("Date");
    case VarKind::String: return QStringLiteral("String");
    case VarKind::Dispatch: return QStringLiteral("Dispatch");
    case VarKind::Error: return QStringLiteral("Error");
    case VarKind::Boolean: return QStringLiteral("Boolean");
    case VarKind::Unknown: return QStringLiteral("Unknown");
    case VarKind::ShortInt: return QStringLiteral("ShortInt");
    case VarKind::Byte: return QStringLiteral("Byte");
    case VarKind::Word: return QStringLiteral("Word");
    case VarKind::LongWord: return QStringLiteral("LongWord");
    case VarKind::Int64: return QStringLiteral("Int64");
    case VarKind::UInt64: return QStringLiteral("UInt64");
    // Other kinds are shown as four uppercase hex digits, so 0x4A becomes "004A".
    default: return QStringLiteral("%1").arg(kind, 4, 16, QLatin1Char('0')).toUpper();
    }
}

[[noreturn]] void RaiseCannotConvert(TVarKind from, const char *to)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(KindName(from), QLatin1String(to)));
}

} // namespace

// ---- TVariant ----

TVariant::TVariant(const TIntfPtr<IInterface> &intf) noexcept : FKind(VarKind::Unknown)
{
    // The variant takes its own reference, which Reset releases; the TIntfPtr keeps its own.
    FIntf = intf.get();
    if (FIntf)
        FIntf->AddRef();
}

// A null array gets the element kind Variant. The shared pointer is built with placement new
// because it lives in the union.
TVariant::TVariant(std::shared_ptr<const TVarArray> array) noexcept
    : FKind(VarKind::Array | (array ? array->ElementKind() : TVarKind(VarKind::Variant)))
{
    new (&FArray) std::shared_ptr<const TVarArray>(std::move(array));
}

TVariant TVariant::MakeDispatch(const TIntfPtr<IInterface> &intf) noexcept
{
    TVariant v(intf);
    // Differs from the interface constructor only in its kind.
    v.FKind = VarKind::Dispatch;
    return v;
}

TVariant TVariant::MakeNull() noexcept { return MakeOfKind(VarKind::Null); }

TVariant TVariant::MakeInt(TVarKind kind, int64_t value) noexcept
{
    TVariant v;
    // The kind is stored as given and is not checked against the integer kinds.
    v.FKind = kind;
    v.FInt64 = value;
    return v;
}

TVariant TVariant::MakeUInt64(uint64_t value) noexcept
{
    TVariant v;
    v.FKind = VarKind::UInt64;
    v.FUInt64 = value;
    return v;
}

TVariant TVariant::MakeSingle(float value) noexcept
{
    TVariant v;
    v.FKind = VarKind::Single;
    v.FSingle = value;
    return v;
}

TVariant TVariant::MakeDate(double days) noexcept
{
    // The day count is stored as a double, and only the kind changes.
    TVariant v(days);
    v.FKind = VarKind::Date;
    return v;
}

TVariant TVariant::MakeOfKind(TVarKind kind) noexcept
{
    TVariant v;
    // ByRef arrays hold no shared pointer. This matches Reset and CopyFrom, which destroy or copy
    // FArray only for non-ByRef array kinds.
    if ((kind & VarKind::Array) && !(kind & VarKind::ByRef))
        new (&v.FArray) std::shared_ptr<const TVarArray>(); // an array kind always owns a (here empty) array slot
    v.FKind = kind;
    return v;
}

TVariant::TVariant(const TVariant &other) : FKind(VarKind::Empty)
{
    // The payload starts zeroed, so that kinds read from FBits do not see leftover bytes.
    FBits = 0;
    CopyFrom(other);
}

TVariant::TVariant(TVariant &&other) noexcept : FKind(VarKind::Empty)
{
    FBits = 0;
    MoveFrom(std::move(other));
}

TVariant &TVariant::operator=(const TVariant &other)
{
    if (this != &other) {
        // Copying before the reset leaves this variant unchanged when the copy throws.
        TVariant copy(other);
        Reset();
        MoveFrom(std::move(copy));
    }
    return *this;
}

TVariant &TVariant::operator=(TVariant &&other) noexcept
{
    if (this != &other) {
        Reset();
        MoveFrom(std::move(other));
    }
    return *this;
}

void TVariant::Reset() noexcept
{
    // Only a string, a non-ByRef array and a non-null interface own anything. Every other kind is
    // plain bits.
    if (FKind == VarKind::String)
        FString.~QString();
    else if (IsArray() && !(FKind & VarKind::ByRef))
        FArray.~shared_ptr();
    else if (IsInterface() && FIntf)
        FIntf->Release();
    FKind = VarKind::Empty;
    // Zeroing the bits keeps a released interface pointer from being released again.
    FBits = 0;
}

void TVariant::CopyFrom(const TVariant &other)
{
    if (other.FKind == VarKind::String)
        new (&FString) QString(other.FString);
    else if (other.IsArray() && !(other.FKind & VarKind::ByRef))
        new (&FArray) std::shared_ptr<const TVarArray>(other.FArray);
    else {
        FBits = other.FBits;
        // FIntf is read after FBits has been copied, so the AddRef goes to the shared interface.
        if (other.IsInterface() && FIntf)
            FIntf->AddRef();
    }
    FKind = other.FKind;
}

void TVariant::MoveFrom(TVariant &&other) noexcept
{
    if (other.FKind == VarKind::String)
        new (&FString) QString(std::move(other.FString));
    else if (other.IsArray() && !(other.FKind & VarKind::ByRef))
        new (&FArray) std::shared_ptr<const TVarArray>(std::move(other.FArray));
    else {
        FBits = other.FBits;
        // Zeroing the source's bits means its Reset releases nothing.
        other.FBits = 0; // the reference (if any) moves with it
    }
    FKind = other.FKind;
    other.Reset();
}

bool TVariant::IsInteger() const noexcept
{
    switch (FKind) {
    case VarKind::SmallInt:
    case VarKind::Integer:
    case VarKind::ShortInt:
    case VarKind::Byte:
    case VarKind::Word:
    case VarKind::LongWord:
    case VarKind::Int64:
    case VarKind::UInt64:
        return true;
    default:
        return false;
    }
}

bool TVariant::IsNumber() const noexcept
{
    return IsInteger() || FKind == VarKind::Single || FKind == VarKind::Double || FKind == VarKind::Currency;
}

double TVariant::ToDouble() const
{
    // UInt64 is read from FUInt64 first, since values above the Int64 maximum would read as
    // negative through FInt64.
    if (FKind == VarKind::UInt64)
        return double(FUInt64);
    if (IsInteger())
        return double(FInt64);
    switch (FKind) {
    case VarKind::Empty: return 0;
    case VarKind::Single: return FSingle;
    case VarKind::Double:
    case VarKind::Date: return FDouble;
    // Currency is fixed point scaled by 10000, so a stored 12345 gives 1.2345.
    case VarKind::Currency: return double(FInt64) / 10000.0;
    case VarKind::Boolean: return FBool ? -1 : 0; // OLE's true is -1
    case VarKind::String: {
        bool ok = false;
        // QString::toDouble always reads the C locale, so "." is the separator.
        const double d = FString.trimmed().toDouble(&ok);
        if (!ok)
            RaiseCannotConvert(FKind, "Double");
        return d;
    }
    default: RaiseCannotConvert(FKind, "Double");
    }
}

int32_t TVariant::ToInt32() const
{
    // Signed integer kinds are range-checked directly, while UInt64 goes through double.
    if (IsInteger() && FKind != VarKind::UInt64) {
        if (FInt64 < std::numeric_limits<int32_t>::min() || FInt64 > std::numeric_limits<int32_t>::max())
            RaiseCannotConvert(FKind, "Integer");
        return int32_t(FInt64);
    }
    // 2.5 gives 2, 3.5 gives 4, and a true Boolean gives -1.
    const double d = std::nearbyint(ToDouble()); // default rounding mode: half to even
    // The negated test also raises on NaN, which fails both comparisons.
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
        RaiseCannotConvert(FKind, "Integer");
    return int32_t(d);
}

QString TVariant::ToString() const
{
    switch (FKind) {
    case VarKind::Empty:
    // Empty and Null both give a null string.
    case VarKind::Null: return QString();
    case VarKind::String: return FString;
    case VarKind::Boolean: return FBool ? QStringLiteral("True") : QStringLiteral("False");
    case VarKind::UInt64: return QString::number(FUInt64);
    case VarKind::Single:
    case VarKind::Double:
    case VarKind::Currency: return DoubleText(ToDouble());
    case VarKind::Date: {
        // The date prints as "YYYY-MM-DD hh:mm:ss"; any fraction of a second is not shown.
        const MongoDate::TParts p = MongoDate::Decode(FDouble);
        return QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(p.Year, 4, 10, QLatin1Char('0'))
            .arg(p.Month, 2, 10, QLatin1Char('0'))
            .arg(p.Day, 2, 10, QLatin1Char('0'))
            .arg(p.Hour, 2, 10, QLatin1Char('0'))
            .arg(p.Minute, 2, 10, QLatin1Char('0'))
            .arg(p.Second, 2, 10, QLatin1Char('0'));
    }
    default:
        // Every integer kind except UInt64 is printed from FInt64.
        if (IsInteger())
            return QString::number(FInt64);
        RaiseCannotConvert(FKind, "String");
    }
}

bool TVariant::NumberEquals(double value) const noexcept
{
    // Only numbers, strings and booleans are compared. Any other kind is unequal without trying a
    // conversion.
    if (!IsNumber() && FKind != VarKind::String && FKind != VarKind::Boolean)
        return false;
    // A string that is no number compares unequal instead of throwing, and a true Boolean equals
    // -1.
    try {
        return ToDouble() == value;
    } catch (const EConvertError &) {
        return false;
    }
}

// ---- TVarArray ----

TVarArray::TVarArray(TVarKind elementKind, std::vector<TVariant> items)
    : FElementKind(elementKind), FBounds{{0, int32_t(items.size())}, {}}, FItems(std::move(items))
{
}

// The dimension count is the number of bounds. The first two bounds go in the fixed array and any
// further ones in FMoreBounds.
TVarArray::TVarArray(TVarKind elementKind, std::vector<TVarBound> bounds, std::vector<TVariant> items)
    : FElementKind(elementKind), FDimCount(int(bounds.size())), FItems(std::move(items))
{
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (i < 2)
            FBounds[i] = bounds[i];
        else
            FMoreBounds.push_back(bounds[i]);
    }
}

TVarArray::TVarArray(QByteArray bytes)
    : FElementKind(VarKind::Byte), FBounds{{0, int32_t(bytes.size())}, {}}, FBytes(std::move(bytes))
{
}

const TVarBound &TVarArray::Bound(int dim) const
{
    if (dim < 0 || dim >= FDimCount)
        throw std::out_of_range("TVarArray::Bound");
    // Dimensions 0 and 1 come from FBounds, and dimension 2 on from FMoreBounds, at dim - 2.
    return dim < 2 ? FBounds[dim] : FMoreBounds[size_t(dim - 2)];
}

// A byte array counts its bytes, and any other array counts its items.
int TVarArray::Count() const noexcept { return IsBytes() ? int(FBytes.size()) : int(FItems.size()); }

TVariant TVarArray::Item(int index) const
{
    if (IsBytes())
        return TVariant::MakeByte(uint8_t(FBytes.at(index)));
    // vector::at throws out_of_range for an index outside the items.
    return FItems.at(size_t(index));
}

TVariant MakeVarArray(TVarKind elementKind, std::vector<TVariant> items)
{
    // The variant's kind becomes Array combined with elementKind.
    return TVariant(std::make_shared<const TVarArray>(elementKind, std::move(items)));
}

TVariant MakeByteArray(QByteArray bytes) { return TVariant(std::make_shared<const TVarArray>(std::move(bytes))); }

QByteArray VarToBytes(const TVariant &value)
{
    // The kind must be exactly Array of Byte; any other kind, including a ByRef one, raises
    // EConvertError.
    if (value.Kind() != (VarKind::Array | VarKind::Byte))
        RaiseCannotConvert(value.Kind(), "Array of Byte");
    return value.AsArray().Bytes();
}

