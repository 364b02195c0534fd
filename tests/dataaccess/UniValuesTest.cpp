// Field values as the providers hand them over, parameter texts, and the
// field-type names.
#include "platform/UExceptions.h"
#include "platform/UFieldType.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/UUniParam.h"

#include <gtest/gtest.h>

namespace {

// Builds a one-column field named F; a nullptr raw gives the default TUniRawValue, which reads as
// NULL, while other text is taken up to its terminating zero.
TUniField MakeField(TFieldType type, const char *raw)
{
    TUniColumnInfo info;
    info.Name = QStringLiteral("F");
    info.DataType = type;
    TUniField field(info);
    field.SetValue(raw ? TUniRawValue{false, QByteArrayView(raw)} : TUniRawValue{});
    return field;
}

// Boolean "t" and "1" both read as True, binary reads as uppercase hex, and NULL reads as empty
// text.
TEST(UniFieldTest, AsStringByType)
{
    struct
    {
        TFieldType Type;
        const char *Raw;
        const char *Expected;
    } cases[] = {
        {ftString, "Grüße", "Grüße"},     {ftInteger, "42", "42"},       {ftBoolean, "t", "True"},
        {ftBoolean, "f", "False"},         {ftBoolean, "1", "True"},      {ftOraBlob, "\x01\xAB", "01AB"},
        {ftDateTime, "2024-03-01 10:20:30", "2024-03-01 10:20:30"},       {ftString, nullptr, ""},
    };
    for (const auto &c : cases) {
        const TUniField field = MakeField(c.Type, c.Raw);
        EXPECT_EQ(field.AsString(), QString::fromUtf8(c.Expected)) << FieldTypeName(c.Type).toStdString();
        EXPECT_EQ(field.IsNull(), c.Raw == nullptr);
    }
}

// Fractions beyond milliseconds are cut (.123456 gives 123 ms), offsets may be "+02:00" after a
// space or "-05" attached (-18000 s), and a time alone gets the date 1899-12-30.
TEST(UniFieldTest, AsDateTimeReadsTheDatabaseForms)
{
    struct
    {
        const char *Raw;
        QDateTime Expected;
    } cases[] = {
        {"2024-03-01", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"2024-03-01 10:20:30", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30))},
        {"2024-03-01 10:20:30.123456", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 123))},
        {"2024-03-01 10:20:30.5 +02:00", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 500), Qt::OffsetFromUTC, 7200)},
        {"2024-03-01 10:20:30-05", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::OffsetFromUTC, -18000)},
        {"10:20:30", QDateTime(QDate(1899, 12, 30), QTime(10, 20, 30))},
    };
    for (const auto &c : cases) {
        const QDateTime value = MakeField(ftDateTime, c.Raw).AsDateTime();
        EXPECT_EQ(value, c.Expected) << c.Raw;
        // QDateTime equality compares instants only, so the offset is checked separately.
        EXPECT_EQ(value.offsetFromUtc(), c.Expected.offsetFromUtc()) << c.Raw;
    }
}

TEST(UniFieldTest, ConversionErrorsNameTheFieldAndValue)
{
    // Month 13, a word and hour 25 must each throw.
    for (const char *raw : {"2024-13-01", "yesterday", "2024-03-01 25:00:00"})
        EXPECT_THROW(MakeField(ftDateTime, raw).AsDateTime(), Exception) << raw;
    try {
        MakeField(ftInteger, "12a").AsInteger();
        FAIL() << "no error";
    } catch (const Exception &e) {
        // The message names the field and quotes the value.
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'F': the value '12a' is not a valid integer"));
    }
    // 4294967296 is 2^32, too large for a 32-bit integer, so AsInteger throws while AsLargeInt
    // returns it.
    EXPECT_THROW(MakeField(ftLargeint, "4294967296").AsInteger(), Exception);
    EXPECT_EQ(MakeField(ftLargeint, "4294967296").AsLargeInt(), 4294967296LL);
    // A leading point without a zero is accepted.
    EXPECT_DOUBLE_EQ(MakeField(ftFloat, ".5").AsFloat(), 0.5);
}

// WriteDateText overwrites text; false gives the type's own form, true a full date and time, so a
// date gains 00:00:00 and a time gains 1899-12-30.
TEST(UniParamTest, DateTextsForTheProviders)
{
    TUniParam param(QStringLiteral("p"));
    QByteArray text;
    const QDateTime moment(QDate(2024, 3, 1), QTime(7, 8, 9, 45));
    struct
    {
        std::function<void()> Set;
        const char *Plain;
        const char *Full;
    } cases[] = {
        {[&] { param.SetDate(moment.date()); }, "2024-03-01", "2024-03-01 00:00:00"},
        {[&] { param.SetTime(moment.time()); }, "07:08:09", "1899-12-30 07:08:09"},
        {[&] { param.SetDateTime(moment); }, "2024-03-01 07:08:09", "2024-03-01 07:08:09"},
        {[&] { param.SetTimeStamp(moment); }, "2024-03-01 07:08:09.045", "2024-03-01 07:08:09.045"},
        {[&] { param.SetTimeStamp(QDateTime(moment.date(), moment.time(), Qt::OffsetFromUTC, -(5 * 3600 + 1800))); },
         "2024-03-01 07:08:09.045 -05:30", "2024-03-01 07:08:09.045 -05:30"},
    };
    for (const auto &c : cases) {
        c.Set();
        param.WriteDateText(text, false);
        EXPECT_EQ(text, QByteArray(c.Plain));
        param.WriteDateText(text, true);
        EXPECT_EQ(text, QByteArray(c.Full));
    }
}

// Clear keeps the type set before, SetNull replaces it, and a boolean is stored with integer kind
// as 1 while its type stays ftBoolean.
TEST(UniParamTest, SettersGiveKindAndTypeAndNullKeepsTheType)
{
    TUniParam param(QStringLiteral("p"));
    EXPECT_TRUE(param.IsNull());
    param.SetMemo(QStringLiteral("long"), ftOraClob);
    EXPECT_EQ(param.Kind(), TParamValueKind::LongText);
    EXPECT_EQ(param.DataType(), ftOraClob);
    param.Clear();
    EXPECT_TRUE(param.IsNull());
    EXPECT_EQ(param.DataType(), ftOraClob);
    param.SetNull(ftInteger);
    EXPECT_EQ(param.DataType(), ftInteger);
    param.SetBoolean(true);
    EXPECT_EQ(param.Kind(), TParamValueKind::Integer);
    EXPECT_EQ(param.Int(), 1);
    EXPECT_EQ(param.DataType(), ftBoolean);
}

// Walks every value from ftUnknown to ftSingle: each name starts with "ft" and parses back to the
// same value, lookup ignores case, and an unknown name gives ftUnknown.
TEST(FieldTypeTest, NamesRoundTrip)
{
    for (int type = ftUnknown; type <= ftSingle; ++type) {
        const QString name = FieldTypeName(static_cast<TFieldType>(type));
        EXPECT_TRUE(name.startsWith(u"ft"));
        EXPECT_EQ(FieldTypeFromName(name), type) << name.toStdString();
    }
    EXPECT_EQ(FieldTypeFromName(QStringLiteral("FTDATETIME")), ftDateTime);
    EXPECT_EQ(FieldTypeFromName(QStringLiteral("nonsense")), ftUnknown);
}

} // namespace
