/*
 * Tests the table structure that holds a target table's kind, write mode, key, field names and
 * per-field settings, together with the helpers it builds on. TNameList and TNamedValues look
 * names up without regard to case. SetDBType picks a date parser by kind. Three sample readers
 * fill field types, date formats and number fields from rows of source text. The readers take
 * rows, so RowsOfColumns turns per-field lists into rows. TTableDateFormatMatcher is shown to use
 * the structure's current parser, even when the kind is set after the matcher was made.
 */
#include "SqlBuildTestSupport.h"
#include "platform/UExceptions.h"
#include "parsing/UOracleDateFormatParser.h"
#include "targetdb/UTableDateFormatMatcher.h"
#include "targetdb/UTableStruct.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace
{

// Assign keeps names that differ only in case. IndexOf gives the first match, so "id" finds index
// 0, and the later ID at index 2 is reached only through At.
TEST(NameListTest, FindsNamesWithoutRegardToCaseAtTheirFirstPlace)
{
    TNameList names;
    names.Assign({QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("ID")});
    EXPECT_EQ(names.IndexOf(QStringLiteral("id")), 0);
    EXPECT_EQ(names.IndexOf(QStringLiteral("NAME")), 1);
    EXPECT_EQ(names.IndexOf(QStringLiteral("Missing")), -1);
    EXPECT_EQ(names.Count(), 3);
    EXPECT_EQ(names.At(2), u"ID");
    names.Clear();
    EXPECT_EQ(names.IndexOf(QStringLiteral("id")), -1);
}

// Setting a name that is already present under another case replaces its value but keeps the first
// spelling and position, so Lines shows Created rather than CREATED.
TEST(NameListTest, NamedValuesReplaceTheValueOfAKnownNameInPlace)
{
    TNamedValues<QString> formats;
    formats.SetValue(QStringLiteral("Created"), QStringLiteral("Auto Detect"));
    formats.SetValue(QStringLiteral("Amount"), QStringLiteral("999.99"));
    formats.SetValue(QStringLiteral("CREATED"), QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(formats.Lines(), (QStringList{u"Created=YYYY-MM-DD"_s, u"Amount=999.99"_s}));
    EXPECT_EQ(formats.Value(QStringLiteral("created")), u"YYYY-MM-DD");
    // Value gives the supplied default for an unknown name, and Find gives nullptr.
    EXPECT_EQ(formats.Value(QStringLiteral("other"), QStringLiteral("none")), u"none");
    EXPECT_EQ(formats.Find(QStringLiteral("other")), nullptr);
}

// Every field and list is filled first, so each check after Clear shows a reset. The kind and its
// parser survive, and WriteMode becomes Replace rather than empty.
TEST(TableStructTest, ClearEmptiesEverythingButTheKindAndSetsReplace)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("Oracle"));
    table.SchemaName = QStringLiteral("S");
    table.TableName = QStringLiteral("T");
    table.WriteMode = QStringLiteral("Update");
    table.KeyField = QStringLiteral("ID");
    table.SetFieldNames({QStringLiteral("ID")});
    table.AllFieldNames.Assign({QStringLiteral("ID")});
    table.FieldDBTypes.SetValue(QStringLiteral("ID"), QStringLiteral("NUMBER"));
    table.FieldTypes.SetValue(QStringLiteral("ID"), ftInteger);
    table.DateFormats.SetValue(QStringLiteral("ID"), QStringLiteral("x"));
    table.NullTexts.SetValue(QStringLiteral("ID"), QStringLiteral("N/A"));
    table.NumberFields.Append(QStringLiteral("ID"));

    table.Clear();
    EXPECT_TRUE(table.SchemaName.isEmpty());
    EXPECT_TRUE(table.TableName.isEmpty());
    EXPECT_EQ(table.WriteMode, u"Replace");
    EXPECT_TRUE(table.KeyField.isEmpty());
    EXPECT_TRUE(table.FieldNames.IsEmpty());
    EXPECT_TRUE(table.AllFieldNames.IsEmpty());
    EXPECT_TRUE(table.FieldDBTypes.IsEmpty());
    EXPECT_TRUE(table.FieldTypes.IsEmpty());
    EXPECT_TRUE(table.DateFormats.IsEmpty());
    EXPECT_TRUE(table.NullTexts.IsEmpty());
    EXPECT_TRUE(table.NumberFields.IsEmpty());
    EXPECT_EQ(table.DBType(), u"Oracle");
    EXPECT_NE(dynamic_cast<TOracleDateFormatParser *>(&table.DateParser()), nullptr);
}

TEST(TableStructTest, SetDBTypeBringsTheDateParserOfTheKind)
{
    const struct {
        const char *Kind;
        bool Oracle;
    } cases[] = {
        {"Oracle", true},
        {"Postgres", true},
        {"PostgreSQL", true},
        {"", false},
    };
    for (const auto &c : cases) {
        TTableStruct table;
        // Oracle is set first so that every case replaces an existing parser, including the step
        // back to a non-Oracle parser for the empty kind.
        table.SetDBType(QStringLiteral("Oracle"));
        table.SetDBType(QString::fromLatin1(c.Kind));
        EXPECT_EQ(table.DBType(), QString::fromLatin1(c.Kind));
        // dynamic_cast also succeeds for types derived from the Oracle parser, so Postgres and
        // PostgreSQL only need a parser of that family.
        EXPECT_EQ(dynamic_cast<TOracleDateFormatParser *>(&table.DateParser()) != nullptr, c.Oracle) << c.Kind;
    }
}

TEST(TableStructTest, AnUnknownKindRaisesTheRegistryMessageAndChangesNothing)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("Oracle"));
    TDateFormatParser *before = &table.DateParser();
    // The message names the class built from the kind,
    // U<kind>DateFormatParser.T<kind>DateFormatParser. Afterwards the kind and the parser object
    // are still the old ones.
    ExpectThrowsMessage<Exception>([&] { table.SetDBType(QStringLiteral("Sybase")); },
                                   u"Can not find class type: USybaseDateFormatParser.TSybaseDateFormatParser"_s);
    EXPECT_EQ(table.DBType(), u"Oracle");
    EXPECT_EQ(&table.DateParser(), before);
}

TEST(TableStructTest, GetFieldTypeNamesFollowsFieldNamesOrder)
{
    TTableStruct table;
    // Types are set before the field names and in another order; the output follows FieldNames,
    // and c, which has no type, shows ftUnknown.
    table.FieldTypes.SetValue(QStringLiteral("b"), ftDateTime);
    table.FieldTypes.SetValue(QStringLiteral("a"), ftString);
    table.SetFieldNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(table.GetFieldTypeNames(), (QStringList{u"a=ftString"_s, u"b=ftDateTime"_s, u"c=ftUnknown"_s}));
}

TEST(TableStructTest, DateTimeFieldsAndAutoDetectFormats)
{
    TTableStruct table;
    const std::pair<TFieldType, bool> types[] = {
        {ftDate, true},    {ftTime, true},     {ftDateTime, true}, {ftTimeStamp, true}, {ftTimeStampOffset, true},
        {ftString, false}, {ftInteger, false}, {ftMemo, false}};
    for (const auto &[type, isDate] : types) {
        // The same name is reused, so each SetValue replaces the type; the query in upper case
        // shows that the lookup ignores case.
        table.FieldTypes.SetValue(QStringLiteral("f"), type);
        EXPECT_EQ(table.IsDateTimeField(QStringLiteral("F")), isDate) << FieldTypeName(type).toStdString();
    }
    EXPECT_FALSE(table.IsDateTimeField(QStringLiteral("missing")));

    EXPECT_FALSE(table.HasAutoDetectFormats());
    table.DateFormats.SetValue(QStringLiteral("a"), QStringLiteral("YYYY-MM-DD"));
    EXPECT_FALSE(table.HasAutoDetectFormats());
    // The check ignores case: AUTO DETECT counts just as Auto Detect does.
    table.DateFormats.SetValue(QStringLiteral("b"), QStringLiteral("AUTO DETECT"));
    EXPECT_TRUE(table.HasAutoDetectFormats());
}

// Samples are given per field: column i of every row.
TSampleRows RowsOfColumns(const QList<QStringList> &columns)
{
    TSampleRows rows;
    // The first column fixes the row count. A shorter column gives empty strings through value(r),
    // and a longer one is cut.
    const qsizetype rowCount = columns.isEmpty() ? 0 : columns.first().size();
    for (qsizetype r = 0; r < rowCount; ++r) {
        QStringList row;
        for (const QStringList &column : columns)
            row << column.value(r);
        rows << row;
    }
    return rows;
}

TEST(TableStructTest, InfersFieldTypesFromSamples)
{
    // 300 characters is over the 255 limit that the two memo cases bracket.
    const QString longText(300, u'x');
    const struct {
        const char *Why;
        QStringList Samples;
        TFieldType Expected;
    } cases[] = {
        {"empty and N/A samples stay text", {"", "N/A", "n/a"}, ftString},
        {"integers", {"1", "2", "3"}, ftInteger},
        {"a decimal makes float", {"1", "2", "3.5"}, ftFloat},
        {"missing values are skipped", {"7", "", "N/A"}, ftInteger},
        {"null values are skipped", {"7", "null", "(null)"}, ftInteger},
        {"a null after dates keeps them dates", {"2023-01-05", "null"}, ftDateTime},
        {"beyond 32 bits is float", {"1", "12345678901"}, ftFloat},
        {"a word makes text", {"1", "two"}, ftString},
        {"group separators are not numbers", {"1,234.5", "2"}, ftString},
        {"a long text makes memo even beside numbers", {"1", longText, "3"}, ftMemo},
        {"exactly 255 characters is not memo", {QString(255, u'y')}, ftString},
        {"a date", {"2023-01-05", "2023-02-06"}, ftDateTime},
        {"a date with time", {"", "2023-01-05 12:00:00"}, ftDateTime},
        // A column is one of dates only when every value in it is a real date.
        {"a word among dates makes text", {"x", "2023-01-05 12:00:00"}, ftString},
        {"an impossible date is none", {"20000101", "20000100"}, ftInteger},
        {"an integer that looks like a day", {"20000100"}, ftInteger},
        {"fractions of a second make timestamp", {"2023-01-05 12:00:00.123"}, ftTimeStamp},
        {"yyyymm is not taken for a date", {"202301"}, ftInteger},
    };
    // Each case runs with no kind and with Oracle, so the inferred class must not depend on which
    // date parser the table has.
    for (const char *kind : {"", "Oracle"}) {
        for (const auto &c : cases) {
            TTableStruct table;
            table.SetDBType(QString::fromLatin1(kind));
            table.SetFieldNames({QStringLiteral("first"), QStringLiteral("f")});
            // A filler column of "a" values of the same length sits before the field under test
            // and must itself come out as text.
            table.ReadSourceSampleForFieldTypes(RowsOfColumns({QStringList(c.Samples.size(), u"a"_s), c.Samples}));
            EXPECT_EQ(FieldTypeName(table.FieldType(QStringLiteral("f"))), FieldTypeName(c.Expected))
                << c.Why << " (kind " << kind << ")";
            EXPECT_EQ(table.FieldType(QStringLiteral("first")), ftString);
        }
    }
}

TEST(TableStructTest, WithoutSamplesEveryFieldIsText)
{
    TTableStruct table;
    table.SetFieldNames({QStringLiteral("a"), QStringLiteral("b")});
    table.FieldTypes.SetValue(QStringLiteral("old"), ftInteger);
    // An empty sample makes every listed field text, and the type of "old", which is not in the
    // field list, is dropped.
    table.ReadSourceSampleForFieldTypes({});
    EXPECT_EQ(table.GetFieldTypeNames(), (QStringList{u"a=ftString"_s, u"b=ftString"_s}));
    EXPECT_FALSE(table.FieldTypes.Contains(QStringLiteral("old")));
}

TEST(TableStructTest, SamplesShorterThanTheFieldListRaise)
{
    // The first row has only two columns, so field c at index 2 is out of range for every reader,
    // even though the second row is long enough; each message names the reader that threw.
    const TSampleRows rows = {{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s, u"5"_s}};
    const struct {
        void (TTableStruct::*Read)(const TSampleRows &);
        const char16_t *Message;
    } cases[] = {
        {&TTableStruct::ReadSourceSampleForFieldTypes,
         u"TTableStruct.ReadSourceSampleForFieldTypes, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1"},
        {&TTableStruct::ReadSourceSampleForToFile,
         u"TTableStruct.ReadSourceSampleForToFile, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1"},
        {&TTableStruct::ReadSourceSample,
         u"TTableStruct.ReadSourceSample, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1"},
    };
    for (const auto &c : cases) {
        TTableStruct table;
        table.SetFieldNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        table.DateFormats.SetValue(QStringLiteral("c"), QStringLiteral("auto detect"));
        // The cases call through a pointer to member, so one loop checks all three readers with
        // identical setup.
        ExpectThrowsMessage<Exception>([&] { (table.*c.Read)(rows); }, QString::fromUtf16(c.Message));
    }
}

TEST(TableStructTest, ReadSourceSampleSettlesOnlyAutoDetectFormats)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("Oracle"));
    table.SetFieldNames(
        {QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("shipped"), QStringLiteral("note")});
    table.DateFormats.SetValue(QStringLiteral("created"), QStringLiteral("Auto Detect"));
    table.DateFormats.SetValue(QStringLiteral("shipped"), QStringLiteral("DD/MM/YYYY"));
    table.DateFormats.SetValue(QStringLiteral("note"), QStringLiteral("auto detect"));
    table.DateFormats.SetValue(QStringLiteral("elsewhere"), QStringLiteral("Auto Detect"));
    table.ReadSourceSample({{u"1"_s, u"2023-01-05 12:00:00.123"_s, u"05/01/2023"_s, u"hello"_s}});
    // Only auto detect entries for listed fields change. created gains FF3 for its milliseconds;
    // shipped keeps its explicit mask; note's text matches no date and gets the plain date-time
    // mask; elsewhere is not a listed field and stays as it is. The order of the entries is kept.
    EXPECT_EQ(table.DateFormats.Lines(), (QStringList{u"created=YYYY-MM-DD HH24:MI:SS.FF3"_s, u"shipped=DD/MM/YYYY"_s,
                                                      u"note=YYYY-MM-DD HH24:MI:SS"_s, u"elsewhere=Auto Detect"_s}));
}

TEST(TableStructTest, ReadSourceSampleForToFileFindsDatesAndNumbers)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("Oracle"));
    table.SetFieldNames({QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("price"),
                         QStringLiteral("name"), QStringLiteral("empty")});
    table.DateFormats.SetValue(QStringLiteral("old"), QStringLiteral("YYYY"));
    table.NumberFields.Append(QStringLiteral("old"));
    table.ReadSourceSampleForToFile(RowsOfColumns({
        {u"1"_s, u"2"_s, u"null"_s},
        {u"2023-01-05"_s, u""_s, u"2023-01-06"_s},
        {u"1.5"_s, u"-2e3"_s, u""_s},
        {u"Ann"_s, u"3"_s, u"4"_s},
        {u""_s, u"n/a"_s, u""_s},
    }));
    // The reader rebuilds both lists, so the old entries go. id counts as a number because null is
    // skipped. price takes 1.5 and -2e3. name fails on Ann. empty, which holds only empty values
    // and n/a, gets neither.
    EXPECT_EQ(table.DateFormats.Lines(), QStringList{u"created=YYYY-MM-DD"_s});
    EXPECT_EQ(table.NumberFields.Names(), (QStringList{u"id"_s, u"price"_s}));
}

TEST(TableDateFormatMatcherTest, ProposesFormatsForDateColumnsWithTheStructuresParser)
{
    TTableStruct table;
    TTableDateFormatMatcher matcher(table);
    // The matcher exists before the kind is set, yet GetParser still gives the structure's current
    // parser.
    table.SetDBType(QStringLiteral("Oracle")); // after the matcher was made
    table.FieldTypes.SetValue(QStringLiteral("created"), ftDateTime);
    table.FieldTypes.SetValue(QStringLiteral("name"), ftString);
    const TSampleRows rows = {{u"2023-01-05"_s, u"2023-01-05"_s}};

    EXPECT_TRUE(matcher.IsEnabled());
    EXPECT_EQ(matcher.GetParser(), &table.DateParser());
    // The second argument is the column of the rows to read. Only a date-time field gets a mask;
    // the text field gets an empty string.
    EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("created"), 0, rows), u"YYYY-MM-DD");
    EXPECT_EQ(matcher.SuggestFormat(QStringLiteral("name"), 1, rows), u"");
    EXPECT_EQ(matcher.GetFormatChoices(), table.DateParser().FormatChoices());
}

} // namespace
