/*
 * Answers SELECT statements against a fixed set of data-dictionary views (DUAL, ALL_USERS and the
 * ALL_/USER_ views of tables, views, columns, indexes and constraints) from an in-memory list of
 * tables. PlanCatalogQuery tokenizes the text and runs QueryParser, a recursive-descent parser
 * that builds a CatalogQuery of UNION ALL blocks made of Node trees plus ORDER BY items; it
 * returns null whenever the text leaves the supported subset. RunCatalogQuery builds each
 * referenced view's rows with ViewRows, walks every combination of those rows, filters them with
 * the Evaluator's three-valued logic and types the output columns with TypeOf, merging the blocks'
 * types through Unite. Rows from all blocks are gathered into one list and stable-sorted by the
 * ORDER BY keys at the end. Conditions the database would reject are thrown as OraError carrying
 * its error codes.
 */
#include "FakeOciCatalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace FakeOci
{

namespace
{

// --- the parsed query

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// One node type serves every expression kind, and Args is read by position per kind: Compare,
// Arith, Concat, And and Or take two, Not, IsNull and Cast take one, In holds the subject followed
// by the list, Like holds the subject and the pattern, Call holds the function's arguments, and
// Case holds an optional subject, WHEN/THEN pairs and an optional ELSE.
struct Node {
    enum class Kind {
        Column,
        String,
        Number,
        Null,
        Bind,
        User,
        Call,
        Cast,
        Case,
        Concat,
        Arith,
        Compare,
        IsNull,
        In,
        Like,
        And,
        Or,
        Not
    };
    // A default-constructed node is the NULL literal.
    Kind Type = Kind::Null;
    std::string Text;      // column, literal, bind, function or operator
    std::string Qualifier; // of a column: the table alias or view
    std::vector<NodePtr> Args;
    Column CastType;      // of CAST
    bool Negated = false; // IS NOT NULL, NOT IN, NOT LIKE
    bool HasElse = false; // of CASE: the last argument is the ELSE value
    bool Simple = false;  // of CASE: "CASE x WHEN ..." (the first argument is x)
};

// One entry of the select list; RunCatalogQuery expands a null Value into every column of every
// FROM reference.
struct SelectItem {
    NodePtr Value;    // null for "*"
    std::string Name; // alias, column name or the expression's text
};

struct FromItem {
    std::string View;  // upper-cased, without "SYS."
    std::string Alias; // upper-cased; the view's name when none
};

// One SELECT ... FROM ... [WHERE ...] part of the query; Where stays null when the clause is
// absent, and the block then keeps every row.
struct Block {
    bool Distinct = false;
    std::vector<SelectItem> Items;
    std::vector<FromItem> From;
    NodePtr Where;
};

// NullsFirst is already resolved at parse time, so KeyLess needs no default rule: it starts equal
// to Descending and is overridden by an explicit NULLS FIRST or NULLS LAST.
struct OrderItem {
    NodePtr Value;
    bool Descending = false;
    bool NullsFirst = false;
};

} // namespace

// Declared outside the unnamed namespace because PlanCatalogQuery and RunCatalogQuery pass it to
// callers; it holds only the parsed tree, so one plan can be run repeatedly against different
// views and binds.
struct CatalogQuery {
    std::vector<Block> Blocks; // joined by UNION ALL
    std::vector<OrderItem> Order;
};

namespace
{

// A scale of -127 is the value Facts reads as "no scale given", which leaves DATA_SCALE NULL; size
// 0 means no length was given.
Column Col(const char *name, const char *type, int size = 0, int scale = -127)
{
    return Column{name, type, size, scale};
}

// The type given to the USER pseudo-column.
const Column KName = Col("", "VARCHAR2", 128);

// The views' columns, as Oracle's reference describes them (the columns the
// fake fills; the others of the real views are left out).
const std::map<std::string, std::vector<Column>> &ViewColumns()
{
    // The map is built once, on first use, by the lambda; every row ViewRows produces must list
    // its values in exactly the order given here, because Resolve and the "*" expansion look
    // values up by index.
    static const std::map<std::string, std::vector<Column>> views = [] {
        const auto name = [](const char *n) { return Col(n, "VARCHAR2", 128); };
        std::map<std::string, std::vector<Column>> v;
        v["DUAL"] = {Col("DUMMY", "VARCHAR2", 1)};
        v["ALL_USERS"] = {name("USERNAME"), Col("USER_ID", "NUMBER"), Col("COMMON", "VARCHAR2", 3),
                          Col("ORACLE_MAINTAINED", "VARCHAR2", 1)};
        const std::vector<Column> table = {
            name("TABLE_NAME"),           Col("TABLESPACE_NAME", "VARCHAR2", 30), Col("STATUS", "VARCHAR2", 8),
            Col("NUM_ROWS", "NUMBER"),    Col("TEMPORARY", "VARCHAR2", 1),        Col("NESTED", "VARCHAR2", 3),
            Col("DROPPED", "VARCHAR2", 3)};
        const std::vector<Column> view = {name("VIEW_NAME"), Col("TEXT_LENGTH", "NUMBER"), Col("TEXT", "LONG")};
        const std::vector<Column> column = {name("TABLE_NAME"),
                                            name("COLUMN_NAME"),
                                            name("DATA_TYPE"),
                                            Col("DATA_TYPE_MOD", "VARCHAR2", 3),
                                            name("DATA_TYPE_OWNER"),
                                            Col("DATA_LENGTH", "NUMBER"),
                                            Col("DATA_PRECISION", "NUMBER"),
                                            Col("DATA_SCALE", "NUMBER"),
                                            Col("NULLABLE", "VARCHAR2", 1),
                                            Col("COLUMN_ID", "NUMBER"),
                                            Col("DEFAULT_LENGTH", "NUMBER"),
                                            Col("DATA_DEFAULT", "LONG"),
                                            Col("CHAR_COL_DECL_LENGTH", "NUMBER"),
                                            Col("CHAR_LENGTH", "NUMBER"),
                                            Col("CHAR_USED", "VARCHAR2", 1)};
        const std::vector<Column> index = {
            name("INDEX_NAME"),          Col("INDEX_TYPE", "VARCHAR2", 27), name("TABLE_OWNER"),
            name("TABLE_NAME"),          Col("TABLE_TYPE", "VARCHAR2", 11), Col("UNIQUENESS", "VARCHAR2", 9),
            Col("STATUS", "VARCHAR2", 8)};
        const std::vector<Column> indexColumn = {name("INDEX_NAME"),
                                                 name("TABLE_NAME"),
                                                 Col("COLUMN_NAME", "VARCHAR2", 4000),
                                                 Col("COLUMN_POSITION", "NUMBER"),
                                                 Col("COLUMN_LENGTH", "NUMBER"),
                                                 Col("CHAR_LENGTH", "NUMBER"),
                                                 Col("DESCEND", "VARCHAR2", 4)};
        const std::vector<Column> constraint = {
            name("OWNER"),     name("CONSTRAINT_NAME"),   Col("CONSTRAINT_TYPE", "VARCHAR2", 1), name("TABLE_NAME"),
            name("R_OWNER"),   name("R_CONSTRAINT_NAME"), Col("STATUS", "VARCHAR2", 8),          name("INDEX_OWNER"),
            name("INDEX_NAME")};
        const std::vector<Column> consColumn = {name("OWNER"), name("CONSTRAINT_NAME"), name("TABLE_NAME"),
                                                Col("COLUMN_NAME", "VARCHAR2", 4000), Col("POSITION", "NUMBER")};
        // Prepends the owner column, so an ALL_ view has the USER_ view's columns shifted right by
        // one.
        const auto withOwner = [&](const char *owner, std::vector<Column> columns) {
            columns.insert(columns.begin(), name(owner));
            return columns;
        };
        v["USER_TABLES"] = table;
        v["ALL_TABLES"] = withOwner("OWNER", table);
        v["USER_VIEWS"] = view;
        v["ALL_VIEWS"] = withOwner("OWNER", view);
        v["USER_TAB_COLUMNS"] = column;
        v["ALL_TAB_COLUMNS"] = withOwner("OWNER", column);
        v["USER_INDEXES"] = index;
        v["ALL_INDEXES"] = withOwner("OWNER", index);
        v["USER_IND_COLUMNS"] = indexColumn;
        std::vector<Column> allIndexColumn = indexColumn;
        // Together with withOwner, this yields INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME,
        // ... which is the order the two inserts in ViewRows reproduce.
        allIndexColumn.insert(allIndexColumn.begin() + 1, name("TABLE_OWNER"));
        v["ALL_IND_COLUMNS"] = withOwner("INDEX_OWNER", allIndexColumn);
        // Both constraint views share one list that already starts with OWNER, so ViewRows adds no
        // owner column for them.
        v["USER_CONSTRAINTS"] = v["ALL_CONSTRAINTS"] = constraint;
        v["USER_CONS_COLUMNS"] = v["ALL_CONS_COLUMNS"] = consColumn;
        return v;
    }();
    return views;
}

// Only names present in ViewColumns are accepted in FROM; any other name makes the parser give up.
bool IsView(const std::string &name)
{
    return ViewColumns().count(name) > 0;
}

// The parser rejects a call to any function outside this set, and Evaluator::Call and TypeOf
// handle exactly these names.
const std::set<std::string> &KnownFunctions()
{
    static const std::set<std::string> functions = {"NVL",  "COALESCE", "DECODE", "UPPER",       "LOWER",
                                                    "TRIM", "LTRIM",    "RTRIM",  "SYS_CONTEXT", "TO_CHAR"};
    return functions;
}

// Words that end a select item or a table reference rather than name it.
bool IsClauseWord(const std::string &word)
{
    static const std::set<std::string> words = {
        "FROM",  "WHERE", "UNION", "ORDER", "GROUP", "HAVING", "AND",  "OR",    "CONNECT", "START", "INTERSECT",
        "MINUS", "FETCH", "FOR",   "JOIN",  "ON",    "INNER",  "LEFT", "RIGHT", "FULL",    "CROSS", "NATURAL"};
    return words.count(word) > 0;
}

// Thrown anywhere in the parser to abandon the query; PlanCatalogQuery turns it into a null plan.
struct NotCatalog : std::exception {
};

// Walks FTokens with the cursor FAt, one method per grammar level, and throws NotCatalog at the
// first token it cannot place.
class QueryParser
{
public:
    explicit QueryParser(std::vector<Token> tokens) : FTokens(std::move(tokens)) {}

    // Grammar: block {UNION ALL block} [ORDER BY item {, item}] [;] followed by the end token;
    // anything left over rejects the whole text.
    CatalogQuery Query()
    {
        CatalogQuery query;
        query.Blocks.push_back(SelectBlock());
        while (AcceptWord("UNION")) {
            if (!AcceptWord("ALL"))
                throw NotCatalog(); // UNION without ALL removes duplicates: not needed here
            query.Blocks.push_back(SelectBlock());
        }
        if (AcceptWord("ORDER")) {
            ExpectWord("BY");
            do {
                OrderItem item;
                item.Value = Condition();
                if (AcceptWord("DESC"))
                    item.Descending = true;
                else
                    AcceptWord("ASC");
                // With no NULLS clause NULLs sort as the largest value: last when ascending, first
                // when descending.
                item.NullsFirst = item.Descending;
                if (AcceptWord("NULLS")) {
                    if (AcceptWord("FIRST"))
                        item.NullsFirst = true;
                    else {
                        ExpectWord("LAST");
                        item.NullsFirst = false;
                    }
                }
                query.Order.push_back(std::move(item));
            } while (AcceptSymbol(","));
        }
        // A single trailing semicolon is tolerated, but any other remaining token means the
        // statement is not one this parser understands.
        AcceptSymbol(";");
        if (Peek().Type != Token::Kind::End)
            throw NotCatalog();
        return query;
    }

private:
    // Reads past the end return the last token, which the end check in Query expects to be the End
    // token; an empty token list is never passed in, because PlanCatalogQuery checks for it first.
    const Token &Peek(size_t ahead = 0) const { return FTokens[std::min(FAt + ahead, FTokens.size() - 1)]; }
    bool IsWord(const char *word, size_t ahead = 0) const
    {
        return Peek(ahead).Type == Token::Kind::Word && Peek(ahead).Text == word;
    }
    bool IsSymbol(const char *symbol, size_t ahead = 0) const
    {
        return Peek(ahead).Type == Token::Kind::Symbol && Peek(ahead).Text == symbol;
    }
    // Moves the cursor only on a match, so a caller can try alternatives one after another.
    bool AcceptWord(const char *word)
    {
        if (!IsWord(word))
            return false;
        ++FAt;
        return true;
    }
    bool AcceptSymbol(const char *symbol)
    {
        if (!IsSymbol(symbol))
            return false;
        ++FAt;
        return true;
    }
    void ExpectWord(const char *word)
    {
        if (!AcceptWord(word))
            throw NotCatalog();
    }
    void ExpectSymbol(const char *symbol)
    {
        if (!AcceptSymbol(symbol))
            throw NotCatalog();
    }
    // A name: a word or a quoted identifier (kept as written).
    std::string Name()
    {
        const Token &token = Peek();
        if (token.Type != Token::Kind::Word && token.Type != Token::Kind::Quoted)
            throw NotCatalog();
        ++FAt;
        return token.Text;
    }

    // The expression's text as Oracle names an unaliased select item: upper
    // case, blanks left out, literals as written.
    std::string Spelling(size_t from, size_t to) const
    {
        std::string text;
        for (size_t i = from; i < to; ++i) {
            const Token &token = FTokens[i];
            switch (token.Type) {
            case Token::Kind::String:
            case Token::Kind::NString: {
                std::string quoted = token.Type == Token::Kind::NString ? "N'" : "'";
                for (char c : token.Text)
                    quoted += c == '\'' ? std::string("''") : std::string(1, c);
                text += quoted + "'";
                break;
            }
            case Token::Kind::Quoted:
                text += token.Text;
                break;
            default:
                text += token.Text;
                break;
            }
        }
        return text;
    }

    // Parses SELECT [DISTINCT] items FROM references [WHERE condition]; a FROM clause is required,
    // and each reference must name a known view.
    Block SelectBlock()
    {
        Block block;
        ExpectWord("SELECT");
        block.Distinct = AcceptWord("DISTINCT");
        do {
            SelectItem item;
            // A bare "*" is kept as an item with a null Value; "alias.*" is not recognised.
            if (AcceptSymbol("*")) {
                block.Items.push_back(std::move(item));
                continue;
            }
            // The token range of the expression is recorded so Spelling can name an unaliased,
            // non-column item after its text.
            const size_t start = FAt;
            item.Value = Condition();
            const size_t end = FAt;
            // An alias is taken after AS, from a quoted identifier, or from a bare word that is
            // not a clause word, so in "SELECT TABLE_NAME T FROM" the T becomes the item's name
            // while FROM ends the item.
            if (AcceptWord("AS") || (Peek().Type == Token::Kind::Word && !IsClauseWord(Peek().Text)) ||
                Peek().Type == Token::Kind::Quoted)
                item.Name = Name();
            else if (item.Value->Type == Node::Kind::Column)
                item.Name = item.Value->Text;
            else
                item.Name = Spelling(start, end);
            block.Items.push_back(std::move(item));
        } while (AcceptSymbol(","));
        ExpectWord("FROM");
        do {
            FromItem from;
            // A schema prefix is accepted only when it is SYS or PUBLIC, and it is dropped; any
            // other schema or an unknown view yields a null plan.
            std::string name = UpperText(Name());
            if (AcceptSymbol(".")) {
                if (name != "SYS" && name != "PUBLIC")
                    throw NotCatalog();
                name = UpperText(Name());
            }
            if (!IsView(name))
                throw NotCatalog();
            from.View = name;
            from.Alias = name;
            // The same clause-word test as for select items keeps WHERE, a comma's neighbour words
            // and JOIN keywords from being read as an alias.
            if ((Peek().Type == Token::Kind::Word && !IsClauseWord(Peek().Text)) || Peek().Type == Token::Kind::Quoted)
                from.Alias = Name();
            block.From.push_back(std::move(from));
        } while (AcceptSymbol(","));
        if (AcceptWord("WHERE"))
            block.Where = Condition();
        return block;
    }

    NodePtr Make(Node::Kind kind, std::string text, std::vector<NodePtr> args = {})
    {
        auto node = std::make_shared<Node>();
        node->Type = kind;
        node->Text = std::move(text);
        node->Args = std::move(args);
        return node;
    }

    // Precedence from lowest to highest: OR, AND, NOT, predicate, additive (||, +, -),
    // multiplicative, unary minus, primary; each binary loop builds left-associative trees, so a
    // OR b OR c becomes (a OR b) OR c.
    NodePtr Condition()
    {
        NodePtr left = AndCondition();
        while (AcceptWord("OR"))
            left = Make(Node::Kind::Or, "OR", {left, AndCondition()});
        return left;
    }

    NodePtr AndCondition()
    {
        NodePtr left = NotCondition();
        while (AcceptWord("AND"))
            left = Make(Node::Kind::And, "AND", {left, NotCondition()});
        return left;
    }

    NodePtr NotCondition()
    {
        if (AcceptWord("NOT"))
            return Make(Node::Kind::Not, "NOT", {NotCondition()});
        return Predicate();
    }

    // At most one comparison, IS [NOT] NULL, [NOT] IN or [NOT] LIKE follows the left operand.
    NodePtr Predicate()
    {
        NodePtr left = Additive();
        // The two-character operators come first so that "<" followed by "=" is read as "<="
        // rather than as "<" with a stray "="; an operator is matched as one single-character
        // symbol token or as two consecutive ones.
        static const char *const operators[] = {"<=", ">=", "<>", "!=", "=", "<", ">"};
        for (const char *op : operators) {
            const std::string text(op);
            const bool two = text.size() == 2;
            if (IsSymbol(text.substr(0, 1).c_str()) && (!two || IsSymbol(text.substr(1).c_str(), 1))) {
                // "<" followed by "=" is "<=", checked first above.
                FAt += two ? 2 : 1;
                // "!=" is stored as "<>", so Evaluate handles only six operator texts.
                return Make(Node::Kind::Compare, text == "!=" ? "<>" : text, {left, Additive()});
            }
        }
        if (AcceptWord("IS")) {
            auto node = std::make_shared<Node>();
            node->Type = Node::Kind::IsNull;
            node->Negated = AcceptWord("NOT");
            ExpectWord("NULL");
            node->Args = {left};
            return node;
        }
        // NOT is consumed here only when IN or LIKE follows it, since a NOT in any other place
        // belongs to NotCondition.
        const bool negated = IsWord("NOT") && (IsWord("IN", 1) || IsWord("LIKE", 1));
        if (negated)
            ++FAt;
        // The list items are parsed as additive expressions; the subject stays Args[0] and every
        // later argument is a candidate.
        if (AcceptWord("IN")) {
            auto node = std::make_shared<Node>();
            node->Type = Node::Kind::In;
            node->Negated = negated;
            node->Args = {left};
            ExpectSymbol("(");
            do
                node->Args.push_back(Additive());
            while (AcceptSymbol(","));
            ExpectSymbol(")");
            return node;
        }
        // The pattern may be any additive expression; no ESCAPE clause is parsed.
        if (AcceptWord("LIKE")) {
            auto node = std::make_shared<Node>();
            node->Type = Node::Kind::Like;
            node->Negated = negated;
            node->Args = {left, Additive()};
            return node;
        }
        return left;
    }

    // Concatenation shares one level with + and -, so 'A' || 1 + 2 groups as ('A' || 1) + 2.
    NodePtr Additive()
    {
        NodePtr left = Multiplicative();
        for (;;) {
            if (AcceptSymbol("||"))
                left = Make(Node::Kind::Concat, "||", {left, Multiplicative()});
            else if (AcceptSymbol("+"))
                left = Make(Node::Kind::Arith, "+", {left, Multiplicative()});
            else if (AcceptSymbol("-"))
                left = Make(Node::Kind::Arith, "-", {left, Multiplicative()});
            else
                return left;
        }
    }

    NodePtr Multiplicative()
    {
        NodePtr left = Unary();
        for (;;) {
            if (AcceptSymbol("*"))
                left = Make(Node::Kind::Arith, "*", {left, Unary()});
            else if (AcceptSymbol("/"))
                left = Make(Node::Kind::Arith, "/", {left, Unary()});
            else
                return left;
        }
    }

    // Unary minus is built as 0 minus the operand, so -5 evaluates to "-5" and a NULL operand
    // gives NULL like any other subtraction.
    NodePtr Unary()
    {
        if (AcceptSymbol("-"))
            return Make(Node::Kind::Arith, "-", {Make(Node::Kind::Number, "0"), Unary()});
        return Primary();
    }

    // Reads the target type of CAST: name, optional length and optional scale, each taken from the
    // next token with atoi; NUMBER(5) gets Size 5 and Scale 0, while a bare NUMBER keeps the
    // defaults of Column.
    Column TypeName()
    {
        Column type;
        type.Type = UpperText(Name());
        if (AcceptSymbol("(")) {
            type.Size = std::atoi(Peek().Text.c_str());
            ++FAt;
            if (AcceptSymbol(",")) {
                type.Scale = std::atoi(Peek().Text.c_str());
                ++FAt;
            } else if (type.Type == "NUMBER") {
                type.Scale = 0;
            }
            // A BYTE or CHAR length qualifier is accepted and ignored, so VARCHAR2(10 CHAR) and
            // VARCHAR2(10) type alike.
            AcceptWord("BYTE") || AcceptWord("CHAR");
            ExpectSymbol(")");
        }
        return type;
    }

    // Literals, binds, parenthesised conditions, NULL, CASE, CAST, known function calls and
    // possibly qualified column names.
    NodePtr Primary()
    {
        const Token token = Peek();
        switch (token.Type) {
        // National strings become ordinary string nodes here; only Spelling keeps the N prefix.
        case Token::Kind::String:
        case Token::Kind::NString:
            ++FAt;
            return Make(Node::Kind::String, token.Text);
        case Token::Kind::Number:
            ++FAt;
            return Make(Node::Kind::Number, token.Text);
        case Token::Kind::Bind:
            ++FAt;
            return Make(Node::Kind::Bind, token.Text);
        case Token::Kind::Symbol:
            if (AcceptSymbol("(")) {
                NodePtr inner = Condition();
                ExpectSymbol(")");
                return inner;
            }
            throw NotCatalog();
        case Token::Kind::Quoted:
        case Token::Kind::Word:
            break;
        default:
            throw NotCatalog();
        }
        // The special forms below are recognised only for unquoted words, so a quoted "NULL" or
        // "CASE" is read as a column name.
        if (token.Type == Token::Kind::Word) {
            if (AcceptWord("NULL"))
                return Make(Node::Kind::Null, "NULL");
            if (AcceptWord("CASE"))
                return Case();
            // CAST is special only when "(" follows; otherwise it falls through and becomes a
            // column named CAST.
            if (IsWord("CAST") && IsSymbol("(", 1)) {
                FAt += 2;
                auto node = std::make_shared<Node>();
                node->Type = Node::Kind::Cast;
                node->Args = {Condition()};
                ExpectWord("AS");
                node->CastType = TypeName();
                ExpectSymbol(")");
                return node;
            }
            // Any other word followed by "(" is a function call, checked against KnownFunctions.
            if (IsSymbol("(", 1)) {
                const std::string function = token.Text;
                if (!KnownFunctions().count(function))
                    throw NotCatalog(); // the fake does not evaluate it
                FAt += 2;
                std::vector<NodePtr> args;
                if (!AcceptSymbol(")")) {
                    do
                        args.push_back(Condition());
                    while (AcceptSymbol(","));
                    ExpectSymbol(")");
                }
                return Make(Node::Kind::Call, function, std::move(args));
            }
            // Pseudo-columns the fake does not keep.
            if (token.Text == "SYSDATE" || token.Text == "SYSTIMESTAMP" || token.Text == "ROWNUM" ||
                token.Text == "ROWID" || token.Text == "LEVEL")
                throw NotCatalog();
        }
        // A column is a name or alias.name; when the name is USER with no qualifier,
        // Evaluator::IsUser may treat it as the pseudo-column instead.
        std::string first = Name();
        auto node = std::make_shared<Node>();
        node->Type = Node::Kind::Column;
        if (AcceptSymbol(".")) {
            node->Qualifier = first;
            node->Text = Name();
        } else {
            node->Text = first;
        }
        return node;
    }

    // For CASE x WHEN 1 THEN 'a' ELSE 'b' END, Args becomes [x, 1, 'a', 'b'] with Simple and
    // HasElse set; a searched CASE starts directly with its first WHEN condition.
    NodePtr Case()
    {
        auto node = std::make_shared<Node>();
        node->Type = Node::Kind::Case;
        if (!IsWord("WHEN")) {
            node->Simple = true;
            // The subject of a simple CASE is parsed as an additive expression, so it cannot
            // contain a comparison.
            node->Args.push_back(Additive());
        }
        while (AcceptWord("WHEN")) {
            node->Args.push_back(Condition());
            ExpectWord("THEN");
            node->Args.push_back(Condition());
        }
        if (AcceptWord("ELSE")) {
            node->HasElse = true;
            node->Args.push_back(Condition());
        }
        ExpectWord("END");
        return node;
    }

    std::vector<Token> FTokens;
    size_t FAt = 0;
};

// --- the views' rows

using Row = std::vector<Value>;

// Columns points into the static ViewColumns map, so it stays valid for the program's lifetime.
struct ViewData {
    const std::vector<Column> *Columns = nullptr;
    std::vector<Row> Rows;
};

std::string Number(long long n)
{
    return std::to_string(n);
}

// A table with no owner counts as owned by the session user of the view.
std::string OwnerOf(const Table &table, const CatalogView &view)
{
    return table.Owner.empty() ? view.User : table.Owner;
}

// DATA_TYPE and the lengths of a column, as ALL_TAB_COLUMNS shows them.
struct ColumnFacts {
    std::string DataType;
    Value Length, Precision, Scale, CharLength, CharUsed, CharDeclLength;
};

// Examples: NVARCHAR2(10) gives DATA_LENGTH 20, CHAR_LENGTH 10 and CHAR_USED C; VARCHAR2 with no
// size counts as length 1; NUMBER(10,2) gives length 22, precision 10 and scale 2, while a bare
// NUMBER leaves precision and scale NULL; TIMESTAMP of size 3 gives "TIMESTAMP(3)", length 11 and
// scale 3.
ColumnFacts Facts(const Column &column)
{
    ColumnFacts f;
    const std::string &t = column.Type;
    const bool character = t == "VARCHAR2" || t == "CHAR";
    const bool national = t == "NVARCHAR2" || t == "NCHAR";
    f.DataType = t;
    // CHAR_LENGTH is "0" rather than NULL for every non-character type.
    f.CharLength = "0";
    if (character || national) {
        const int size = column.Size > 0 ? column.Size : 1;
        f.Length = Number(national ? 2 * size : size);
        f.CharLength = Number(size);
        f.CharDeclLength = Number(national ? 2 * size : size);
        f.CharUsed = national ? "C" : "B";
    } else if (t == "NUMBER") {
        f.Length = "22";
        if (column.Size > 0)
            f.Precision = Number(column.Size);
        if (column.Scale != -127)
            f.Scale = Number(column.Scale);
    } else if (t == "DATE") {
        f.Length = "7";
    } else if (t == "TIMESTAMP" || t == "TIMESTAMP_TZ") {
        const int fraction = column.Size > 0 ? column.Size : 6;
        f.DataType = "TIMESTAMP(" + Number(fraction) + ")" + (t == "TIMESTAMP_TZ" ? " WITH TIME ZONE" : "");
        f.Length = t == "TIMESTAMP" ? "11" : "13";
        f.Scale = Number(fraction);
    } else if (t == "RAW") {
        f.Length = Number(column.Size > 0 ? column.Size : 1);
    } else if (t == "BINARY_DOUBLE") {
        f.Length = "8";
    } else if (t == "ROWID") {
        f.Length = "10";
    } else if (t == "LONG") {
        f.Length = "0";
    } else if (t == "BOOLEAN") {
        f.Length = "1";
    } else {
        f.Length = "4000"; // LOBs, BFILE, XMLTYPE, JSON, VECTOR
    }
    return f;
}

// A column is in the primary key when any primary-key index lists it, compared as exact strings.
bool InPrimaryKey(const Table &table, const std::string &column)
{
    for (const Index &index : table.Indexes)
        if (index.PrimaryKey && std::find(index.Columns.begin(), index.Columns.end(), column) != index.Columns.end())
            return true;
    return false;
}

// Builds a view's rows anew on each call from view.Tables, which must not be null. The ALL_ views
// show every table, while USER_ views keep only tables owned by the session user; each row's
// values follow ViewColumns' column order.
ViewData ViewRows(const std::string &name, const CatalogView &view)
{
    ViewData data;
    data.Columns = &ViewColumns().at(name);
    // True only when the name starts with "ALL_"; rfind at position 0 is a prefix test.
    const bool all = name.rfind("ALL_", 0) == 0;
    const auto visible = [&](const Table &table) { return all || OwnerOf(table, view) == view.User; };
    const auto add = [&](Row row) { data.Rows.push_back(std::move(row)); };
    const std::vector<Table> &tables = *view.Tables;
    if (name == "DUAL") {
        add({std::string("X")});
    } else if (name == "ALL_USERS") {
        // SYS and SYSTEM come first, then the session user and each distinct table owner in
        // first-seen order, with empty names skipped. USER_ID is 0 and 9 for the first two and 100
        // plus the position after that, so the third user gets 102; only the first two are marked
        // as maintained by the database.
        std::vector<std::string> users = {"SYS", "SYSTEM"};
        const auto addUser = [&](const std::string &user) {
            if (!user.empty() && std::find(users.begin(), users.end(), user) == users.end())
                users.push_back(user);
        };
        addUser(view.User);
        for (const Table &table : tables)
            addUser(table.Owner);
        for (size_t i = 0; i < users.size(); ++i) {
            const bool oracle = i < 2;
            add({users[i],
                 Number(i == 0   ? 0
                        : i == 1 ? 9
                                 : 100 + static_cast<long long>(i)),
                 std::string("NO"), std::string(oracle ? "Y" : "N")});
        }
    } else if (name == "ALL_TABLES" || name == "USER_TABLES") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            // NUM_ROWS stays NULL because no statistics are kept.
            Row row = {table.Name,       std::string("USERS"), std::string("VALID"), Value(),
                       std::string("N"), std::string("NO"),    std::string("NO")};
            // ALL_ rows get the owner at the front, matching the column added by withOwner.
            if (all)
                row.insert(row.begin(), OwnerOf(table, view));
            add(std::move(row));
        }
    } else if (name == "ALL_VIEWS" || name == "USER_VIEWS") {
        // The fake keeps no views.
    } else if (name == "ALL_TAB_COLUMNS" || name == "USER_TAB_COLUMNS") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            for (size_t i = 0; i < table.Columns.size(); ++i) {
                const Column &column = table.Columns[i];
                const ColumnFacts f = Facts(column);
                // The column name is upper-cased while the table name is shown as stored; the
                // upper-cased name is also what InPrimaryKey looks for.
                const std::string columnName = UpperText(column.Name);
                Row row = {table.Name,
                           columnName,
                           f.DataType,
                           Value(),
                           Value(),
                           f.Length,
                           f.Precision,
                           f.Scale,
                           std::string(InPrimaryKey(table, columnName) ? "N" : "Y"),
                           Number(static_cast<long long>(i) + 1),
                           Value(),
                           Value(),
                           f.CharDeclLength,
                           f.CharLength,
                           f.CharUsed};
                if (all)
                    row.insert(row.begin(), OwnerOf(table, view));
                add(std::move(row));
            }
        }
    } else if (name == "ALL_INDEXES" || name == "USER_INDEXES") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            for (const Index &index : table.Indexes) {
                Row row = {index.Name,           std::string("NORMAL"),
                           OwnerOf(table, view), table.Name,
                           std::string("TABLE"), std::string(index.Unique ? "UNIQUE" : "NONUNIQUE"),
                           std::string("VALID")};
                if (all)
                    row.insert(row.begin(), OwnerOf(table, view));
                add(std::move(row));
            }
        }
    } else if (name == "ALL_IND_COLUMNS" || name == "USER_IND_COLUMNS") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            for (const Index &index : table.Indexes)
                for (size_t i = 0; i < index.Columns.size(); ++i) {
                    // An index column missing from the table keeps every length NULL, because a
                    // default ColumnFacts holds only NULLs.
                    const int at = table.Find(index.Columns[i]);
                    const Column *column = at < 0 ? nullptr : &table.Columns[at];
                    const ColumnFacts f = column ? Facts(*column) : ColumnFacts();
                    Row row = {index.Name, table.Name,   index.Columns[i],  Number(static_cast<long long>(i) + 1),
                               f.Length,   f.CharLength, std::string("ASC")};
                    // The order of the two inserts matters: TABLE_OWNER goes in after INDEX_NAME
                    // first, then INDEX_OWNER goes in front, which gives the column order defined
                    // for ALL_IND_COLUMNS.
                    if (all) {
                        row.insert(row.begin() + 1, OwnerOf(table, view));
                        row.insert(row.begin(), OwnerOf(table, view));
                    }
                    add(std::move(row));
                }
        }
    } else if (name == "ALL_CONSTRAINTS" || name == "USER_CONSTRAINTS") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            // Only primary-key indexes become constraints: type P, named after the index, with the
            // index as the enforcing index and no referenced constraint.
            for (const Index &index : table.Indexes)
                if (index.PrimaryKey)
                    add({OwnerOf(table, view), index.Name, std::string("P"), table.Name, Value(), Value(),
                         std::string("ENABLED"), OwnerOf(table, view), index.Name});
        }
    } else if (name == "ALL_CONS_COLUMNS" || name == "USER_CONS_COLUMNS") {
        for (const Table &table : tables) {
            if (!visible(table))
                continue;
            // One row per primary-key column, POSITION counting from 1.
            for (const Index &index : table.Indexes)
                if (index.PrimaryKey)
                    for (size_t i = 0; i < index.Columns.size(); ++i)
                        add({OwnerOf(table, view), index.Name, table.Name, index.Columns[i],
                             Number(static_cast<long long>(i) + 1)});
        }
    }
    return data;
}

// --- evaluation

// A condition's value: "T", "F", or NULL for unknown.
const Value KTrue = std::string("T");
const Value KFalse = std::string("F");

// Succeeds only when the whole text parses as a number: "12" and "1.5" do, while "12a", an empty
// text and NULL do not.
bool AsNumber(const Value &value, double &number)
{
    if (!value || value->empty())
        return false;
    char *end = nullptr;
    number = std::strtod(value->c_str(), &end);
    return end && *end == '\0';
}

// <0, 0, >0; numbers as numbers, other values as text.
int CompareValues(const std::string &a, const std::string &b)
{
    double x = 0, y = 0;
    if (AsNumber(a, x) && AsNumber(b, y))
        return x < y ? -1 : x > y ? 1 : 0;
    return a.compare(b);
}

// Whole numbers below 1e15 print without a fraction, so 3.0 gives "3"; others use 15 significant
// digits, so 1/3 gives "0.333333333333333".
std::string NumberText(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// Matches text from position t against the pattern from position p; "_" takes one character, and
// "%" tries every split point including the empty one. For "ABC" LIKE "A%C", the % first tries "B"
// against "C" and fails, then skips "B" and matches "C" at the end.
bool Like(const std::string &text, size_t t, const std::string &pattern, size_t p)
{
    while (p < pattern.size()) {
        if (pattern[p] == '%') {
            for (size_t k = t; k <= text.size(); ++k)
                if (Like(text, k, pattern, p + 1))
                    return true;
            return false;
        }
        if (t >= text.size() || (pattern[p] != '_' && pattern[p] != text[t]))
            return false;
        ++t;
        ++p;
    }
    return t == text.size();
}

// Only blanks are trimmed, not tabs or other whitespace.
std::string Trimmed(const std::string &text, bool left, bool right)
{
    size_t first = 0, last = text.size();
    while (left && first < last && text[first] == ' ')
        ++first;
    while (right && last > first && text[last - 1] == ' ')
        --last;
    return text.substr(first, last - first);
}

// The row being looked at: one row of each table reference.
struct Scope {
    const Block *Query = nullptr;
    std::vector<const ViewData *> Views;
    std::vector<const Row *> Rows;
};

// Holds references to the view and the bind source, so it must not outlive either.
class Evaluator
{
public:
    Evaluator(const CatalogView &view, const BindSource &binds) : FView(view), FBinds(binds) {}

    // Where the column is: table reference and column index. Raises
    // ORA-00904 or ORA-00918 as Oracle does.
    std::pair<size_t, size_t> Resolve(const Node &node, const Scope &scope) const
    {
        const std::string name = Identifier(node.Text);
        std::pair<size_t, size_t> found{SIZE_MAX, SIZE_MAX};
        for (size_t i = 0; i < scope.Query->From.size(); ++i) {
            if (!node.Qualifier.empty() && Identifier(node.Qualifier) != Identifier(scope.Query->From[i].Alias))
                continue;
            const std::vector<Column> &columns = ViewColumns().at(scope.Query->From[i].View);
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].Name != name)
                    continue;
                if (found.first != SIZE_MAX)
                    throw OraError("ORA-00918: column ambiguously defined");
                found = {i, c};
            }
        }
        if (found.first == SIZE_MAX)
            throw OraError(
                "ORA-00904: " + (node.Qualifier.empty() ? std::string() : "\"" + Identifier(node.Qualifier) + "\".") +
                "\"" + name + "\": invalid identifier");
        return found;
    }

    // An unqualified USER is the session user only when no reference in scope has a USER column;
    // when one does, Resolve succeeds and the column wins.
    bool IsUser(const Node &node, const Scope &scope) const
    {
        if (node.Type != Node::Kind::Column || !node.Qualifier.empty() || Identifier(node.Text) != "USER")
            return false;
        try {
            Resolve(node, scope);
            return false;
        } catch (const OraError &) {
            return true;
        }
    }

    // Computes a node's value for the rows currently in scope, treating NULL as unknown in the
    // three-valued logic of conditions.
    Value Evaluate(const Node &node, const Scope &scope) const
    {
        switch (node.Type) {
        case Node::Kind::Column: {
            if (IsUser(node, scope))
                return FView.User;
            const auto [ref, column] = Resolve(node, scope);
            return (*scope.Rows[ref])[column];
        }
        case Node::Kind::String:
            return node.Text.empty() ? Value() : Value(node.Text); // '' is NULL in Oracle
        case Node::Kind::Number:
            // Number literals are normalised through NumberText, so "1.50" becomes "1.5" and "007"
            // becomes "7".
            return NumberText(std::strtod(node.Text.c_str(), nullptr));
        case Node::Kind::Null:
            return Value();
        case Node::Kind::User:
            return FView.User;
        case Node::Kind::Bind: {
            Evaluated value;
            if (!FBinds.Lookup(node.Text, value))
                throw OraError("ORA-01008: not all variables bound");
            // A bound empty text becomes NULL, matching the rule for '' literals.
            if (value.Text && value.Text->empty())
                return Value();
            return value.Text;
        }
        case Node::Kind::Cast:
            // CAST changes only the reported type: the value passes through unconverted.
            return Evaluate(*node.Args[0], scope);
        case Node::Kind::Concat: {
            const Value a = Evaluate(*node.Args[0], scope), b = Evaluate(*node.Args[1], scope);
            // NULL counts as empty text, so 'A' || NULL gives 'A', and only an empty result
            // becomes NULL.
            const std::string text = a.value_or("") + b.value_or("");
            return text.empty() ? Value() : Value(text);
        }
        case Node::Kind::Arith: {
            double a = 0, b = 0;
            const Value x = Evaluate(*node.Args[0], scope), y = Evaluate(*node.Args[1], scope);
            // A NULL operand yields NULL before the number check, so NULL + 'X' gives NULL while 1
            // + 'X' raises ORA-01722.
            if (!x || !y)
                return Value();
            if (!AsNumber(x, a) || !AsNumber(y, b))
                throw OraError("ORA-01722: invalid number");
            if (node.Text == "/" && b == 0)
                throw OraError("ORA-01476: divisor is equal to zero");
            return NumberText(node.Text == "+" ? a + b : node.Text == "-" ? a - b : node.Text == "*" ? a * b : a / b);
        }
        case Node::Kind::Compare: {
            const Value a = Evaluate(*node.Args[0], scope), b = Evaluate(*node.Args[1], scope);
            if (!a || !b)
                return Value();
            // Operands that both parse as numbers compare numerically, so '10' > '9' holds;
            // otherwise they compare as text.
            const int c = CompareValues(*a, *b);
            const std::string &op = node.Text;
            const bool holds = op == "="    ? c == 0
                               : op == "<>" ? c != 0
                               : op == "<"  ? c < 0
                               : op == ">"  ? c > 0
                               : op == "<=" ? c <= 0
                                            : c >= 0;
            return holds ? KTrue : KFalse;
        }
        case Node::Kind::IsNull:
            // IS [NOT] NULL is never unknown.
            return (!Evaluate(*node.Args[0], scope)) != node.Negated ? KTrue : KFalse;
        case Node::Kind::In: {
            const Value a = Evaluate(*node.Args[0], scope);
            if (!a)
                return Value();
            bool unknown = false;
            // A match returns at once, even after a NULL candidate. With no match, a NULL
            // candidate makes NOT IN unknown, so x NOT IN (1, NULL) is NULL when x is 2, while x
            // IN (1, NULL) is F.
            for (size_t i = 1; i < node.Args.size(); ++i) {
                const Value b = Evaluate(*node.Args[i], scope);
                if (!b)
                    unknown = true;
                else if (CompareValues(*a, *b) == 0)
                    return node.Negated ? KFalse : KTrue;
            }
            if (unknown && node.Negated)
                return Value();
            return node.Negated ? KTrue : KFalse;
        }
        case Node::Kind::Like: {
            const Value a = Evaluate(*node.Args[0], scope), b = Evaluate(*node.Args[1], scope);
            if (!a || !b)
                return Value();
            return Like(*a, 0, *b, 0) != node.Negated ? KTrue : KFalse;
        }
        case Node::Kind::And: {
            const Value a = Evaluate(*node.Args[0], scope);
            // F on either side decides AND, even when the other side is NULL; otherwise the result
            // is T only when both sides are non-NULL.
            if (a == KFalse)
                return KFalse;
            const Value b = Evaluate(*node.Args[1], scope);
            if (b == KFalse)
                return KFalse;
            return a && b ? KTrue : Value();
        }
        case Node::Kind::Or: {
            const Value a = Evaluate(*node.Args[0], scope);
            // T on either side decides OR; otherwise the result is F only when both sides are
            // non-NULL.
            if (a == KTrue)
                return KTrue;
            const Value b = Evaluate(*node.Args[1], scope);
            if (b == KTrue)
                return KTrue;
            return a && b ? KFalse : Value();
        }
        case Node::Kind::Not: {
            const Value a = Evaluate(*node.Args[0], scope);
            return !a ? Value() : a == KTrue ? KFalse : KTrue;
        }
        case Node::Kind::Case: {
            // For Args [x, 1, 'a', 'b'] with Simple and HasElse, i starts at 1 and pairsEnd is 3,
            // so one pair (1, 'a') is tried before falling back to 'b'. A NULL subject never
            // matches, and a searched WHEN counts only when it is exactly T.
            size_t i = 0;
            Value subject;
            if (node.Simple)
                subject = Evaluate(*node.Args[i++], scope);
            const size_t pairsEnd = node.Args.size() - (node.HasElse ? 1 : 0);
            for (; i + 1 < pairsEnd; i += 2) {
                const Value when = Evaluate(*node.Args[i], scope);
                const bool hit = node.Simple ? (subject && when && CompareValues(*subject, *when) == 0) : when == KTrue;
                if (hit)
                    return Evaluate(*node.Args[i + 1], scope);
            }
            return node.HasElse ? Evaluate(*node.Args.back(), scope) : Value();
        }
        case Node::Kind::Call:
            return Call(node, scope);
        }
        return Value();
    }

    // The column a select item gives: name and type.
    Column TypeOf(const Node &node, const Scope &scope) const
    {
        switch (node.Type) {
        case Node::Kind::Column: {
            if (IsUser(node, scope))
                return KName;
            const auto [ref, column] = Resolve(node, scope);
            return ViewColumns().at(scope.Query->From[ref].View)[column];
        }
        case Node::Kind::String:
            // A string literal is CHAR of its byte length, so 'ABC' types as CHAR(3).
            return Col("", "CHAR", static_cast<int>(node.Text.size()));
        case Node::Kind::Number:
        case Node::Kind::Arith:
            return Col("", "NUMBER");
        case Node::Kind::Null:
            return Col("", "NULL");
        case Node::Kind::User:
            return KName;
        case Node::Kind::Bind:
            return Col("", "VARCHAR2", 4000);
        case Node::Kind::Cast:
            return node.CastType;
        case Node::Kind::Concat: {
            const Column a = TypeOf(*node.Args[0], scope), b = TypeOf(*node.Args[1], scope);
            // The lengths add up, with at least 1: VARCHAR2(128) || CHAR(1) gives VARCHAR2(129),
            // and a NUMBER operand adds 0.
            return Col("", "VARCHAR2", std::max(1, a.Size + b.Size));
        }
        case Node::Kind::Case: {
            // The THEN results sit at odd positions in a searched CASE and at even positions from
            // 2 in a simple one; the first result that is not NULL gives the type, then ELSE.
            for (size_t i = node.Simple ? 2 : 1; i < node.Args.size(); i += 2) {
                const Column type = TypeOf(*node.Args[i], scope);
                if (type.Type != "NULL")
                    return type;
            }
            return node.HasElse ? TypeOf(*node.Args.back(), scope) : Col("", "NULL");
        }
        case Node::Kind::Call: {
            const std::string &f = node.Text;
            if (f == "SYS_CONTEXT")
                return Col("", "VARCHAR2", 256);
            if (f == "DECODE") {
                // The type of the first result; text when that is NULL.
                const Column first = node.Args.size() > 2 ? TypeOf(*node.Args[2], scope) : Col("", "NULL");
                return first.Type == "NULL" ? Col("", "VARCHAR2", 4000) : first;
            }
            if (f == "NVL" || f == "COALESCE") {
                for (const NodePtr &arg : node.Args) {
                    const Column type = TypeOf(*arg, scope);
                    if (type.Type != "NULL")
                        return type;
                }
                return Col("", "NULL");
            }
            // The remaining functions type as VARCHAR2 of their first argument's length, so
            // UPPER(TABLE_NAME) is VARCHAR2(128) and TO_CHAR of a NUMBER is VARCHAR2(1).
            const Column arg = node.Args.empty() ? Col("", "VARCHAR2", 1) : TypeOf(*node.Args[0], scope);
            return Col("", "VARCHAR2", std::max(arg.Size, 1));
        }
        default:
            // Conditions such as comparisons, AND, OR, IN and LIKE type as NUMBER.
            return Col("", "NUMBER");
        }
    }

private:
    // An unquoted identifier as Oracle stores it: upper case.
    static std::string Identifier(const std::string &text) { return UpperText(text); }

    // Runs one of the KnownFunctions. Only DECODE evaluates its arguments lazily; every other
    // function evaluates all of its arguments first, so an error in any argument surfaces even
    // when it is not needed.
    Value Call(const Node &node, const Scope &scope) const
    {
        const std::string &f = node.Text;
        std::vector<Value> args;
        if (f == "DECODE") {
            // DECODE compares NULL with NULL as equal; its results are
            // evaluated only when chosen.
            if (node.Args.size() < 3)
                throw OraError("ORA-00938: not enough arguments for function");
            const Value subject = Evaluate(*node.Args[0], scope);
            size_t i = 1;
            // For DECODE(x, a, r1, b, r2, d) the searches at 1 and 3 are tried, the loop stops at
            // 5, and d is returned as the default; with an even argument count there is no default
            // and a miss gives NULL.
            for (; i + 1 < node.Args.size(); i += 2) {
                const Value search = Evaluate(*node.Args[i], scope);
                if ((!subject && !search) || (subject && search && CompareValues(*subject, *search) == 0))
                    return Evaluate(*node.Args[i + 1], scope);
            }
            return i < node.Args.size() ? Evaluate(*node.Args[i], scope) : Value();
        }
        for (const NodePtr &arg : node.Args)
            args.push_back(Evaluate(*arg, scope));
        // Every function other than COALESCE needs exactly the stated count: too few raises
        // ORA-00938, too many ORA-00939.
        const auto need = [&](size_t count) {
            if (args.size() < count)
                throw OraError("ORA-00938: not enough arguments for function");
            if (args.size() > count && f != "COALESCE")
                throw OraError("ORA-00939: too many arguments for function");
        };
        if (f == "NVL") {
            need(2);
            return args[0] ? args[0] : args[1];
        }
        if (f == "COALESCE") {
            for (const Value &value : args)
                if (value)
                    return value;
            return Value();
        }
        // A namespace other than USERENV gives NULL; of USERENV, only the three schema and user
        // parameters are answered, and any other parameter throws CatalogUnsupported.
        if (f == "SYS_CONTEXT") {
            need(2);
            const std::string space = UpperText(args[0].value_or("")), parameter = UpperText(args[1].value_or(""));
            if (space != "USERENV")
                return Value();
            if (parameter == "CURRENT_SCHEMA" || parameter == "CURRENT_USER" || parameter == "SESSION_USER")
                return FView.User;
            throw CatalogUnsupported("SYS_CONTEXT('USERENV','" + parameter + "')");
        }
        // Every remaining function takes one argument and returns NULL for a NULL argument.
        need(1);
        if (!args[0])
            return Value();
        if (f == "UPPER")
            return UpperText(*args[0]);
        if (f == "LOWER") {
            std::string text = *args[0];
            // Case is changed byte by byte, so only single-byte letters are affected.
            for (char &c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        }
        if (f == "TRIM" || f == "LTRIM" || f == "RTRIM") {
            const std::string text = Trimmed(*args[0], f != "RTRIM", f != "LTRIM");
            // Trimming down to nothing gives NULL, as '' does.
            return text.empty() ? Value() : Value(text);
        }
        // The argument is returned unchanged; a format argument would already have failed need(1)
        // with ORA-00939.
        return args[0]; // TO_CHAR of a text or a number
    }

    const CatalogView &FView;
    const BindSource &FBinds;
};

bool IsCharType(const std::string &type)
{
    return type == "CHAR" || type == "VARCHAR2" || type == "NCHAR" || type == "NVARCHAR2" || type == "LONG";
}

// The column of a UNION ALL from the two blocks' columns: CHAR of equal
// length stays CHAR, other texts become VARCHAR2 of the larger length.
Column Unite(const Column &a, const Column &b)
{
    if (a.Type == "NULL")
        return Column{a.Name, b.Type, b.Size, b.Scale};
    if (b.Type == "NULL")
        return a;
    if (IsCharType(a.Type) != IsCharType(b.Type))
        throw OraError("ORA-01790: expression must have same datatype as corresponding expression");
    if (IsCharType(a.Type) && !(a.Type == "CHAR" && b.Type == "CHAR" && a.Size == b.Size))
        return Column{a.Name, "VARCHAR2", std::max(a.Size, b.Size), -127};
    return a;
}

// Keys holds one value per ORDER BY item, computed while the row's block is still in scope,
// because the sort happens after all blocks are done.
struct OutputRow {
    Row Values;
    std::vector<Value> Keys;
};

// Equal keys, including two NULLs, move on to the next item; a single NULL is placed by
// NullsFirst. The result is false for fully equal rows, as stable_sort requires.
bool KeyLess(const std::vector<Value> &a, const std::vector<Value> &b, const std::vector<OrderItem> &order)
{
    for (size_t i = 0; i < order.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i])
            return order[i].NullsFirst ? !a[i] : !b[i];
        const int c = CompareValues(*a[i], *b[i]);
        if (c != 0)
            return order[i].Descending ? c > 0 : c < 0;
    }
    return false;
}

} // namespace

// Gives a null plan for any text not starting with the word SELECT and for any exception, thrown
// by the tokenizer or the parser alike, so a caller can treat null as "not a catalog query".
std::shared_ptr<const CatalogQuery> PlanCatalogQuery(const std::string &sql)
{
    try {
        std::vector<Token> tokens = Tokenize(sql);
        if (tokens.empty() || tokens[0].Type != Token::Kind::Word || tokens[0].Text != "SELECT")
            return nullptr;
        QueryParser parser(std::move(tokens));
        return std::make_shared<const CatalogQuery>(parser.Query());
    } catch (const NotCatalog &) {
        return nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Runs the plan block by block against the tables of the view and the given binds, and returns the
// column types and the sorted rows.
Answer RunCatalogQuery(const CatalogQuery &query, const CatalogView &view, const BindSource &binds)
{
    const Evaluator evaluator(view, binds);
    Answer answer;
    std::vector<OutputRow> output;
    for (size_t b = 0; b < query.Blocks.size(); ++b) {
        const Block &block = query.Blocks[b];
        // The view rows live in data for the whole block; scope.Views takes their addresses only
        // after data is complete, so no later push_back can move them.
        std::vector<ViewData> data;
        for (const FromItem &from : block.From)
            data.push_back(ViewRows(from.View, view));
        Scope scope;
        scope.Query = &block;
        for (const ViewData &d : data)
            scope.Views.push_back(&d);
        scope.Rows.assign(data.size(), nullptr);

        // The block's columns, "*" spelled out.
        std::vector<std::pair<Column, NodePtr>> columns;
        for (const SelectItem &item : block.Items) {
            if (!item.Value) {
                // Each expanded column is qualified with its reference's alias, so a column
                // present in two references does not raise ORA-00918.
                for (size_t i = 0; i < block.From.size(); ++i)
                    for (const Column &column : ViewColumns().at(block.From[i].View)) {
                        auto node = std::make_shared<Node>();
                        node->Type = Node::Kind::Column;
                        node->Qualifier = block.From[i].Alias;
                        node->Text = column.Name;
                        columns.emplace_back(column, node);
                    }
                continue;
            }
            // Typing runs before any row is read, so an unknown column raises ORA-00904 even when
            // the views are empty.
            Column column = evaluator.TypeOf(*item.Value, scope);
            column.Name = item.Name;
            columns.emplace_back(column, item.Value);
        }
        // The first block fixes the column names and count; later blocks only merge their types
        // through Unite, which keeps the first block's names.
        if (b == 0) {
            for (const auto &[column, node] : columns)
                answer.Columns.push_back(column);
        } else {
            if (columns.size() != answer.Columns.size())
                throw OraError("ORA-01789: query block has incorrect number of result columns");
            for (size_t i = 0; i < columns.size(); ++i)
                answer.Columns[i] = Unite(answer.Columns[i], columns[i].first);
        }
        // ORDER BY items that name a source column rather than a position
        // or an output column, in a query of one block.
        std::vector<std::function<Value(const Row &)>> keys;
        for (const OrderItem &item : query.Order) {
            const Node &node = *item.Value;
            if (node.Type == Node::Kind::Number) {
                const size_t position = static_cast<size_t>(std::atoi(node.Text.c_str()));
                if (position < 1 || position > answer.Columns.size())
                    throw OraError("ORA-01785: ORDER BY item must be the number of a SELECT-list expression");
                keys.push_back([position](const Row &row) { return row[position - 1]; });
                continue;
            }
            size_t named = SIZE_MAX;
            if (node.Type == Node::Kind::Column && node.Qualifier.empty())
                for (size_t i = 0; i < answer.Columns.size(); ++i)
                    if (UpperText(answer.Columns[i].Name) == UpperText(node.Text))
                        named = i;
            if (named != SIZE_MAX) {
                keys.push_back([named](const Row &row) { return row[named]; });
                continue;
            }
            // Expressions over source columns are accepted only in a query of one block, because
            // the other blocks' references would not match.
            if (query.Blocks.size() > 1)
                throw OraError("ORA-01785: ORDER BY item must be the number of a SELECT-list expression");
            evaluator.TypeOf(node, scope); // ORA-00904 for an unknown column, also without rows
            // A null key function means the item is evaluated against the source rows in the walk
            // below.
            keys.push_back(nullptr);
        }

        // Every combination of the references' rows (the views are small).
        std::function<void(size_t)> walk = [&](size_t level) {
            if (level < data.size()) {
                for (const Row &row : data[level].Rows) {
                    scope.Rows[level] = &row;
                    walk(level + 1);
                }
                return;
            }
            if (block.Where && evaluator.Evaluate(*block.Where, scope) != KTrue)
                return;
            OutputRow out;
            for (const auto &[column, node] : columns)
                out.Values.push_back(evaluator.Evaluate(*node, scope));
            for (size_t k = 0; k < keys.size(); ++k)
                out.Keys.push_back(keys[k] ? keys[k](out.Values) : evaluator.Evaluate(*query.Order[k].Value, scope));
            // DISTINCT compares against every row gathered so far, including rows from earlier
            // blocks, because output is shared across all blocks.
            if (block.Distinct)
                for (const OutputRow &seen : output)
                    if (seen.Values == out.Values)
                        return;
            output.push_back(std::move(out));
        };
        walk(0);
    }
    // A column that stayed NULL in every block is reported as VARCHAR2 of length 0.
    for (Column &column : answer.Columns)
        if (column.Type == "NULL")
            column = Column{column.Name, "VARCHAR2", 0, -127};
    // The sort is stable, so rows with equal keys keep their block order and walk order, and
    // without ORDER BY that order is the result.
    if (!query.Order.empty())
        std::stable_sort(output.begin(), output.end(),
                         [&](const OutputRow &a, const OutputRow &b) { return KeyLess(a.Keys, b.Keys, query.Order); });
    for (OutputRow &row : output)
        answer.Rows.push_back(std::move(row.Values));
    return answer;
}

} // namespace FakeOci
