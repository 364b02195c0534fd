#include "platform/uni/USqlParams.h"

#include <gtest/gtest.h>

namespace {

struct TParamCase
{
    const char *Sql;
    TParamMarkers Markers;
    const char *ExpectedSql; // nullptr: the text stays as written
    QStringList ExpectedNames;
};

void PrintTo(const TParamCase &c, std::ostream *out)
{
    *out << c.Sql;
}

class SqlParamsTest : public ::testing::TestWithParam<TParamCase>
{
};

TEST_P(SqlParamsTest, FindsParametersOutsideLiteralsAndComments)
{
    const TParamCase &c = GetParam();
    const TParsedSql parsed = ParseSqlParams(QString::fromUtf8(c.Sql), c.Markers);
    EXPECT_EQ(parsed.ParamNames, c.ExpectedNames);
    EXPECT_EQ(parsed.Sql, QString::fromUtf8(c.ExpectedSql ? c.ExpectedSql : c.Sql));
}

const TParamCase KCases[] = {
    {"insert into t (a, b) values (:a, :b)", TParamMarkers::Named, nullptr, {"a", "b"}},
    {"insert into t (a, b) values (:a, :b)", TParamMarkers::Numbered, "insert into t (a, b) values ($1, $2)",
     {"a", "b"}},
    // One name used twice (in any case) is one parameter.
    {"select * from t where x = :Name or y = :NAME", TParamMarkers::Numbered,
     "select * from t where x = $1 or y = $1", {"Name"}},
    // Literals, quoted names and comments hide colons.
    {"select ':a', \"x:b\", q'[it's :c]' from t -- :d\n where e = :e /* :f */", TParamMarkers::Named, nullptr,
     {"e"}},
    {"select 'O''Brien :x' from t where a = :a", TParamMarkers::Numbered,
     "select 'O''Brien :x' from t where a = $1", {"a"}},
    // PostgreSQL casts, escape strings and dollar quotes.
    {"select :a::text, b::int from t", TParamMarkers::Numbered, "select $1::text, b::int from t", {"a"}},
    {"select E'it\\'s :x', $$ :y $$, $tag$ :z $tag$ from t where c = :c", TParamMarkers::Numbered,
     "select E'it\\'s :x', $$ :y $$, $tag$ :z $tag$ from t where c = $1", {"c"}},
    // An array slice is not a parameter for PostgreSQL; Oracle allows numbered names.
    {"select a[1:2] from t", TParamMarkers::Numbered, nullptr, {}},
    {"select * from t where a = :1", TParamMarkers::Named, nullptr, {"1"}},
    // PL/SQL assignment and names with $ and #.
    {"begin x := :p_val$1; end;", TParamMarkers::Named, nullptr, {"p_val$1"}},
    // Non-ASCII names.
    {"select * from t where a = :größe", TParamMarkers::Numbered, "select * from t where a = $1", {"größe"}},
    // An unterminated literal ends the text.
    {"select ':a from t", TParamMarkers::Named, nullptr, {}},
    {"", TParamMarkers::Numbered, nullptr, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqlParamsTest, ::testing::ValuesIn(KCases));

} // namespace
