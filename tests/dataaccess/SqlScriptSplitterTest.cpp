/*
 * Table-driven test of SplitSqlScript: each case gives a script, a dialect and the exact
 * statements it must yield, trimmed and without their terminator. The cases show that semicolons
 * inside literals, quoted names, comments and dollar quotes do not split, and that a comment
 * before a statement stays with it. Statements made only of comments or blanks are dropped, an
 * Oracle slash on its own line ends a block or a plain statement, and an unterminated comment
 * takes the rest of the script.
 */
#include "platform/uni/USqlScriptSplitter.h"

#include <gtest/gtest.h>

namespace {

struct TSplitCase
{
    const char *Name;
    const char *Script;
    TScriptDialect Dialect;
    QStringList Expected;
};

// gtest prints the case by its Name instead of the struct's raw bytes.
void PrintTo(const TSplitCase &c, std::ostream *out)
{
    *out << c.Name;
}

class SqlScriptSplitterTest : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(SqlScriptSplitterTest, SplitsIntoStatements)
{
    const TSplitCase &c = GetParam();
    // The case Name is added to the failure message as well.
    EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.Script), c.Dialect), c.Expected) << c.Name;
}

// An empty Expected list means the script holds nothing to run.
const TSplitCase KCases[] = {
    {"semicolons", "create table a (x int);\ninsert into a values (1);  \n\n", TScriptDialect::Oracle,
     {"create table a (x int)", "insert into a values (1)"}},
    {"last statement without semicolon", "select 1 from dual; select 2 from dual", TScriptDialect::Oracle,
     {"select 1 from dual", "select 2 from dual"}},
    {"semicolons in literals and comments",
     "insert into a values ('x;y'); -- a; b\n/* c; d */ insert into \"we;ird\" values (q'[;]');",
     TScriptDialect::Oracle,
     {"insert into a values ('x;y')", "-- a; b\n/* c; d */ insert into \"we;ird\" values (q'[;]')"}},
    {"only comments and blanks are dropped", "-- nothing\n;\n/* none */ ;  ;", TScriptDialect::Oracle, {}},
    {"PL/SQL block ends at a slash line",
     "create or replace procedure p is\nbegin\n  null;\n  x := 1;\nend;\n/\nselect 1 from dual;",
     TScriptDialect::Oracle,
     {"create or replace procedure p is\nbegin\n  null;\n  x := 1;\nend;", "select 1 from dual"}},
    {"anonymous blocks", "begin\n  a;\nend;\n  /  \ndeclare x int;\nbegin null; end;\n/\n", TScriptDialect::Oracle,
     {"begin\n  a;\nend;", "declare x int;\nbegin null; end;"}},
    {"trigger with editionable and a comment before",
     "-- t\nCREATE OR REPLACE EDITIONABLE TRIGGER trg before insert on a for each row\nbegin :new.x := 1; end;\n/",
     TScriptDialect::Oracle,
     {"-- t\nCREATE OR REPLACE EDITIONABLE TRIGGER trg before insert on a for each row\nbegin :new.x := 1; end;"}},
    {"slash line ends a plain statement too", "update a set x = 1\n/\nupdate a set x = 2\n/", TScriptDialect::Oracle,
     {"update a set x = 1", "update a set x = 2"}},
    {"a slash inside a string is no terminator", "insert into a values ('\n/\n');", TScriptDialect::Oracle,
     {"insert into a values ('\n/\n')"}},
    {"create function on PostgreSQL ends at its semicolon",
     "create function f() returns int as $$ begin return 1; end; $$ language plpgsql;\nselect f();",
     TScriptDialect::PostgreSQL,
     {"create function f() returns int as $$ begin return 1; end; $$ language plpgsql", "select f()"}},
    {"DO block with tagged dollar quotes", "do $body$ begin perform 1; end $body$; select 1",
     TScriptDialect::PostgreSQL, {"do $body$ begin perform 1; end $body$", "select 1"}},
    {"unterminated comment swallows the rest", "select 1; /* open ; select 2", TScriptDialect::Oracle,
     {"select 1"}},
};

// gtest test names may only hold letters, digits and underscores, so the names with spaces are not
// used; the cases are named by index, "case0" onwards.
INSTANTIATE_TEST_SUITE_P(Cases, SqlScriptSplitterTest, ::testing::ValuesIn(KCases),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

} // namespace
