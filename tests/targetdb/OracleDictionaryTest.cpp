/*
 * Tests the Oracle TDBDictionary against FakeOciFixture, which answers each prepared statement
 * from a script of when, column, row and error lines and logs the calls and bind values. Each test
 * writes a script through Open, which connects, clears the log and binds a new dictionary. The
 * test then checks both the returned data and the SQL text and binds found in the log. Row fields
 * are separated by |, and \N marks a null.
 */
#include "FakeOciFixture.h"
#include "OracleSyntax.h"
#include "TestSupport.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UTableInfo.h"
#include "platform/uni/UUniConnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The schema list statement is compared with the prepared text exactly, doubled blanks included.
const char *const KSchemasSql =
    "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1";

} // namespace

// Drives the Oracle dictionary against the scripted fake client library; the
// call log shows the statements and bind values that reached the "server".
// Each statement prepared must pass the Oracle grammar.
class OracleDictionaryTest : public FakeOciFixture
{
protected:
    // The dictionary was handed a raw pointer to the connection, so it is reset first, then the
    // connection, before the fixture's own teardown.
    void TearDown() override
    {
        FDictionary.reset();
        FConnection.reset();
        FakeOciFixture::TearDown();
    }

    // Writes the script, connects through the fake library and binds an
    // Oracle dictionary to the connection; the log then starts empty.
    TDBDictionary &Open(const QString &script)
    {
        SetScript(script);
        FConnection = Connect();
        ClearLog(); // checks the logon's statements first
        FDictionary = CreateDBDictionary(QStringLiteral("Oracle"));
        FDictionary->SetConnection(FConnection.get());
        return *FDictionary;
    }

    // The SQL texts prepared, in order.
    QStringList PreparedSql() const { return TestSupport::FakeOciPreparedSql(Log()); }

    // Owned by the fixture and replaced on each Open.
    std::unique_ptr<TUniConnection> FConnection;
    std::unique_ptr<TDBDictionary> FDictionary;
};

TEST_F(OracleDictionaryTest, SchemasComeFromTheUserListPlusPublic)
{
    TDBDictionary &dictionary = Open(QStringLiteral("when SYS.ALL_USERS\n"
                                                    "column USERNAME VARCHAR2(128)\n"
                                                    "row HR\n"
                                                    "row PUBLIC\n"
                                                    "row SCOTT\n"
                                                    "row SYS\n"));
    // The fake returns the scripted rows, so the list is those four rows in order, with PUBLIC
    // appearing once.
    EXPECT_EQ(dictionary.GetSchemas(), QStringList({"HR", "PUBLIC", "SCOTT", "SYS"}));
    EXPECT_EQ(PreparedSql(), QStringList({QString::fromLatin1(KSchemasSql)}));
    // The list query takes no parameters.
    EXPECT_TRUE(Log().filter(QStringLiteral("OCIBindByName")).isEmpty()) << Log().join(u'\n').toStdString();
}

TEST_F(OracleDictionaryTest, CurrentSchemaIsTrimmedOrEmptyOnServerError)
{
    struct Case
    {
        const char *Name;
        const char *Script;
        const char *Expected;
    };
    // Blanks around the value are trimmed. An ORA- error, scripted by matching either the column
    // name or SYS_CONTEXT, gives an empty schema without throwing, and so does an answer with no
    // row.
    const Case cases[] = {
        {"a scripted schema", "when CURRENT_SCHEMA\ncolumn CURRENT_SCHEMA VARCHAR2(128)\nrow HR\n", "HR"},
        {"padded with blanks", "when CURRENT_SCHEMA\ncolumn CURRENT_SCHEMA VARCHAR2(128)\nrow   HR  \n", "HR"},
        {"an ORA- error", "when CURRENT_SCHEMA\nerror ORA-00942: table or view does not exist\n", ""},
        {"a privilege error", "when SYS_CONTEXT\nerror ORA-01031: insufficient privileges\n", ""},
        {"no row at all", "when CURRENT_SCHEMA\ncolumn CURRENT_SCHEMA VARCHAR2(128)\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TDBDictionary &dictionary = Open(QString::fromUtf8(c.Script));
        // Preset so that a throw, which skips the assignment, cannot pass as an empty result.
        QString schema = QStringLiteral("unset");
        EXPECT_NO_THROW(schema = dictionary.GetCurrentSchema());
        EXPECT_EQ(schema, QString::fromUtf8(c.Expected));
        const QStringList sql = PreparedSql();
        // Each case prepares exactly one statement, the SYS_CONTEXT lookup.
        ASSERT_EQ(sql.size(), 1);
        EXPECT_TRUE(sql[0].contains(QStringLiteral("SYS_CONTEXT('USERENV','CURRENT_SCHEMA')"))) << sql[0].toStdString();
    }
}

TEST_F(OracleDictionaryTest, TableInfoTurnsCatalogueRowsIntoTypesKeysAndIndexes)
{
    // One catalogue row per column and what the dictionary makes of it.
    struct Column
    {
        const char *Row; // COLUMN_NAME|DATA_TYPE|CHAR_LENGTH|DATA_PRECISION|DATA_SCALE|NULLABLE|DATA_DEFAULT
        const char *Type;
        const char *NotNull;
    };
    // NUMBER becomes number(precision,scale), with nulls left empty as in number(,). Character
    // types take CHAR_LENGTH, DATE has no size and TIMESTAMP(6) keeps its own size. NULLABLE N
    // gives -1 and Y gives 0.
    const Column columns[] = {
        {"ID|NUMBER|0|10|0|N|\\N", "ID=number(10,0)", "ID=-1"},
        {"AMOUNT|NUMBER|0|12|2|Y|0", "AMOUNT=number(12,2)", "AMOUNT=0"},
        {"ANY_NUM|NUMBER|0|\\N|\\N|Y|\\N", "ANY_NUM=number(,)", "ANY_NUM=0"},
        {"NAME|VARCHAR2|50|\\N|\\N|N|\\N", "NAME=varchar2(50)", "NAME=-1"},
        {"LOCAL_NAME|NVARCHAR2|20|\\N|\\N|Y|\\N", "LOCAL_NAME=nvarchar2(20)", "LOCAL_NAME=0"},
        {"CODE|CHAR|3|\\N|\\N|Y|\\N", "CODE=char(3)", "CODE=0"},
        {"HIRED|DATE|0|\\N|\\N|Y|SYSDATE", "HIRED=date", "HIRED=0"},
        {"STAMP|TIMESTAMP(6)|0|\\N|6|Y|\\N", "STAMP=timestamp(6)", "STAMP=0"},
        {"A|NUMBER|0|5|0|Y|\\N", "A=number(5,0)", "A=0"},
        {"B|NUMBER|0|5|0|Y|\\N", "B=number(5,0)", "B=0"},
    };
    QString script = QStringLiteral("when FROM ALL_TAB_COLUMNS\n"
                                    "column COLUMN_NAME VARCHAR2(128)\n"
                                    "column DATA_TYPE VARCHAR2(128)\n"
                                    "column CHAR_LENGTH NUMBER\n"
                                    "column DATA_PRECISION NUMBER\n"
                                    "column DATA_SCALE NUMBER\n"
                                    "column NULLABLE VARCHAR2(1)\n"
                                    "column DATA_DEFAULT VARCHAR2(200)\n");
    QStringList names, types, notNulls;
    for (const Column &c : columns) {
        script += QStringLiteral("row ") + QString::fromUtf8(c.Row) + u'\n';
        names << QString::fromUtf8(c.Row).section(u'|', 0, 0);
        types << QString::fromUtf8(c.Type);
        notNulls << QString::fromUtf8(c.NotNull);
    }
    // UX_AB has two rows with NAME's row between them. The dictionary groups them under one index
    // in row order, giving UX_AB=A,B, and lists indexes by first appearance. The constraint rows
    // name the primary key columns.
    script += QStringLiteral("when ALL_IND_COLUMNS\n"
                             "column COLUMN_NAME VARCHAR2(128)\n"
                             "column INDEX_NAME VARCHAR2(128)\n"
                             "column UNIQUENESS VARCHAR2(9)\n"
                             "row A|UX_AB|UNIQUE\n"
                             "row NAME|IX_NAME|NONUNIQUE\n"
                             "row B|UX_AB|UNIQUE\n"
                             "when ALL_CONSTRAINTS\n"
                             "column COLUMN_NAME VARCHAR2(128)\n"
                             "row ID\n");
    TDBDictionary &dictionary = Open(script);

    // The table name is passed quoted; the checks below show it reaches the binds dequoted as EMP.
    const auto info = dictionary.GetTableInfo(QStringLiteral("HR"), QStringLiteral("\"EMP\""));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->SchemaName, QStringLiteral("HR"));
    EXPECT_EQ(info->FieldNames, names);
    EXPECT_EQ(info->FieldTypes, types);
    EXPECT_EQ(info->NotNulls, notNulls);
    // HIRED and AMOUNT, the two columns with a default, are checked with contains.
    EXPECT_TRUE(info->DefaultValues.contains(QStringLiteral("HIRED=SYSDATE")));
    EXPECT_TRUE(info->DefaultValues.contains(QStringLiteral("AMOUNT=0")));
    EXPECT_EQ(info->Indexes, QStringList({"UX_AB=A,B", "IX_NAME=NAME"}));
    EXPECT_TRUE(info->IndexTypes.contains(QStringLiteral("UX_AB=UNIQUE")));
    // NONUNIQUE from the catalogue is written as NON_UNIQUE, and the primary key column shows up
    // as ID=No.
    EXPECT_TRUE(info->IndexTypes.contains(QStringLiteral("IX_NAME=NON_UNIQUE")));
    EXPECT_TRUE(info->IndexTypes.contains(QStringLiteral("ID=No")));
    EXPECT_EQ(info->PrimaryKeys, QStringList({"ID=-1"}));

    // Three catalogue queries, each with the dequoted table and the owner
    // bound as parameters and never pasted into the SQL text.
    const QStringList sql = PreparedSql();
    ASSERT_EQ(sql.size(), 3) << Log().join(u'\n').toStdString();
    struct Query
    {
        const char *Catalogue;
        const char *OwnerTest;
    };
    const Query queries[] = {
        {"FROM ALL_TAB_COLUMNS", "OWNER=:OWNER"},
        {"all_indexes", "i.TABLE_OWNER=:OWNER"},
        {"all_constraints", "cons.owner=:OWNER"},
    };
    // Neither name may appear as a whole word in any SQL text, and neither may a double quote, so
    // the quoted input was not pasted in.
    static const QRegularExpression pastedName(QStringLiteral("\\b(EMP|HR)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(sql[i].toStdString());
        EXPECT_TRUE(sql[i].contains(QString::fromUtf8(queries[i].Catalogue))) << i;
        EXPECT_TRUE(sql[i].contains(QStringLiteral(":TABLE_NAME")));
        EXPECT_TRUE(sql[i].contains(QString::fromUtf8(queries[i].OwnerTest)));
        EXPECT_FALSE(sql[i].contains(pastedName));
        EXPECT_FALSE(sql[i].contains(u'"'));
    }
    // The fake logs each execution with its bind values, and all three carry the dequoted table
    // name and the owner.
    const QStringList executions = Log().filter(QStringLiteral("OCIStmtExecute"));
    ASSERT_EQ(executions.size(), 3);
    for (const QString &line : executions) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(QStringLiteral(":TABLE_NAME='EMP'")));
        EXPECT_TRUE(line.contains(QStringLiteral(":OWNER='HR'")));
    }
}

TEST_F(OracleDictionaryTest, UnknownTableGivesAnEmptyInfo)
{
    // An empty script answers every query with no rows. The dictionary still runs all three
    // queries and returns an info object with empty lists rather than null.
    TDBDictionary &dictionary = Open(QString());
    const auto info = dictionary.GetTableInfo(QStringLiteral("HR"), QStringLiteral("NO_SUCH"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->FieldNames.isEmpty());
    EXPECT_TRUE(info->Indexes.isEmpty());
    EXPECT_TRUE(info->PrimaryKeys.isEmpty());
    EXPECT_EQ(Log().filter(QStringLiteral("OCIStmtExecute")).size(), 3);
}
