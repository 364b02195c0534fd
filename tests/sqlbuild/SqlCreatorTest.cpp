/*
 * Tests TSqlCreator, which turns a TTableStruct and its write mode into insert, update, merge,
 * truncate and delete statements. It also builds bind-parameter names and expressions, and SQL
 * literals for single values that fill a script template. Every test builds its creator through
 * TCreatorFixture, which prepares it over a MakeTable table; for Oracle, it checks the finished
 * statements against the Oracle grammar when it is destroyed. Literal cases go through
 * CheckLiterals, which also puts each Oracle literal into the rendered script and checks that. The
 * hostile-value test masks rendered statements with CodeOutsideLiterals to show that values never
 * alter the statement's code.
 */
#include "OracleSyntax.h"
#include "SqlBuildTestSupport.h"
#include "parsing/UConvertError.h"
#include "targetdb/UDBHelper.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"
#include "targetdb/USqlCreator.h"
#include "targetdb/UTableStruct.h"

#include <gtest/gtest.h>

namespace
{

const QString kOracle = QStringLiteral("Oracle");
const QString kPostgres = QStringLiteral("Postgres");

// A creator over its own table. An Oracle one's statements, as the table
// stands at the end, must pass the Oracle grammar.
struct TCreatorFixture {
    // Table is declared before Creator, so it is built first and destroyed last. The creator's
    // pointer to it stays valid for the fixture's whole life. Prepare must follow SetTableStruct,
    // and tests that change the table afterwards call Prepare again.
    TCreatorFixture(const QString &kind, const QString &mode, const QString &key, const QList<TTestField> &fields)
        : Kind(kind), Table(MakeTable(kind, mode, key, fields))
    {
        Creator.SetTableStruct(Table.get());
        Creator.Prepare();
    }
    // The check runs at destruction, so changes a test made to the table, such as clearing the
    // schema, are part of the checked statements.
    ~TCreatorFixture()
    {
        if (Kind != kOracle)
            return;
        QStringList statements{Creator.GetTruncateSql(), Creator.GetDeleteSql()};
        // Goes through both member functions by pointer. When the mode's key is missing the call
        // throws and that statement is left out.
        for (QString (TSqlCreator::*make)() : {&TSqlCreator::GetPlainInsertSql, &TSqlCreator::GetWriteSql}) {
            try {
                statements << (Creator.*make)();
            } catch (const Exception &) {
                // a mode the fields cannot serve: no statement to check
            }
        }
        TestSupport::ExpectOracleSyntax(statements);
    }
    QString Kind;
    std::unique_ptr<TTableStruct> Table;
    TSqlCreator Creator;
};

// Each statement of a script the creator rendered passes the Oracle grammar.
void ExpectOracleScript(const QString &script)
{
    // The script is split into statements first, so each one goes through the grammar on its own.
    TestSupport::ExpectOracleSyntax(TestSupport::SplitSqlScript(script));
}

TEST(SqlCreatorTest, UpdateSetsTheOtherFieldsWhereTheKeyMatches)
{
    // The key "a" finds the field "A": matching the key to a field ignores case.
    TCreatorFixture f(kOracle, u"Update"_s, u"a"_s, {{u"A"_s, ftInteger}, {u"B"_s, ftString}});
    EXPECT_EQ(f.Creator.GetWriteSql(), u"update \"HR\".\"ORDERS\" set \"B\"=:p_B_0\r\nwhere \"A\"=:p_A_0 "_s);
}

TEST(SqlCreatorTest, UpdateAndUpsertWithoutTheKeyAmongTheFieldsRaise)
{
    // An UPDATE without WHERE would overwrite every row with each row.
    const struct {
        QString Mode;
        QString Key;
        QString Message;
    } cases[] = {
        {u"Update"_s, u"C"_s, u"TSqlCreator.GetUpdateSql, KeyField: C is not in FieldNames."_s},
        {u"UPSERT"_s, u"C"_s, u"TSqlCreator.GetMergeSql, KeyField: C is not in FieldNames."_s},
        {u"update"_s, QString(), u"TSqlCreator.GetUpdateSql, KeyField:  is not in FieldNames."_s},
    };
    for (const auto &c : cases) {
        TCreatorFixture f(kOracle, c.Mode, c.Key, {{u"A"_s, ftInteger}, {u"B"_s, ftString}});
        // The message names the method that refused, GetUpdateSql or GetMergeSql, not GetWriteSql.
        ExpectThrowsMessage<Exception>([&] { f.Creator.GetWriteSql(); }, c.Message);
    }
}

TEST(SqlCreatorTest, InsertForAppendReplaceAndUnknownModes)
{
    // Append, Replace in either case and an empty mode all produce the same plain insert.
    for (const char16_t *mode : {u"Append", u"Replace", u"replace", u""}) {
        TCreatorFixture f(kOracle, QString::fromUtf16(mode), QString(), {{u"A"_s, ftInteger}, {u"B"_s, ftString}});
        EXPECT_EQ(f.Creator.GetWriteSql(),
                  u"insert into \"HR\".\"ORDERS\" (\"A\",\"B\") \r\n  values (:p_A_0,:p_B_0) "_s);
    }
}

TEST(SqlCreatorTest, UpsertIsTheDialectsMergeWithTheSameExpressions)
{
    TCreatorFixture f(kOracle, u"Upsert"_s, u"id"_s,
                      {{u"ID"_s, ftInteger}, {u"CREATED"_s, ftDateTime, u"YYYY-MM-DD"_s}});
    const QString sql = f.Creator.GetWriteSql();
    // The upsert is exactly the dialect helper's merge built from the creator's own parameter
    // expressions, field names and key.
    EXPECT_EQ(sql, f.Creator.Helper().GetMergeSql(u"HR"_s, u"ORDERS"_s, f.Creator.ParamExprs(), {u"ID"_s, u"CREATED"_s},
                                                  u"ID"_s));
    // The key "id" is written as the field's own name "ID".
    EXPECT_TRUE(sql.contains(u"ON (\"ID\"=:p_ID_0)")) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"to_date(:p_CREATED_0,'YYYY-MM-DD')")) << sql.toStdString();
}

// A key that is the only mapped column leaves nothing to update: the MERGE
// has no WHEN MATCHED clause (an empty SET is no statement Oracle takes; the
// fixture puts the Oracle one through the grammar).
TEST(SqlCreatorTest, UpsertOfTheKeyAloneInsertsMissingRowsAndUpdatesNothing)
{
    // For both kinds a key-only upsert has no update clause, only the insert branch.
    for (const QString &kind : {kOracle, kPostgres}) {
        TCreatorFixture f(kind, u"Upsert"_s, u"id"_s, {{u"ID"_s, ftInteger}});
        const QString sql = f.Creator.GetWriteSql();
        EXPECT_FALSE(sql.contains(u"WHEN MATCHED")) << sql.toStdString();
        EXPECT_TRUE(sql.contains(u"\r\nWHEN NOT MATCHED THEN INSERT (")) << sql.toStdString();
    }
}

TEST(SqlCreatorTest, PlainInsertTruncateDeleteAndQualifiedNames)
{
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"D"_s, ftDateTime, u"YYYY-MM-DD"_s}});
    EXPECT_EQ(f.Creator.GetPlainInsertSql(), u"insert into \"HR\".\"ORDERS\" (\"D\") \r\n  values (:p_D_0) "_s);
    EXPECT_EQ(f.Creator.GetTruncateSql(), u"truncate table \"HR\".\"ORDERS\""_s);
    EXPECT_EQ(f.Creator.GetDeleteSql(), u"delete from \"HR\".\"ORDERS\""_s);
    // No new Prepare is needed: the delete statement reads the table's schema on each call.
    f.Table->SchemaName.clear();
    EXPECT_EQ(f.Creator.GetDeleteSql(), u"delete from \"ORDERS\""_s);
}

TEST(SqlCreatorTest, ParameterNamesAreUniqueLegalIdentifiers)
{
    const struct {
        QStringList Fields;
        QStringList Expected;
    } cases[] = {
        {{u"Order Date"_s, u"Order-Date"_s}, {u"p_Order_Date_0"_s, u"p_Order_Date_0_001"_s}},
        {{u"name"_s, u"NAME"_s, u"Name"_s}, {u"p_name_0"_s, u"p_NAME_0_001"_s, u"p_Name_0_001_001"_s}},
        // Characters the punctuation rule leaves would end the parameter.
        {{u"a,b;c=d"_s, u"x+y"_s}, {u"p_a_b_c_d_0"_s, u"p_x_y_0"_s}},
        {{u"customer/name"_s}, {u"p_customer_0"_s}},
        {{QString(40, u'z')}, {u"p_"_s + QString(26, u'z') + u"_0"_s}},
    };
    for (const auto &c : cases) {
        QList<TTestField> fields;
        for (const QString &name : c.Fields)
            fields << TTestField{name, ftString};
        TCreatorFixture f(kOracle, u"Append"_s, QString(), fields);
        EXPECT_EQ(f.Creator.ParamNames(), c.Expected);
    }
}

TEST(SqlCreatorTest, ParameterExpressionsByFieldClass)
{
    // A fractional format on a plain date-time field: the text is parsed as a timestamp,
    // re-printed without fractions, then read as a date.
    const QString fractionsToDate =
        u"TO_DATE(to_char(TO_TIMESTAMP(:p_F_0,'YYYY-MM-DD HH24:MI:SS.FF3'),'YYYY-MM-DD HH24:MI:SS'),"
        "'YYYY-MM-DD HH24:MI:SS')"_s;
    const struct {
        QString Kind;
        TTestField Field;
        QString Expected;
    } cases[] = {
        {kOracle, {u"F"_s, ftDateTime, u"YYYY-MM-DD"_s}, u"to_date(:p_F_0,'YYYY-MM-DD')"_s},
        {kOracle, {u"F"_s, ftDate, u"yyyy-mm-dd"_s}, u"to_date(:p_F_0,'YYYY-MM-DD')"_s},
        {kOracle,
         {u"F"_s, ftTimeStamp, u"YYYY-MM-DD HH24:MI:SS.FF3"_s},
         u"to_timestamp(:p_F_0,'YYYY-MM-DD HH24:MI:SS.FF3')"_s},
        {kOracle, {u"F"_s, ftDateTime, u"YYYY-MM-DD HH24:MI:SS.FF3"_s}, fractionsToDate},
        {kOracle, {u"F"_s, ftDateTime}, u":p_F_0"_s},
        {kOracle, {u"F"_s, ftDateTime, u"Auto Detect"_s}, u":p_F_0"_s},
        {kOracle, {u"F"_s, ftDateTime, u"YYYY')||'x"_s}, u"to_date(:p_F_0,'YYYY'')||''X')"_s},
        {kOracle, {u"F"_s, ftMemo, u"x"_s}, u":p_F_0"_s},
        {kOracle, {u"F"_s, ftInteger, u"999"_s}, u":p_F_0"_s},
        {kOracle, {u"F"_s, ftString}, u":p_F_0"_s},
        {kPostgres, {u"F"_s, ftDate, u"YYYY-MM-DD"_s}, u"to_date(:p_F_0,'YYYY-MM-DD')"_s},
        // Without field types a field with a format is a date-time field.
        {kOracle, {u"F"_s, ftUnknown, u"YYYY-MM-DD"_s}, u"to_date(:p_F_0,'YYYY-MM-DD')"_s},
    };
    for (const auto &c : cases) {
        TCreatorFixture f(c.Kind, u"Append"_s, QString(), {c.Field});
        EXPECT_EQ(f.Creator.ParamExpr(0), c.Expected)
            << FieldTypeName(c.Field.Type).toStdString() << " " << c.Field.Format.toStdString();
    }
}

TEST(SqlCreatorTest, FieldClassesFromTheDataAccessTypes)
{
    TCreatorFixture f(
        kOracle, u"Append"_s, QString(),
        {{u"D"_s, ftTimeStamp}, {u"N"_s, ftFloat}, {u"C"_s, ftOraClob}, {u"B"_s, ftBoolean}, {u"S"_s, ftString}});
    EXPECT_TRUE(f.Creator.IsDateField(0));
    EXPECT_TRUE(f.Creator.IsNumberField(1));
    EXPECT_TRUE(f.Creator.IsLobField(2));
    EXPECT_TRUE(f.Creator.IsBooleanField(3));
    EXPECT_FALSE(f.Creator.IsNumberField(3));
    EXPECT_FALSE(f.Creator.IsDateField(4) || f.Creator.IsNumberField(4) || f.Creator.IsLobField(4));
    EXPECT_TRUE(f.Creator.HasLobFields());
    // A character LOB counts as a LOB but not a binary one; the second fixture's ftBlob field is
    // binary.
    EXPECT_FALSE(f.Creator.HasBinaryLob());
    EXPECT_EQ(f.Creator.FieldType(2), ftOraClob);

    TCreatorFixture binary(kOracle, u"Append"_s, QString(), {{u"G"_s, ftBlob}});
    EXPECT_TRUE(binary.Creator.HasBinaryLob());
}

TEST(SqlCreatorTest, WithoutFieldTypesNumbersComeFromTheSourceByPositionElseFromTheStructure)
{
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"a"_s}, {u"b"_s}, {u"c"_s, ftUnknown, u"YYYY"_s}});
    // Adds "A" to the structure's number list for the untyped field "a", and the Prepare call
    // after it applies the list.
    f.Table->NumberFields.Append(u"A"_s);
    f.Creator.Prepare();
    EXPECT_TRUE(f.Creator.IsNumberField(0));
    EXPECT_FALSE(f.Creator.IsNumberField(1));
    EXPECT_TRUE(f.Creator.IsDateField(2));
    EXPECT_EQ(f.Creator.FieldType(0), ftUnknown);

    // Only positions count: the source's second field is numeric, so the target's second field
    // becomes a number field and the first no longer is.
    TTableStruct source; // other names: only the positions count
    source.SetFieldNames({u"x"_s, u"y"_s, u"z"_s});
    source.FieldTypes.SetValue(u"x"_s, ftString);
    source.FieldTypes.SetValue(u"y"_s, ftInteger);
    f.Creator.SetSourceFieldTypes(&source);
    f.Creator.Prepare();
    EXPECT_FALSE(f.Creator.IsNumberField(0));
    EXPECT_TRUE(f.Creator.IsNumberField(1));

    // With no numeric field in the source, the structure's own number list decides again.
    source.FieldTypes.SetValue(u"y"_s, ftString); // no numeric source field: the structure's list again
    f.Creator.SetSourceFieldTypes(&source);
    f.Creator.Prepare();
    EXPECT_TRUE(f.Creator.IsNumberField(0));
}

// Collects the Global logger's lines while it lives.
class TLogCapture
{
public:
    // Attached for exactly the object's lifetime, so lines logged outside a test's capture are not
    // counted.
    TLogCapture() { GetLogger().AddAppender(&FAppender); }
    ~TLogCapture() { GetLogger().RemoveAppender(&FAppender); }
    QString Text() const { return FAppender.GetText(); }

private:
    TMemoryLogAppender FAppender;
};

// Every value is read by its own shape: an earlier value of the field
// never makes a later one be read as something else (12,5 first must not
// make 1.5 read as 15, nor 1,5 make 2.25 read as 225).
TEST(SqlCreatorTest, ParseNumberReadsEveryValueByItsOwnShape)
{
    // Created before the fixture, so lines logged from the creator's setup are captured too.
    TLogCapture log;
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"amount"_s, ftFloat}, {u"price"_s, ftFloat}});
    const struct {
        int Field;
        const char16_t *Text;
        TNumberTextMode Mode;
        const char16_t *Expected;
    } steps[] = {
        {0, u"12,5", TNumberTextMode::SQL, u"12.5"},
        {0, u"1.5", TNumberTextMode::SQL, u"1.5"},
        {0, u"2.25", TNumberTextMode::SQL, u"2.25"},
        {0, u"12-", TNumberTextMode::SQL, u"-12"},
        {0, u"1.5", TNumberTextMode::SQL, u"1.5"},
        {0, u"1E15", TNumberTextMode::SQL, u"1E15"},
        {0, u"FF", TNumberTextMode::SQL, u"255"},
        {0, u"2.5", TNumberTextMode::SQL, u"2.5"},
        {1, u"1,234.50", TNumberTextMode::SQL, u"1234.50"},
        {1, u"2,000", TNumberTextMode::DB, u"2000"},
        {1, u"US$5", TNumberTextMode::SQL, u"5"},
        {1, u"true", TNumberTextMode::SQL, u"1"},
        {1, u"1", TNumberTextMode::SQL, u"1"},
        {1, u"on", TNumberTextMode::SQL, u"1"},
    };
    for (const auto &s : steps)
        EXPECT_EQ(f.Creator.ParseNumber(s.Field, QString::fromUtf16(s.Text), s.Mode), QString::fromUtf16(s.Expected))
            << QString::fromUtf16(s.Text).toStdString();
    // The first shape of each field is logged once.
    EXPECT_EQ(log.Text().count(u"In TSqlCreator.ParseNumber, amount => nfNethedland"_s), 1) << log.Text().toStdString();
    EXPECT_EQ(log.Text().count(u"In TSqlCreator.ParseNumber, price => nfNormal"_s), 1);
    EXPECT_EQ(log.Text().count(u"In TSqlCreator.ParseNumber, "_s), 2);
}

TEST(SqlCreatorTest, IsEmptyDateText)
{
    // Empty means blank, one or two dashes, null or N/A in any case, or the 1899-12-31 and
    // 1900-01-01 dates with an optional zero time. All-zero dates count as well. Three dashes or
    // the day after 1900-01-01 do not.
    const std::pair<const char16_t *, bool> cases[] = {
        {u"", true},
        {u"  ", true},
        {u"-", true},
        {u"--", true},
        {u"null", true},
        {u"NULL", true},
        {u"N/A", true},
        {u"n/a", true},
        {u"1899-12-31", true},
        {u"1899-12-31 00:00:00", true},
        {u"1900-01-01", true},
        {u" 1900-01-01 00:00:00 ", true},
        {u"0000-00-00 00:00:00.0", true},
        {u"00-00-0000", true},
        {u"0/0/0 0:0:0.0", true},
        {u"1900-01-02", false},
        {u"2023-01-05", false},
        {u"sysdate", false},
        {u"---", false},
    };
    for (const auto &[text, empty] : cases)
        EXPECT_EQ(TSqlCreator::IsEmptyDateText(QString::fromUtf16(text)), empty)
            << QString::fromUtf16(text).toStdString();
}

TEST(SqlCreatorTest, NullTextsAndDatabaseTypes)
{
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"a"_s, ftString, QString(), u"N/A"_s}, {u"b"_s, ftString}});
    // The NULL text matches regardless of case, but without trimming: "N/A " with a trailing space
    // is no match.
    EXPECT_TRUE(f.Creator.IsNullText(0, u"n/a"_s));
    EXPECT_TRUE(f.Creator.IsNullText(0, u"N/A"_s));
    EXPECT_FALSE(f.Creator.IsNullText(0, u"N/A "_s));
    EXPECT_FALSE(f.Creator.IsNullText(1, u""_s)); // no NULLIF text: nothing is one

    EXPECT_FALSE(f.Creator.HasFieldDBType(u"BFILE"_s));
    // HasFieldDBType reads FieldDBTypes on each call, over every entry, including names that are
    // no field. It matches the type name with case kept.
    f.Table->FieldDBTypes.SetValue(u"a"_s, u"VARCHAR2"_s);
    f.Table->FieldDBTypes.SetValue(u"doc"_s, u"BFILE"_s);
    EXPECT_TRUE(f.Creator.HasFieldDBType(u"BFILE"_s));
    EXPECT_FALSE(f.Creator.HasFieldDBType(u"bfile"_s));
}

TEST(SqlCreatorTest, ParseDateKeepsTheFormatDetectedForAFieldWithoutOne)
{
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"d"_s, ftDateTime}, {u"e"_s, ftDateTime, u"DD/MM/YYYY"_s}});
    // Days are counted so that 1900-01-01 is 2. The detected format is stored for the field in
    // lower case.
    EXPECT_DOUBLE_EQ(f.Creator.ParseDate(0, u"2023-01-05"_s), 44931.0);
    EXPECT_EQ(f.Table->DateFormats.Value(u"d"_s), u"yyyy-mm-dd");
    EXPECT_DOUBLE_EQ(f.Creator.ParseDate(1, u"05/01/2023"_s), 44931.0);
    // Text that is no date yields 2.0 rather than an exception.
    EXPECT_DOUBLE_EQ(f.Creator.ParseDate(1, u"junk"_s), 2.0); // 1900-01-01, as the parser answers
}

// The literal a field's value becomes, shown as Kind:Text.
QString LiteralText(const TSqlLiteral &literal)
{
    switch (literal.Kind) {
    case TSqlLiteral::TKind::Unset:
        return u"unset"_s;
    case TSqlLiteral::TKind::Value:
        return u"value:"_s + literal.Text;
    case TSqlLiteral::TKind::Expression:
        return u"expr:"_s + literal.Text;
    }
    // Reached only for a Kind value outside the three listed.
    return QString();
}

struct TLiteralCase {
    QString Kind;
    TTestField Field;
    QString Value;
    QString Expected; // "error" for EConvertError
};

void CheckLiterals(const QList<TLiteralCase> &cases)
{
    for (const TLiteralCase &c : cases) {
        // A fresh creator each time: the first number of a field fixes its kind.
        TCreatorFixture f(c.Kind, u"Append"_s, QString(), {c.Field});
        const std::string what = (c.Kind + u" "_s + FieldTypeName(c.Field.Type) + u" "_s + c.Value).toStdString();
        // For error cases only the exception type is checked.
        if (c.Expected == u"error") {
            EXPECT_THROW(f.Creator.ToSqlLiteral(0, c.Value), EConvertError) << what;
            continue;
        }
        const TSqlLiteral literal = f.Creator.ToSqlLiteral(0, c.Value);
        EXPECT_EQ(LiteralText(literal), c.Expected) << what;
        if (c.Kind == kOracle) {
            // The literal in its place in the script's statement.
            QString script;
            // One literal for the one field; Render writes the statement with the literal in its
            // slot into script.
            f.Creator.GetScriptTemplate().Render({literal}, script);
            ExpectOracleScript(script);
        }
    }
}

TEST(SqlCreatorTest, TextLiterals)
{
    const TTestField text{u"S"_s, ftString};
    const TTestField nullIf{u"S"_s, ftString, QString(), u"N/A"_s};
    // The cases show that quotes are doubled, and that "null" in a text field stays text unless it
    // equals the NULLIF text. Oracle writes NUL and line breaks as chr() pieces and leaves
    // backslashes as they are. PostgreSQL uses E'' with doubled backslashes when a backslash is
    // present.
    CheckLiterals({
        {kOracle, text, u"O'Brien"_s, u"value:'O''Brien'"_s},
        // A text is a text: only a real NULL or the NULLIF text is NULL.
        {kOracle, text, u"null"_s, u"value:'null'"_s},
        {kOracle, text, u"(null)"_s, u"value:'(null)'"_s},
        {kOracle, text, u"NULL"_s, u"value:'NULL'"_s},
        {kOracle, text, u""_s, u"value:''"_s},
        {kOracle, text, u"AT'&T"_s, u"value:'AT''&T'"_s},
        {kPostgres, text, u"'&"_s, u"value:'''&'"_s},
        {kOracle, text, QStringLiteral("nul\0inside"), u"value:'nul'||chr(0)||'inside'"_s},
        {kOracle, nullIf, u"n/a"_s, u"value:null"_s},
        {kOracle, nullIf, u"n/a!"_s, u"value:'n/a!'"_s},
        {kOracle, text, u"x');drop table t;--"_s, u"value:'x'');drop table t;--'"_s},
        {kOracle, text, u"C:\\dir\\"_s, u"value:'C:\\dir\\'"_s},
        {kPostgres, text, u"C:\\dir\\"_s, u"value:E'C:\\\\dir\\\\'"_s},
        {kPostgres, text, u"it's"_s, u"value:'it''s'"_s},
        {kOracle, text, u"a\r\nb"_s, u"value:'a'||chr(13)||chr(10)||'b'"_s},
        {kOracle, text, u"\n\n/\n"_s, u"value:chr(10)||chr(10)||'/'||chr(10)"_s},
        {kPostgres, text, u"a\\\nb'"_s, u"value:E'a\\\\'||chr(10)||E'b'''"_s},
        {kOracle, {u"S"_s, ftMemo}, u"long 'memo'"_s, u"value:'long ''memo'''"_s},
    });
}

TEST(SqlCreatorTest, NumberLiterals)
{
    const TTestField number{u"N"_s, ftFloat};
    // The cases show that wrapper forms such as NumberLong("42") are unwrapped, and that
    // "(1,234.50)" yields 1234.50. Blanks, dashes, null, N/A and NA give null. Oracle gets its
    // binary-double constants for NaN and infinity, while PostgreSQL gets them quoted.
    CheckLiterals({
        {kOracle, number, u"12"_s, u"value:12"_s},
        {kOracle, number, u" -3.5 "_s, u"value:-3.5"_s},
        {kOracle, number, u"1e3"_s, u"value:1e3"_s},
        {kOracle, number, u"(1,234.50)"_s, u"value:1234.50"_s},
        {kOracle, number, u"NumberLong(\"42\")"_s, u"value:42"_s},
        {kOracle, number, u"NumberInt(7)"_s, u"value:7"_s},
        // Other texts with parentheses are no numbers, not the NULL of their inside.
        {kOracle, number, u"function(){return 1;}"_s, u"error"_s},
        {kOracle, number, u"see (12)"_s, u"error"_s},
        {kOracle, number, u"12,5"_s, u"value:12.5"_s},
        {kOracle, number, u"$12"_s, u"value:12"_s},
        {kOracle, number, u"true"_s, u"value:1"_s},
        {kOracle, {u"N"_s, ftInteger}, u"FF"_s, u"value:255"_s},
        {kOracle, number, u"null"_s, u"value:null"_s},
        {kOracle, number, u"N/A"_s, u"value:null"_s},
        {kOracle, number, u"NA"_s, u"value:null"_s},
        {kOracle, number, u"NaN"_s, u"value:BINARY_DOUBLE_NAN"_s},
        {kPostgres, number, u"NaN"_s, u"value:'NaN'"_s},
        {kPostgres, number, u"-Infinity"_s, u"value:'-Infinity'"_s},
        // PostgreSQL reads a quoted number with the column's own input, as it
        // reads a bound one: -0 stays -0 in a double column, 1.5 is refused
        // by an integer column rather than rounded.
        {kPostgres, number, u"-0"_s, u"value:'-0'"_s},
        {kPostgres, {u"N"_s, ftInteger}, u"1.5"_s, u"value:'1.5'"_s},
        {kPostgres, {u"N"_s, ftInteger}, u"1E5"_s, u"value:100000"_s},
        {kOracle, {u"N"_s, ftLargeint}, u"1e+15"_s, u"value:1000000000000000"_s},
        {kOracle, number, u"Infinity"_s, u"value:BINARY_DOUBLE_INFINITY"_s},
        {kOracle, number, u"1e+300"_s, u"value:1e+300"_s},
        {kOracle, number, u"1E15"_s, u"value:1E15"_s},
        {kOracle, number, u"-"_s, u"value:null"_s},
        {kOracle, number, u"--"_s, u"value:null"_s},
        {kOracle, number, u"  "_s, u"value:null"_s},
        {kOracle, number, u"(null)"_s, u"value:null"_s},
        {kOracle, {u"N"_s, ftFloat, QString(), u"none"_s}, u"NONE"_s, u"value:null"_s},
        // Nothing that does not read as a number reaches the statement.
        {kOracle, number, u"12abc"_s, u"error"_s},
        {kOracle, number, u"1;drop table t"_s, u"error"_s},
        {kOracle, number, u"--1"_s, u"error"_s},
        {kOracle, number, u"5-"_s, u"value:-5"_s},
        {kOracle, number, u"1 2"_s, u"error"_s},
        {kOracle, number, u"inf"_s, u"value:BINARY_DOUBLE_INFINITY"_s},
        {kOracle, number, u"infinite"_s, u"error"_s},
        {kOracle, number, u"1.2.3"_s, u"error"_s},
        {kOracle, number, u"'1'"_s, u"value:1"_s},
        {kOracle, number, u"1'||'2"_s, u"error"_s},
    });
}

TEST(SqlCreatorTest, BooleanLiterals)
{
    const TTestField flag{u"B"_s, ftBoolean};
    // Empty gives null. Oracle gets 1 or 0, while PostgreSQL gets true or false.
    CheckLiterals({
        {kOracle, flag, u""_s, u"value:null"_s},
        {kOracle, flag, u"true"_s, u"value:1"_s},
        {kOracle, flag, u"No"_s, u"value:0"_s},
        {kOracle, flag, u"1"_s, u"value:1"_s},
        {kOracle, flag, u"on"_s, u"value:1"_s},
        {kOracle, flag, u"f"_s, u"value:0"_s},
        // PostgreSQL's boolean columns take true and false, not 1 and 0.
        {kPostgres, flag, u"true"_s, u"value:true"_s},
        {kPostgres, flag, u"t"_s, u"value:true"_s},
        {kPostgres, flag, u"0"_s, u"value:false"_s},
        {kPostgres, flag, u"N/A"_s, u"value:null"_s},
        {kOracle, {u"B"_s, ftBoolean, QString(), u"N/A"_s}, u"n/a"_s, u"value:null"_s},
        {kOracle, flag, u"maybe"_s, u"error"_s},
        {kOracle, flag, u"1 or 1=1"_s, u"error"_s},
    });
}

TEST(SqlCreatorTest, DateLiterals)
{
    const TTestField date{u"D"_s, ftDateTime, u"YYYY-MM-DD"_s};
    const TTestField sevenDigits{u"D"_s, ftTimeStamp, u"yyyy-mm-dd hh24:mi:ss.fffffff"_s};
    // The cases show that blank and base-date texts give a null expression, and that sysdate and
    // now() become lower-case expressions. A trailing CRLF is trimmed, seven fraction digits are
    // cut to six, and any stray quote is refused.
    CheckLiterals({
        {kOracle, date, u"2023-01-05"_s, u"value:'2023-01-05'"_s},
        {kOracle, date, u"1900-01-01"_s, u"expr:null"_s},
        {kOracle, date, u" 1900-01-01 00:00:00"_s, u"expr:null"_s},
        {kOracle, date, u"N/A"_s, u"expr:null"_s},
        {kOracle, date, u""_s, u"expr:null"_s},
        {kOracle, date, u"sysdate"_s, u"expr:sysdate"_s},
        {kOracle, date, u" SYSDATE"_s, u"expr:sysdate"_s},
        {kPostgres, date, u"now()"_s, u"expr:now()"_s},
        {kOracle, {u"D"_s, ftDateTime, u"YYYY-MM-DD"_s, u"none"_s}, u"None"_s, u"expr:null"_s},
        {kOracle, date, u"2023-01-05\r\n"_s, u"value:'2023-01-05'"_s},
        // A text that is no date of the field's form never reaches the statement.
        {kOracle, date, u"2023'&01-05"_s, u"error"_s},
        {kOracle, date, u"2023-01-05'); drop table t; --"_s, u"error"_s},
        {kOracle, sevenDigits, u"2021-03-04 05:06:07.1234567"_s, u"value:'2021-03-04 05:06:07.123456'"_s},
        {kOracle, sevenDigits, u"2021-03-04 05:06:07.123456'"_s, u"error"_s},
        {kOracle, sevenDigits, u"x''"_s, u"error"_s},
    });
}

TEST(SqlCreatorTest, FieldIndexesOutsideTheFieldsRaise)
{
    TCreatorFixture f(kOracle, u"Append"_s, QString(), {{u"a"_s, ftString}});
    // One past the last field and a negative index both throw.
    EXPECT_THROW(f.Creator.ToSqlLiteral(1, u"x"_s), Exception);
    EXPECT_THROW(f.Creator.ParseNumber(-1, u"1"_s, TNumberTextMode::SQL), Exception);
}

TEST(SqlCreatorTest, ScriptTemplateFillsEachSlotWithoutSearchingTheText)
{
    // The second parameter's name begins with the first's, and a value holds
    // the other field's parameter text.
    TCreatorFixture f(kOracle, u"Upsert"_s, u"Order Date"_s,
                      {{u"Order Date"_s, ftString}, {u"Order-Date"_s, ftDateTime, u"YYYY-MM-DD"_s}});
    const TSqlStatementTemplate statement = f.Creator.GetScriptTemplate();
    QString out;
    // With no literals the slots keep their parameter text, giving the write statement plus
    // ";\r\n".
    statement.Render({}, out);
    EXPECT_EQ(out, f.Creator.GetWriteSql() + u";\r\n"_s);

    // The first value is exactly the second parameter's text, yet it comes out quoted in its own
    // slot. The 1900-01-01 date becomes null.
    const std::vector<TSqlLiteral> row = {f.Creator.ToSqlLiteral(0, u":p_Order_Date_0_001"_s),
                                          f.Creator.ToSqlLiteral(1, u"1900-01-01"_s)};
    statement.Render(row, out);
    EXPECT_EQ(out, u"MERGE INTO \"HR\".\"ORDERS\" USING dual ON (\"Order Date\"=':p_Order_Date_0_001')\r\n"
                   "WHEN MATCHED THEN UPDATE SET \"Order-Date\"=null\r\n"
                   "WHEN NOT MATCHED THEN INSERT (\"Order Date\",\"Order-Date\")\r\n"
                   "VALUES (':p_Order_Date_0_001',null);\r\n"_s);
    ExpectOracleScript(out);
}

TEST(SqlCreatorTest, NoValueChangesWhatTheStatementDoes)
{
    // An update, so every field is used in the rendered statement, either in the set list or in
    // the where clause.
    TCreatorFixture f(kPostgres, u"Update"_s, u"ID"_s,
                      {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString}, {u"AT"_s, ftDateTime, u"YYYY-MM-DD"_s}});
    const TSqlStatementTemplate statement = f.Creator.GetScriptTemplate();
    const QString hostile[] = {
        u"'"_s,
        u"''"_s,
        u"\\"_s,
        u"\\'"_s,
        u"'); delete from t; --"_s,
        u"x'||(select 1)||'"_s,
        u"$$;drop table t;$$"_s,
        u"/* x"_s,
        u"-- x"_s,
        u":p_ID_0"_s,
        u"'&"_s,
        u"\\'&"_s,
        u"'''&&"_s,
    };
    QString out;
    for (const QString &value : hostile) {
        // A date field refuses such texts outright; a real date stands in.
        TSqlLiteral date;
        try {
            date = f.Creator.ToSqlLiteral(2, value);
        } catch (const EConvertError &) {
            date = f.Creator.ToSqlLiteral(2, u"2024-01-05"_s);
        }
        statement.Render({f.Creator.ToSqlLiteral(0, u"1"_s), f.Creator.ToSqlLiteral(1, value), date}, out);
        // Each value fills one "?" in the mask, so its contents never show up as code outside the
        // literal.
        EXPECT_EQ(CodeOutsideLiterals(out), u"update ?.? set ?=?,?=to_timestamp(?,?)\r\nwhere ?=1 ;\r\n"_s)
            << value.toStdString() << "\n"
            << out.toStdString();
    }
}

} // namespace

// PostgreSQL texts cannot hold NUL: such a value is refused (a bad row), or,
// when the session says so, loses its NUL characters. No script ever holds a
// raw NUL.
TEST(SqlCreatorTest, NulCharactersAreRefusedOrDroppedForPostgres)
{
    const QString value = QStringLiteral("nul\0inside");
    // A text field and a number field, to show that both refuse NUL.
    TCreatorFixture pg(kPostgres, u"Append"_s, QString(), {{u"s"_s, ftString}, {u"n"_s, ftFloat}});
    ExpectThrowsMessage<EConvertError>([&] { pg.Creator.ToSqlLiteral(0, value); },
                                       u"The text holds a NUL character (U+0000), which the target database cannot "
                                       u"store in a text; set StripNulChars=1 in the session to drop such "
                                       u"characters."_s);
    // The number field refuses an embedded NUL as well.
    EXPECT_THROW(pg.Creator.ToSqlLiteral(1, QStringLiteral("1\0" "2")), EConvertError);
    // The flag is set after Prepare and takes effect on the next literal; the NUL is removed, not
    // replaced.
    pg.Table->StripNulChars = true;
    EXPECT_EQ(LiteralText(pg.Creator.ToSqlLiteral(0, value)), u"value:'nulinside'");
    EXPECT_EQ(LiteralText(pg.Creator.ToSqlLiteral(1, QStringLiteral("1\0" "2"))), u"value:'12'");
}
