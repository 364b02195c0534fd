/*
 * Checks MongoDate's day-count arithmetic (days since 1899-12-30 with the time of day as a
 * fraction, and the mapping to Unix milliseconds) and TVariant's conversions, comparisons and
 * reference handling. The ownership test counts AddRef and Release calls on a stack object to show
 * that copies, moves and reassignment keep the count exact.
 */
#include "MongoTestUtil.h"
#include "mongo/UVariant.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DateValues, EncodeAndDecode)
{
    // 1970-01-01 lies 25569 days after the base day 1899-12-30, which itself encodes to 0.
    EXPECT_EQ(MongoDate::Encode({1970, 1, 1}), 25569.0);
    EXPECT_EQ(MongoDate::Encode({1899, 12, 30}), 0.0);
    // Before the base day the fraction still counts forward: 1899-12-29 06:00 is -1.25.
    EXPECT_EQ(MongoDate::Encode({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    // Decoding -1.25 takes -1 as the day, 1899-12-29, and 0.25 of a day, 6 hours, as the time.
    const MongoDate::TParts p = MongoDate::Decode(-1.25);
    EXPECT_EQ(std::make_tuple(p.Year, p.Month, p.Day, p.Hour), std::make_tuple(1899, 12, 29, 6));
    const MongoDate::TParts z = MongoDate::Decode(-0.25); // the same as 0.25
    EXPECT_EQ(std::make_tuple(z.Year, z.Month, z.Day, z.Hour), std::make_tuple(1899, 12, 30, 6));
    // BSON milliseconds before 1899 map to that form and back exactly.
    const int64_t ms1800 = MongoDate::ToUnixMilliseconds(MongoDate::Encode({1800, 2, 3, 4, 5, 6, 789}));
    EXPECT_EQ(ms1800, -5361796493211LL); // from Python's datetime
    EXPECT_EQ(MongoDate::FromUnixMilliseconds(ms1800), MongoDate::Encode({1800, 2, 3, 4, 5, 6, 789}));
    const MongoDate::TParts q = MongoDate::Decode(MongoDate::Encode({2021, 3, 4, 5, 6, 7, 89}));
    EXPECT_EQ(std::make_tuple(q.Year, q.Month, q.Day, q.Hour, q.Minute, q.Second, q.Millisecond),
              std::make_tuple(2021, 3, 4, 5, 6, 7, 89));
    // UnixEpochDays is the day number that maps to millisecond 0, tying the two scales together.
    EXPECT_EQ(MongoDate::ToUnixMilliseconds(MongoDate::UnixEpochDays), 0);
    // A negative millisecond value beyond the 32-bit range, with a fractional second, must survive
    // the round trip unchanged.
    EXPECT_EQ(MongoDate::ToUnixMilliseconds(MongoDate::FromUnixMilliseconds(-2147483648123LL)), -2147483648123LL);
    // Encode validates every part: month 13, 29 February in a non-leap year and hour 24 all raise
    // EConvertError.
    EXPECT_THROW(MongoDate::Encode({2021, 13, 1}), EConvertError);
    EXPECT_THROW(MongoDate::Encode({2021, 2, 29}), EConvertError);
    EXPECT_THROW(MongoDate::Encode({2021, 2, 28, 24, 0, 0, 0}), EConvertError);
}

TEST(VariantConversions, NumbersTextsAndOk)
{
    EXPECT_EQ(TVariant(2.5).ToInt32(), 2); // half to even, as OLE rounds
    EXPECT_EQ(TVariant(3.5).ToInt32(), 4);
    EXPECT_EQ(TVariant(int64_t(250)).ToInt32(), 250);
    // 2^40 does not fit in 32 bits, so the conversion raises instead of truncating.
    EXPECT_THROW(TVariant(int64_t(1) << 40).ToInt32(), EConvertError);
    EXPECT_THROW(TVariant(QStringLiteral("x")).ToDouble(), EConvertError);
    EXPECT_TRUE(TVariant(1.0).NumberEquals(1));
    EXPECT_TRUE(TVariant(int32_t(1)).NumberEquals(1));
    // NumberEquals converts text before comparing, so "1" equals 1.
    EXPECT_TRUE(TVariant(QStringLiteral("1")).NumberEquals(1));
    EXPECT_FALSE(TVariant(0.0).NumberEquals(1));
    EXPECT_FALSE(TVariant::MakeNull().NumberEquals(1));
    EXPECT_FALSE(TVariant(true).NumberEquals(1)); // OLE's true is -1
    EXPECT_EQ(TVariant::MakeNull().ToString(), QString());
    EXPECT_EQ(TVariant(1.25).ToString(), QStringLiteral("1.25"));
    EXPECT_EQ(TVariant(int64_t(-7)).ToString(), QStringLiteral("-7"));
}

// Counts references, to check that variants hold and release them.
class TCounted final : public IInterface
{
public:
    // Only counts; nothing is deleted, since the object lives on the test's stack.
    void AddRef() noexcept override { ++Refs; }
    void Release() noexcept override { --Refs; }
    int Refs = 0;
};

TEST(VariantOwnership, CopiesShareAndReleaseReferences)
{
    TCounted obj;
    {
        // Wrapping in TIntfPtr takes one reference, which the variant then holds.
        TVariant a{TIntfPtr<IInterface>(&obj)};
        EXPECT_EQ(obj.Refs, 1);
        TVariant b = a;
        EXPECT_EQ(obj.Refs, 2);
        // A move hands over the reference without adding one and leaves the source empty.
        TVariant c = std::move(b);
        EXPECT_EQ(obj.Refs, 2);
        EXPECT_TRUE(b.IsEmpty());
        // Overwriting c with text releases the reference it held.
        c = TVariant(QStringLiteral("text"));
        EXPECT_EQ(obj.Refs, 1);
        TVariant &self = a;
        a = self; // self-assignment keeps the reference
        EXPECT_EQ(obj.Refs, 1);
    }
    EXPECT_EQ(obj.Refs, 0);

    // Kind combines the Array flag with the element kind given to MakeVarArray.
    const TVariant array = MakeVarArray(VarKind::Integer, {TVariant(1), TVariant(2)});
    const TVariant copy = array;
    EXPECT_EQ(&copy.AsArray(), &array.AsArray()); // arrays are immutable and shared
    EXPECT_EQ(copy.Kind(), VarKind::Array | VarKind::Integer);
    EXPECT_EQ(VarToBytes(MakeByteArray("ab")), QByteArray("ab"));
    // VarToBytes accepts only a byte array; an integer array raises.
    EXPECT_THROW(VarToBytes(array), EConvertError);
}

} // namespace
