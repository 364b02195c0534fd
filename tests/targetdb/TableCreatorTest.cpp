/*
 * Tests the Oracle flavour of the table creator and the field type mapping without a database.
 * RecordingExecutor stands in for the SQL executor and keeps each statement, and Table builds a
 * TTableInfo from parallel name and type lists. The fixture makes a fresh Oracle creator for each
 * test. Its TearDown sends whatever the test ran or built through the Oracle grammar check, so
 * every test is also a syntax test.
 */
#include "OracleSyntax.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UUniSqlExecutor.h"

#include <gtest/gtest.h>

namespace {

// Records statements instead of running them.
struct RecordingExecutor : TSqlExecutor
{
    QStringList statements;
    // Reporting success for every statement lets CreateTable carry on through the create and each
    // index statement.
    bool Execute(const QString &sql) override
    {
        statements << sql;
        return true;
    }
};

// Pairs fields[i] with types[i] as "name=type"; when types is shorter, value(i) yields an empty
// QString and the entry ends in "=".
TTableInfo Table(const QString &name, const QStringList &fields, const QStringList &types)
{
    TTableInfo info;
    info.TableName = name;
    info.FieldNames = fields;
    for (int i = 0; i < fields.size(); ++i)
        info.FieldTypes << fields[i] + "=" + types.value(i);
    return info;
}

} // namespace

// An Oracle table creator; whatever statements it built or ran by the end of
// a test must pass the Oracle grammar.
class OracleTableCreator : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // After CreateTable the same statements are both recorded and still held by the creator,
        // so removeDuplicates keeps each checked once; when nothing was built, only recorded
        // statements are checked.
        QStringList statements = executor.statements;
        if (!creator->CreateSql().isEmpty())
            statements << creator->CreateSql() << creator->IndexSqls();
        statements.removeDuplicates();
        TestSupport::ExpectOracleSyntax(statements);
    }

    RecordingExecutor executor;
    std::unique_ptr<TTableCreator> creator = CreateTableCreator("Oracle");
};

TEST(FieldTypeNameMap, OracleTypesForInferredFieldTypes)
{
    TTableCreateHelper helper;
    // "plain" has no type at all and still maps to the default varchar2(255).
    helper.MapFieldTypes({"name=ftString", "n=ftInteger", "f=ftFloat", "d=ftDateTime", "ts=ftTimeStamp",
                          "m=ftMemo", "b=ftBoolean", "w=ftWideString", "x=ftGuid", "plain"},
                         "Oracle");
    EXPECT_EQ(helper.Result, QStringList({"name=varchar2(255)", "n=number", "f=number", "d=date", "ts=timestamp",
                                          "m=clob", "b=number(1)", "w=nvarchar2(255)", "x=varchar2(255)",
                                          "plain=varchar2(255)"}));
    // For a target kind the mapping does not know, the type part is left empty.
    helper.MapFieldTypes({"name=ftString"}, "Sybase");
    EXPECT_EQ(helper.Result, QStringList({"name="}));
}

TEST_F(OracleTableCreator, NamesAreCleanedForOracle)
{
    struct Case
    {
        QString in, out;
    } fields[] = {
        {"Order Date(1)", "ORDER_DATE1"},
        {"address.city", "CITY"},
        {"a.b.c", "C"},
        {"items.item", "ITEMS_ITEM"},
        {"x<br>y", "X_Y"},
        {QString::fromUtf8("数量（个）"), QString::fromUtf8("数量_个_")},
    };
    // Names are uppercased, spaces become underscores, parentheses are dropped and full-width ones
    // become underscores, e.g. "Order Date(1)" gives ORDER_DATE1.
    for (const Case &c : fields)
        EXPECT_EQ(creator->NormalizeFieldName(c.in), c.out) << c.in.toStdString();
    // Forty characters are cut to thirty, the length CheckTableName on the next line allows.
    EXPECT_EQ(creator->NormalizeTableName(QString(40, 'a')), QString(30, 'A'));
    EXPECT_EQ(creator->CheckTableName(QString(31, 'a')), "Table Name length can not > 30.");
    EXPECT_EQ(creator->CheckFieldName("a(b) c"), "Field Name can not contain char \" ( )    \".");
    EXPECT_EQ(creator->CheckIndexName("ok_name"), "");
    EXPECT_EQ(creator->DefaultType(), "nvarchar2(255)");
    EXPECT_EQ(creator->FieldTypeModes(), QStringList({"nvarchar2(255)", "clob"}));
}

TEST_F(OracleTableCreator, CreateStatementWithKeysIndexesAndDefaults)
{
    TTableInfo info = Table("ORDERS", {"ID", "CODE", "CREATED", "ACTIVE", "NOTE", "EMAIL", "A", "B"},
                            {"number", "varchar2(10)", "date", "number(1)", "varchar2(255)", "varchar2(100)", "number",
                             "number"});
    info.PrimaryKeys = {"ID=-1", "CODE=-1"};
    info.NotNulls = {"NOTE=-1"};  // neither key nor alone in a unique index: nullable
    // Defaults are rewritten per column: the date becomes sysdate rather than the literal, True
    // becomes 1, and the quote in it's is doubled.
    info.DefaultValues = {"CREATED=2020-01-01", "ACTIVE=True", "NOTE=it's"};
    // EMAIL comes out not null because it alone forms a unique index, while A and B stay nullable
    // though they share one; the non-unique IX_ID produces no statement here.
    info.Indexes = {"UX_EMAIL=EMAIL", "IX_AB=A,B", "IX_ID=ID,A"};
    info.IndexTypes = {"UX_EMAIL=UNIQUE", "IX_AB=UNIQUE", "IX_ID=NON_UNIQUE"};
    creator->SetTableInfo(&info);
    creator->SetSqlExecutor(&executor);
    ASSERT_TRUE(creator->CreateTable());
    EXPECT_EQ(executor.statements.value(0),
              "create table \"ORDERS\" (\r\n"
              "\"ID\" number not null ,\r\n"
              "\"CODE\" varchar2(10) not null ,\r\n"
              "\"CREATED\" date DEFAULT sysdate ,\r\n"
              "\"ACTIVE\" number(1) DEFAULT 1 ,\r\n"
              "\"NOTE\" varchar2(255) DEFAULT 'it''s' ,\r\n"
              "\"EMAIL\" varchar2(100) not null ,\r\n"
              "\"A\" number,\r\n"
              "\"B\" number,\r\n"
              "CONSTRAINT pk_ORDERS PRIMARY KEY(\"ID\",\"CODE\")\r\n)");
    // Index names get the table name as a suffix, e.g. UX_EMAIL becomes UX_EMAIL_ORDERS.
    EXPECT_EQ(executor.statements.mid(1),
              QStringList({"create unique index UX_EMAIL_ORDERS on \"ORDERS\" (\"EMAIL\")",
                           "create unique index IX_AB_ORDERS on \"ORDERS\" (\"A\",\"B\")"}));
}

TEST_F(OracleTableCreator, DuplicateColumnsAndTablesWithoutKeys)
{
    // CITY and city clash ignoring case, as do the two 30-character names; each second copy gets
    // the suffix _2 and the default type nvarchar2(255) instead of its own.
    TTableInfo info = Table("T", {"CITY", "city", QString(30, 'X'), QString(30, 'X')}, {"number", "number", "date", "date"});
    creator->SetTableInfo(&info);
    creator->SetSqlExecutor(&executor);
    // BuildSql only builds; with no executor set, the statements reach the grammar check through
    // CreateSql in TearDown.
    creator->BuildSql();
    // The long name is cut to 28 characters before adding _2, so 28 + 2 keeps it at the
    // 30-character limit.
    EXPECT_EQ(creator->CreateSql(), "create table \"T\" (\r\n\"CITY\" number,\r\n\"city_2\" nvarchar2(255),\r\n\"" +
                                        QString(30, 'X') + "\" date,\r\n\"" + QString(28, 'X') +
                                        "_2\" nvarchar2(255)\r\n)");
}

TEST_F(OracleTableCreator, UnsafeIndexAndConstraintNamesCannotChangeTheStatement)
{
    TTableInfo info = Table("T; drop table x", {"ID", "A"}, {"number", "number"});
    info.PrimaryKeys = {"ID=-1"};
    info.Indexes = {"ix a;drop=A"};
    info.IndexTypes = {"ix a;drop=NON_UNIQUE"};
    creator->SetTableInfo(&info);
    creator->BuildSql();
    EXPECT_TRUE(creator->CreateSql().contains("CONSTRAINT pk_Tdroptablex PRIMARY KEY")) << creator->CreateSql().toStdString();
    // The quoted table name keeps its text, while derived constraint and index names lose every
    // space and semicolon: "ix a;drop" becomes ixadrop and the table part becomes Tdroptablex.
    EXPECT_EQ(creator->IndexSqls(), QStringList({"create index ixadrop_Tdroptablex on \"T; drop table x\" (\"A\")"}));
}
