#pragma once

#include "FakeOciCharset.h"
#include "FakeOciScript.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace FakeOci {

// An Oracle error raised while running a statement: what() is "ORA-nnnnn: text".
struct OraError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A lexical token of a statement.
struct Token
{
    enum class Kind { Word, Quoted, String, NString, Number, Bind, Symbol, End };
    Kind Type = Kind::End;
    std::string Text; // words and binds upper-cased; literals unescaped
};

// The statement's tokens, ending with a Kind::End token.
std::vector<Token> Tokenize(const std::string &sql);

// Upper-cases ASCII letters.
std::string UpperText(std::string text);

// A value expression of a statement: a bind, a literal, a function call or
// a "||" chain of them.
struct Expr
{
    enum class Kind { Bind, String, NString, Number, Null, Call, Concat, Other };
    Kind Type = Kind::Other;
    std::string Text; // bind name (":X", upper-cased), literal text, function name (upper-cased)
    std::vector<Expr> Args;
};

struct Assignment
{
    std::string Column; // upper-cased
    Expr Value;
};

// What a statement does to one of the script's tables, read from its text.
struct TablePlan
{
    enum class Kind { None, Insert, Update, Merge, Delete, Truncate, Select };
    Kind Type = Kind::None;
    std::string Table;               // upper-cased, without schema
    std::vector<Assignment> Inserts; // insert, merge's WHEN NOT MATCHED
    std::vector<Assignment> Sets;    // update, merge's WHEN MATCHED
    std::string KeyColumn;           // update's WHERE, merge's ON; empty: every row
    Expr Key;
    std::vector<std::string> SelectColumns; // empty: every column
    bool NoRows = false;                    // "where 1=0"
};

// The plan of a statement; Kind::None when it names no table the fake
// understands.
TablePlan PlanStatement(const std::string &sql);

// A value on its way into a column.
struct Evaluated
{
    Value Text;            // UTF-8 text as the server has it; RAW/BLOB values in hexadecimal
    bool National = false; // in the national character set (an NCHAR bind, N'', UNISTR, TO_NCLOB)
    bool Long = false;     // a LONG or LOB bind, a character bind declared over 4,000 bytes, or a LOB
};

// Looks up the value bound to a placeholder at execution.
class BindSource
{
public:
    virtual ~BindSource() = default;
    virtual bool Lookup(const std::string &name, Evaluated &value) const = 0;
};

// What changes did to the tables, newest last, so that a rollback can take
// them back: the changes of the open transaction of a session.
struct UndoEntry
{
    enum class Kind { Inserted, Updated, Deleted };
    Kind Type = Kind::Inserted;
    Table *Target = nullptr;
    size_t Index = 0;
    std::vector<Value> Row; // the row before an update or a delete
};
using UndoLog = std::vector<UndoEntry>;

// Takes back the changes after the first `keep` entries, newest first.
void Undo(UndoLog &log, size_t keep);

// Runs the plan on the table; returns the rows it touched. Raises OraError
// as Oracle does for values a column cannot take. Changes are logged in
// `undo`; a truncate cannot be taken back (it is DDL: it commits).
long RunPlan(const TablePlan &plan, Table &table, const BindSource &binds, const Charset &charset, UndoLog &undo);

// The rows a query plan answers, with the columns it names.
Answer SelectAnswer(const TablePlan &plan, const Table &table);

} // namespace FakeOci
