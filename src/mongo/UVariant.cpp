#include "mongo/UVariant.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

QString KindName(TVarKind kind)
{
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
    default: return QStringLiteral("%1").arg(kind, 4, 16, QLatin1Char('0')).toUpper();
    }
}

[[noreturn]] void RaiseCannotConvert(TVarKind from, const char *to)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(KindName(from), QLatin1String(to)));
}

const qint64 BaseJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr int64_t MsPerDay = 86400000;

} // namespace

// ---- TVariant ----

TVariant::TVariant(const TIntfPtr<IInterface> &intf) noexcept : FKind(VarKind::Unknown)
{
    FIntf = intf.get();
    if (FIntf)
        FIntf->AddRef();
}

TVariant::TVariant(std::shared_ptr<const TVarArray> array) noexcept
    : FKind(VarKind::Array | (array ? array->ElementKind() : TVarKind(VarKind::Variant)))
{
    new (&FArray) std::shared_ptr<const TVarArray>(std::move(array));
}

TVariant TVariant::MakeNull() noexcept { return MakeOfKind(VarKind::Null); }

TVariant TVariant::MakeInt(TVarKind kind, int64_t value) noexcept
{
    TVariant v;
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
    TVariant v(days);
    v.FKind = VarKind::Date;
    return v;
}

TVariant TVariant::MakeOfKind(TVarKind kind) noexcept
{
    TVariant v;
    if ((kind & VarKind::Array) && !(kind & VarKind::ByRef))
        new (&v.FArray) std::shared_ptr<const TVarArray>(); // an array kind always owns a (here empty) array slot
    v.FKind = kind;
    return v;
}

TVariant::TVariant(const TVariant &other) : FKind(VarKind::Empty)
{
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
    if (FKind == VarKind::String)
        FString.~QString();
    else if (IsArray() && !(FKind & VarKind::ByRef))
        FArray.~shared_ptr();
    else if (IsInterface() && FIntf)
        FIntf->Release();
    FKind = VarKind::Empty;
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
    if (FKind == VarKind::UInt64)
        return double(FUInt64);
    if (IsInteger())
        return double(FInt64);
    switch (FKind) {
    case VarKind::Empty: return 0;
    case VarKind::Single: return FSingle;
    case VarKind::Double:
    case VarKind::Date: return FDouble;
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
    if (IsInteger() && FKind != VarKind::UInt64) {
        if (FInt64 < std::numeric_limits<int32_t>::min() || FInt64 > std::numeric_limits<int32_t>::max())
            RaiseCannotConvert(FKind, "Integer");
        return int32_t(FInt64);
    }
    const double d = std::nearbyint(ToDouble()); // default rounding mode: half to even
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
        RaiseCannotConvert(FKind, "Integer");
    return int32_t(d);
}

QString TVariant::ToString() const
{
    switch (FKind) {
    case VarKind::Empty:
    case VarKind::Null: return QString();
    case VarKind::String: return FString;
    case VarKind::Boolean: return FBool ? QStringLiteral("True") : QStringLiteral("False");
    case VarKind::UInt64: return QString::number(FUInt64);
    case VarKind::Single:
    case VarKind::Double:
    case VarKind::Currency: return FormatGeneralFloat(ToDouble(), QLatin1Char('.'));
    case VarKind::Date: {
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
        if (IsInteger())
            return QString::number(FInt64);
        RaiseCannotConvert(FKind, "String");
    }
}

bool TVariant::NumberEquals(double value) const noexcept
{
    if (!IsNumber() && FKind != VarKind::String && FKind != VarKind::Boolean)
        return false;
    try {
        return ToDouble() == value;
    } catch (const EConvertError &) {
        return false;
    }
}

// ---- TVarArray ----

TVarArray::TVarArray(TVarKind elementKind, std::vector<TVariant> items)
    : FElementKind(elementKind), FBounds{{0, int32_t(items.size())}}, FItems(std::move(items))
{
}

TVarArray::TVarArray(TVarKind elementKind, std::vector<TVarBound> bounds, std::vector<TVariant> items)
    : FElementKind(elementKind), FBounds(std::move(bounds)), FItems(std::move(items))
{
}

TVarArray::TVarArray(QByteArray bytes)
    : FElementKind(VarKind::Byte), FBounds{{0, int32_t(bytes.size())}}, FBytes(std::move(bytes))
{
}

int TVarArray::Count() const noexcept { return IsBytes() ? int(FBytes.size()) : int(FItems.size()); }

TVariant TVarArray::Item(int index) const
{
    if (IsBytes())
        return TVariant::MakeByte(uint8_t(FBytes.at(index)));
    return FItems.at(size_t(index));
}

TVariant MakeVarArray(TVarKind elementKind, std::vector<TVariant> items)
{
    return TVariant(std::make_shared<const TVarArray>(elementKind, std::move(items)));
}

TVariant MakeByteArray(QByteArray bytes) { return TVariant(std::make_shared<const TVarArray>(std::move(bytes))); }

QByteArray VarToBytes(const TVariant &value)
{
    if (value.Kind() != (VarKind::Array | VarKind::Byte))
        RaiseCannotConvert(value.Kind(), "Array of Byte");
    return value.AsArray().Bytes();
}

// ---- dates ----

namespace {

constexpr double MillisecondsPerDay = 86400000.0;

// Dates before 1899-12-30 keep a forward-counting fraction; plain day
// arithmetic needs the linear value instead.
double ToLinear(double date)
{
    if (date >= 0)
        return date;
    const double day = std::trunc(date);
    return day + (day - date);
}

double FromLinear(double linear)
{
    if (linear >= 0)
        return linear;
    const double day = std::floor(linear);
    return day - (linear - day);
}

} // namespace

namespace MongoDate {

double Encode(const TParts &p)
{
    const QDate date(p.Year, p.Month, p.Day);
    if (p.Year < 1 || p.Year > 9999 || !date.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 ||
        p.Millisecond < 0 || p.Millisecond > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    const int64_t msOfDay = ((int64_t(p.Hour) * 60 + p.Minute) * 60 + p.Second) * 1000 + p.Millisecond;
    return FromLinear(double(date.toJulianDay() - BaseJulianDay) + double(msOfDay) / MillisecondsPerDay);
}

TParts Decode(double value)
{
    TParts p;
    if (!std::isfinite(value))
        return p;
    // Whole milliseconds first, so 0.99999999 days reads as 23:59:59.999 or
    // the next midnight, never as a 24th hour.
    const int64_t ms = std::llround(ToLinear(value) * MillisecondsPerDay);
    int64_t day = ms / MsPerDay;
    int64_t msOfDay = ms % MsPerDay;
    if (msOfDay < 0) {
        msOfDay += MsPerDay;
        --day;
    }
    const QDate date = QDate::fromJulianDay(BaseJulianDay + day);
    p.Year = date.year();
    p.Month = date.month();
    p.Day = date.day();
    p.Hour = int(msOfDay / 3600000);
    p.Minute = int(msOfDay / 60000 % 60);
    p.Second = int(msOfDay / 1000 % 60);
    p.Millisecond = int(msOfDay % 1000);
    return p;
}

int64_t ToUnixMilliseconds(double date)
{
    return std::llround((ToLinear(date) - MongoDate::UnixEpochDays) * MillisecondsPerDay);
}

double FromUnixMilliseconds(int64_t ms) { return FromLinear(double(ms) / MillisecondsPerDay + MongoDate::UnixEpochDays); }

} // namespace MongoDate

// ---- general float text ----

QString FormatGeneralFloat(double value, QChar sep)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded by the C library: "-d.dddddddddddddde+XX".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int n = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    const int exponent = std::atoi(p + 1);
    while (n > 1 && digits[n - 1] == '0')
        --n;

    QString out;
    out.reserve(24);
    if (negative)
        out += QLatin1Char('-');
    const bool fixed = exponent + 1 <= 15 && std::fabs(value) >= 0.00001;
    if (fixed) {
        if (exponent < 0) {
            out += QLatin1Char('0');
            out += sep;
            out += QString(-exponent - 1, QLatin1Char('0'));
            out += QLatin1String(digits, n);
        } else {
            for (int i = 0; i <= exponent; ++i)
                out += QLatin1Char(i < n ? digits[i] : '0');
            if (n > exponent + 1) {
                out += sep;
                out += QLatin1String(digits + exponent + 1, n - exponent - 1);
            }
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (n > 1) {
            out += sep;
            out += QLatin1String(digits + 1, n - 1);
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    }
    return out;
}
