// The Oracle grammar that the tests' statements pass through: it must take
// the statements Oracle takes and turn down the ones it does not, else a
// passing check says nothing.
#include "OracleSyntax.h"
#include "SqlBuildTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Runs each test only where the external Oracle grammar checker is configured.
class OracleSyntaxCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the checker every test of this fixture is skipped, not failed, and the message
        // names the variable that enables it.
        if (!TestSupport::OracleSyntaxCheckAvailable())
            GTEST_SKIP() << "QM_ORACLE_SQLCHECK is not set (scripts/test sets it)";
    }
};

TEST_F(OracleSyntaxCheckTest, TakesOracleStatements)
{
    // Covers each statement form the creator emits, plus a PL/SQL block and a session setting. The
    // last insert holds "drop table" only inside a literal whose quote is doubled, so it is still
    // one statement.
    const QStringList statements = {
        u"insert into \"HR\".\"ORDERS\" (\"ID\",\"NAME\") \r\n  values (:p_ID_0,:p_NAME_0) "_s,
        u"update \"HR\".\"ORDERS\" set \"B\"=:p_B_0\r\nwhere \"A\"=:p_A_0 "_s,
        u"MERGE INTO \"HR\".\"ORDERS\" USING dual ON (\"ID\"=:p_ID_0)\r\n"
        "WHEN MATCHED THEN UPDATE SET \"D\"=to_date(:p_D_0,'YYYY-MM-DD')\r\n"
        "WHEN NOT MATCHED THEN INSERT (\"ID\",\"D\")\r\nVALUES (:p_ID_0,to_date(:p_D_0,'YYYY-MM-DD'))"_s,
        u"truncate table \"HR\".\"ORDERS\""_s,
        u"delete from \"ORDERS\""_s,
        u"create table \"T\" (\r\n\"ID\" number(12) not null ,\r\n\"N\" nvarchar2(255) DEFAULT 'it''s' ,\r\n"
        "CONSTRAINT pk_T PRIMARY KEY(\"ID\")\r\n)"_s,
        u"create unique index UX_T on \"T\" (\"A\",\"B\")"_s,
        u"select owner from all_tables where table_name = :TABLE_NAME order by 1"_s,
        u"ALTER SESSION SET NLS_DATE_FORMAT='YYYY-MM-DD HH24:MI:SS' NLS_NUMERIC_CHARACTERS='.,'"_s,
        u"begin\n  null;\nend;"_s,
        u"insert into t values ('a'||chr(13)||chr(10)||'b', 'x'');drop table t;--')"_s,
    };
    // An empty list means every statement passed.
    EXPECT_EQ(TestSupport::OracleSyntaxErrors(statements), QStringList());
}

TEST_F(OracleSyntaxCheckTest, TurnsDownWhatOracleWouldNot)
{
    // Each case pairs a statement the grammar must refuse with the start of the expected error.
    const struct {
        QString Sql;
        // Cases that give only "1:" pin the line but neither the column nor the wording.
        QString Error; // the start of the checker's message
    } cases[] = {
        {u"insert into t values (1,,2)"_s, u"1:23 "_s},
        {u"create table x (a number(12)"_s, u"1:28 "_s},
        {u"selec * from dual"_s, u"1:6 "_s},
        {u"create index i on t ()"_s, u"1:"_s},
        {u"create table t (\"A\" number \"B\" number)"_s, u"1:27 "_s},
        {u"create table t (\"A\" number,)"_s, u"1:27 "_s},
        {u"insert into \"HR\".\"ORDERS (\"A\") values (1)"_s, u"1:"_s},
        {u"insert into t (a, b) values (1 2)"_s, u"1:31 "_s},
        {u"update t set where a = 1"_s, u"1:"_s},
        {u"insert into t values (1) insert into t values (2)"_s, u"1:25 more than one statement"_s},
        {u"delete from t;"_s, u"1:13 a trailing ';'"_s},
        {u"begin null; end"_s, u"1:15 a PL/SQL block ends with"_s},
        {u"ALTER SESSION SET NLS_DATE_FORMAT='YYYY', NLS_X='a'"_s, u"1:"_s},
        {u"select 'open from dual"_s, u"1:"_s},
        {u"   "_s, u"empty statement"_s},
    };
    for (const auto &c : cases) {
        const QStringList errors = TestSupport::OracleSyntaxErrors({c.Sql});
        // One statement in, so exactly one error must come back.
        ASSERT_EQ(errors.size(), 1) << c.Sql.toStdString();
        // Each error is the statement, a newline, "  -> ", then the position and message.
        EXPECT_TRUE(errors[0].startsWith(c.Sql + u"\n  -> "_s + c.Error)) << errors[0].toStdString();
    }
}

TEST(SqlScriptSplit, StatementsEndAtSemicolonsOutsideQuotesAndCommentsAndBlocksAtSlash)
{
    // Semicolons sit inside a quoted identifier, a string literal, a line comment and a block
    // comment, and a trigger body holds its own semicolons. The last statement has no terminator.
    const QString script = u"delete from \"A;B\";\r\n"
                           "insert into t values ('x''); delete from t; --') ;\r\n"
                           "-- a comment; still a comment\n"
                           "update t set a = 1 /* ; */ where b = 2;\n"
                           "create or replace trigger trg before insert on t for each row\n"
                           "begin\n  :new.id := 1;\nend;\n/\n"
                           "select 1 from dual"_s;
    // Terminators and the spaces before them are dropped. A leading comment line stays with the
    // statement that follows it. The trigger ends only at the "/" line and keeps its inner
    // semicolons and closing "end;".
    EXPECT_EQ(TestSupport::SplitSqlScript(script),
              (QStringList{u"delete from \"A;B\""_s,
                           u"insert into t values ('x''); delete from t; --')"_s,
                           u"-- a comment; still a comment\nupdate t set a = 1 /* ; */ where b = 2"_s,
                           u"create or replace trigger trg before insert on t for each row\nbegin\n  :new.id := 1;\nend;"_s,
                           u"select 1 from dual"_s}));
}

TEST(FakeOciLog, PreparedSqlRunsUpToTheLanguage)
{
    // Only the Prepare lines yield SQL, cut at the last " language=". The "language=1" inside the
    // select's literal is kept, the delete keeps its trailing space, and the Execute line adds
    // nothing.
    EXPECT_EQ(TestSupport::FakeOciPreparedSql({u"OCIStmtPrepare2 sql=select 'a language=1' from dual language=1 mode=0"_s,
                                               u"OCIStmtExecute iters=1 mode=0"_s,
                                               u"OCIStmtPrepare2 sql=delete from t  language=1 mode=0"_s}),
              (QStringList{u"select 'a language=1' from dual"_s, u"delete from t "_s}));
}

} // namespace
