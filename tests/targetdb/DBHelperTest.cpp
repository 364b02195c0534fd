/*
 * Compares the SQL text built by the Oracle and Postgres target helpers with exact strings, so any
 * change in spacing or in the \r\n breaks fails. The helpers are default-constructed const objects
 * and need no connection. The free helpers for parameter and unique names, type categories,
 * missing-value words and time placeholders are checked too. So is the reading of tnsnames.ora
 * aliases, which depends on the TNS_ADMIN and ORACLE_HOME environment variables.
 */
#include "TestSupport.h"
#include "parsing/UValueRules.h"
#include "platform/UExceptions.h"
#include "targetdb/UOracleClient.h"
#include "targetdb/UOracleDBHelper.h"
#include "targetdb/UPostgresDBHelper.h"

#include <QDate>
#include <gtest/gtest.h>

// Text already in double quotes, dotted pairs included, is kept as given; other names are quoted
// without case change, and an embedded double quote is doubled so the whole text stays one
// identifier.
TEST(OracleDBHelper, QuotingAndEscaping)
{
    const TOracleDBHelper h;
    struct Case
    {
        QString name, quoted;
    } cases[] = {
        {"ORDER", "\"ORDER\""},
        {"mixedCase", "\"mixedCase\""},  // never upper-cased
        {"\"ALREADY\"", "\"ALREADY\""},
        {"\"S\".\"T\"", "\"S\".\"T\""},
        {"x\" ; drop table t; --", "\"x\"\" ; drop table t; --\""},  // cannot end the quoting early
        {QString::fromUtf8("Straße"), QString::fromUtf8("\"Straße\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(h.QuoteIdentifier(c.name), c.quoted) << c.name.toStdString();
    EXPECT_EQ(h.EscapeString("O'Brien"), "O''Brien");
    // Both parts are trimmed of blanks; an empty schema leaves only the quoted table with no
    // leading dot.
    EXPECT_EQ(h.GetQualifiedName(" hr ", " emp "), "\"hr\".\"emp\"");
    EXPECT_EQ(h.GetQualifiedName("", "emp"), "\"emp\"");
    EXPECT_EQ(h.JoinQuotedNames({"a", "b"}), "\"a\",\"b\"");
}

TEST(OracleDBHelper, MergeStatementPutsTheKeyInTheOnClauseOnly)
{
    const TOracleDBHelper h;
    // Values pair with columns by position, so the key id takes :p_id_0, the third value. The key
    // appears only in ON; UPDATE SET gets the other two pairs, while INSERT and VALUES keep all
    // three in the given order, conversion expressions included.
    EXPECT_EQ(h.GetMergeSql("HR", "EMP", {":p_name_0", "to_date(:p_hired_0,'yyyy-mm-dd')", ":p_id_0"},
                            {"name", "hired", "id"}, "id"),
              "MERGE INTO \"HR\".\"EMP\" USING dual ON (\"id\"=:p_id_0)\r\n"
              "WHEN MATCHED THEN UPDATE SET \"name\"=:p_name_0,\"hired\"=to_date(:p_hired_0,'yyyy-mm-dd')\r\n"
              "WHEN NOT MATCHED THEN INSERT (\"name\",\"hired\",\"id\")\r\n"
              "VALUES (:p_name_0,to_date(:p_hired_0,'yyyy-mm-dd'),:p_id_0)");
}

TEST(OracleDBHelper, ExpressionsAndAnswers)
{
    const TOracleDBHelper h;
    EXPECT_EQ(h.LimitRows("select * from T", 100), "select * from T where ROWNUM <= 100");
    EXPECT_EQ(h.GetDateColumnExpr("D", "default"), "\"D\"");
    EXPECT_EQ(h.GetDateColumnExpr("D", ""), "\"D\"");
    // Any other format goes into to_char, aliased back to the column name, and the format is
    // escaped as a string literal: in the next case its single quote is doubled.
    EXPECT_EQ(h.GetDateColumnExpr("D", "yyyy-mm-dd"), "to_char(\"D\",'yyyy-mm-dd') \"D\"");
    EXPECT_EQ(h.GetDateColumnExpr("D", "x') from dual--"), "to_char(\"D\",'x'') from dual--') \"D\"");
    EXPECT_EQ(h.GetNumberColumnExpr("N", "999.99"), "ltrim(to_char(\"N\",'999.99')) \"N\"");
    EXPECT_EQ(h.GetStringToDateFunction(ftDateTime), "to_date");
    EXPECT_EQ(h.GetStringToDateFunction(ftTimeStamp), "to_timestamp");
    EXPECT_EQ(h.GetStringToDateFunction(ftTimeStampOffset), "to_timestamp_tz");
    // A type that is not a date or time type returns the second argument unchanged.
    EXPECT_EQ(h.GetStringToDateFunction(ftString, "keep"), "keep");
    EXPECT_EQ(h.GetTestSql(), "select sysdate from dual");
    EXPECT_FALSE(h.CanWrapQuery(nullptr, "select * from t PIVOT (x)"));
    EXPECT_TRUE(h.CanWrapQuery(nullptr, "select * from t"));
}

// The base GetStringToDateFunction throws when NeedsStringToDateFunction is true and the subclass
// keeps the base version, naming the class through ClassName(); FAIL() runs only if nothing is
// thrown.
TEST(DBHelper, BaseRefusesAMissingStringToDateFunction)
{
    struct NeedsOne : TDBHelper
    {
        QString ClassName() const override { return "TNeedsOne"; }
        QString GetMergeSql(const QString &, const QString &, const QStringList &, const QStringList &,
                            const QString &) const override
        {
            return {};
        }
        bool NeedsStringToDateFunction() const override { return true; }
    } helper;
    try {
        helper.GetStringToDateFunction(ftDate);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Class: TNeedsOne Should implement GetStringToDateFunction");
    }
}

// Names are p_, then the column text, then _0, at most 30 characters. Blanks and punctuation
// become underscores and the body is cut to 26 characters: the punctuation case gives 13 letters
// and 13 underscores, so 2 + 26 + 2 = 30. In these cases a slash ends the name, and CR and LF
// vanish.
TEST(DBHelperNames, ParameterAndUniqueNames)
{
    struct Case
    {
        QString column, param;
    } cases[] = {
        {"Order Date", "p_Order_Date_0"},
        {"a/b", "p_a_0"},
        {QString(40, u'x'), "p_" + QString(26, u'x') + "_0"},
        {"a.b-c:d\"e\\f?g|h`i~j!k@l#m$n", "p_a_b_c_d_e_f_g_h_i_j_k_l_m__0"},
        {"o'b\r\nx", "p_o_bx_0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MakeParamName(c.column), c.param) << c.column.toStdString();
        EXPECT_LE(MakeParamName(c.column).size(), 30);
    }
    // With limit 30 and suffix width 4, 28 n's plus _0 are cut to 30 - 4 = 26 characters before
    // _001 is added. An existing three-digit counter is raised by one, a short name just gains
    // _001, and after _999 comes _1000 with the 26-character body unchanged.
    const QString thirty = QString(28, u'n') + "_0";
    QString next = MakeUniqueName(thirty, 30, 4);
    EXPECT_EQ(next, QString(26, u'n') + "_001");
    next = MakeUniqueName(next, 30, 4);
    EXPECT_EQ(next, QString(26, u'n') + "_002");
    EXPECT_EQ(MakeUniqueName("p_a_0", 30, 4), "p_a_0_001");
    EXPECT_EQ(MakeUniqueName(QString(26, u'n') + "_999", 30, 4), QString(26, u'n') + "_1000");
}

TEST(DBHelperNames, TypeCategoriesAndTextTests)
{
    EXPECT_TRUE(IsBinaryLobType(ftOraBlob));
    EXPECT_TRUE(IsTextLobType(ftWideMemo));
    EXPECT_TRUE(IsLobType(ftGraphic));
    EXPECT_FALSE(IsLobType(ftString));
    EXPECT_TRUE(IsDateTimeType(ftTimeStampOffset));
    EXPECT_TRUE(IsNumericType(ftLargeint));
    // None of these five types falls in the numeric, date-time or LOB categories.
    for (TFieldType t : {ftFMTBcd, ftLongWord, ftByte, ftExtended, ftSingle})
        EXPECT_FALSE(IsNumericType(t) || IsDateTimeType(t) || IsLobType(t)) << FieldTypeName(t).toStdString();
    EXPECT_TRUE(IsVarcharTypeText("varchar2(50)"));
    EXPECT_FALSE(IsVarcharTypeText("varchar2"));
    // The missing-value words are the value rules' (UValueRules).
    for (const char *t : {"", "-", "--", "n/a", "N/A", "(null)", "NULL"})
        EXPECT_TRUE(IsMissingValueText(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(IsMissingValueText(u"---"));
    const QString expanded = ExpandTimePlaceholders("T_#YYYY#_#mm#");
    EXPECT_EQ(expanded, "T_" + QDate::currentDate().toString("yyyy_MM"));
    EXPECT_EQ(ExpandTimePlaceholders("plain"), "plain");
}

// An alias is the name before an equals sign at parenthesis depth zero. The comment line is
// skipped, dots and hyphens stay inside names, and the unbalanced last entry still yields its
// alias.
TEST(OracleClient, TnsAliasesFollowTheTokenisingRules)
{
    const QString text = "# comment = not an alias\n"
                         "orcl.world =\n  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = h)(PORT = 1521))\n"
                         "    (CONNECT_DATA = (SID = orcl)))\n"
                         "sales.example.com=(DESCRIPTION=(ADDRESS=(HOST=s)))\n"
                         "DEV-01 = (DESCRIPTION=(ADDRESS=(HOST=d))\n";  // unbalanced at the end
    EXPECT_EQ(ParseTnsAliases(text), QStringList({"orcl", "sales.example.com", "DEV-01"}));
    EXPECT_EQ(ParseTnsAliases(")))= =((("), QStringList());
}

TEST(OracleClient, AliasesComeFromTnsAdminAndNothingWithoutAClient)
{
    TestSupport::TempDir dir;
    // With both variables unset no tnsnames.ora is found; TNS_ADMIN then points at the temporary
    // directory, and it is unset again afterwards so later tests see no client.
    qunsetenv("ORACLE_HOME");
    qunsetenv("TNS_ADMIN");
    EXPECT_TRUE(GetTnsAliases().isEmpty());
    TestSupport::WriteFile(dir.Path("tnsnames.ora"), "prod = (DESCRIPTION=)\n");
    qputenv("TNS_ADMIN", dir.Path().toLocal8Bit());
    EXPECT_EQ(GetTnsAliases(), QStringList({"prod"}));
    qunsetenv("TNS_ADMIN");
    EXPECT_EQ(DequoteText("  \"C:\\ora\"  "), "C:\\ora");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

TEST(PostgresDBHelper, MergeAndLimitUsePostgresSyntax)
{
    const TPostgresDBHelper h;
    // Postgres has no dual table, so the source is (SELECT 1) AS dual, and the target is aliased t
    // to qualify the key in the ON clause.
    EXPECT_EQ(h.GetMergeSql("public", "t", {":p_a_0", ":p_id_0"}, {"a", "id"}, "id"),
              "MERGE INTO \"public\".\"t\" AS t USING (SELECT 1) AS dual ON (t.\"id\"=:p_id_0)\r\n"
              "WHEN MATCHED THEN UPDATE SET \"a\"=:p_a_0\r\n"
              "WHEN NOT MATCHED THEN INSERT (\"a\",\"id\")\r\nVALUES (:p_a_0,:p_id_0)");
    // The whole query becomes a subselect named limited, so its own where clause stays intact.
    EXPECT_EQ(h.LimitRows("select * from t where x", 5), "select * from (select * from t where x) as limited limit 5");
    EXPECT_EQ(h.GetTestSql(), "select now()");
}
