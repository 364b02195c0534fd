/*
 * Reads a statement's text into a TablePlan and runs that plan on a script table, so the fake can
 * insert, update, merge, delete, truncate and select rows without a canned Answer. PlanStatement
 * tokenizes the text and walks it with Parser; text outside this small grammar gives Kind::None
 * instead of an error. RunPlan evaluates binds and literals with Evaluate and fits each value to
 * its column with ColumnValue, which raises the ORA errors. It then changes Table::Rows and
 * appends UndoEntry records, which Undo replays backwards for a rollback. SelectAnswer turns a
 * table's rows into an Answer for a query.
 */
#include "FakeOciTables.h"

#include <cctype>

namespace FakeOci {

std::string UpperText(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F from reaching std::toupper as negative
    // values.
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Makes one token per branch, choosing the branch by the current character and the next one. at()
// returns '\0' past the end, so looking ahead never reads out of range.
std::vector<Token> Tokenize(const std::string &sql)
{
    std::vector<Token> tokens;
    size_t i = 0;
    const auto at = [&](size_t k) { return k < sql.size() ? sql[k] : '\0'; };
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && at(i + 1) == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (c == '\'' || ((c == 'N' || c == 'n') && at(i + 1) == '\'')) {
            Token token{c == '\'' ? Token::Kind::String : Token::Kind::NString, {}};
            i += c == '\'' ? 1 : 2;
            while (i < sql.size()) {
                if (sql[i] == '\'' && at(i + 1) == '\'') {
                    token.Text += '\'';
                    i += 2;
                } else if (sql[i] == '\'') {
                    ++i;
                    break;
                } else {
                    token.Text += sql[i++];
                }
            }
            tokens.push_back(token);
        } else if (c == '"') {
            const size_t end = sql.find('"', i + 1);
            tokens.push_back({Token::Kind::Quoted, sql.substr(i + 1, end - i - 1)});
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (c == ':' && (std::isalnum(static_cast<unsigned char>(at(i + 1))) || at(i + 1) == '_')) {
            size_t end = i + 1;
            while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
                ++end;
            tokens.push_back({Token::Kind::Bind, UpperText(sql.substr(i, end - i))});
            i = end;
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(at(i + 1))))) {
            size_t end = i;
            while (end < sql.size()
                   && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '.'
                       || ((sql[end] == '+' || sql[end] == '-') && (sql[end - 1] == 'e' || sql[end - 1] == 'E'))))
                ++end;
            tokens.push_back({Token::Kind::Number, sql.substr(i, end - i)});
            i = end;
        } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
            size_t end = i;
            while (end < sql.size()
                   && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_' || sql[end] == '$'
                       || sql[end] == '#' || static_cast<unsigned char>(sql[end]) >= 0x80))
                ++end;
            tokens.push_back({Token::Kind::Word, UpperText(sql.substr(i, end - i))});
            i = end;
        } else if (c == '|' && at(i + 1) == '|') {
            tokens.push_back({Token::Kind::Symbol, "||"});
            i += 2;
        } else {
            tokens.push_back({Token::Kind::Symbol, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    tokens.push_back({Token::Kind::End, {}});
    return tokens;
}

namespace {

std::string Upper(std::string text) { return UpperText(std::move(text)); }


// Reads the tokens by recursive descent with FAt as the cursor. Any mismatch throws
// std::invalid_argument, which PlanStatement turns into a None plan.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : FTokens(std::move(tokens)) {}

    // Clamps to the final End token, so reading past the end keeps returning End.
    const Token &Peek(size_t ahead = 0) const { return FTokens[std::min(FAt + ahead, FTokens.size() - 1)]; }
    bool IsWord(const char *word, size_t ahead = 0) const
    {
        return Peek(ahead).Type == Token::Kind::Word && Peek(ahead).Text == word;
    }
    bool IsSymbol(const char *symbol) const { return Peek().Type == Token::Kind::Symbol && Peek().Text == symbol; }
    bool IsNumber(const char *number) const { return Peek().Type == Token::Kind::Number && Peek().Text == number; }
    // Matches a word, a symbol or a number by exact text, so Expect("1") matches the number token
    // 1. Keywords must be given upper-cased, since Tokenize upper-cased the words.
    bool Accept(const char *word)
    {
        if (!IsWord(word) && !IsSymbol(word) && !IsNumber(word))
            return false;
        ++FAt;
        return true;
    }
    void Expect(const char *word)
    {
        if (!Accept(word))
            throw std::invalid_argument(word);
    }
    // A semicolon also counts as the end, so "truncate table t;" passes the trailing-text check.
    bool AtEnd() const { return Peek().Type == Token::Kind::End || IsSymbol(";"); }

    // A column or table name; for "a"."b" the last part.
    std::string Name()
    {
        std::string name = NamePart();
        while (IsSymbol(".")) {
            ++FAt;
            name = NamePart();
        }
        return name;
    }

    // Only "||" joins values, so 'A' || :B || 'C' becomes one Concat with three Args. Any other
    // operator is left unread, and the caller's next Expect or the trailing-text check then
    // throws.
    Expr Expression()
    {
        Expr first = Primary();
        if (!IsSymbol("||"))
            return first;
        Expr chain{Expr::Kind::Concat, {}, {first}};
        while (Accept("||"))
            chain.Args.push_back(Primary());
        return chain;
    }

    std::vector<std::string> NameList()
    {
        std::vector<std::string> names;
        Expect("(");
        do
            names.push_back(Name());
        while (Accept(","));
        Expect(")");
        return names;
    }

    std::vector<Expr> ExpressionList()
    {
        std::vector<Expr> values;
        Expect("(");
        do
            values.push_back(Expression());
        while (Accept(","));
        Expect(")");
        return values;
    }

    // Each right side is a single Expression, so "amount = amount + 1" stops at "+" and the
    // statement gets no plan.
    std::vector<Assignment> Sets()
    {
        std::vector<Assignment> sets;
        do {
            Assignment set;
            set.Column = Name();
            Expect("=");
            set.Value = Expression();
            sets.push_back(std::move(set));
        } while (Accept(","));
        return sets;
    }

private:
    std::string NamePart()
    {
        const Token &token = Peek();
        if (token.Type != Token::Kind::Word && token.Type != Token::Kind::Quoted)
            throw std::invalid_argument("name");
        ++FAt;
        return Upper(token.Text);
    }

    Expr Primary()
    {
        const Token token = Peek();
        ++FAt;
        switch (token.Type) {
        case Token::Kind::Bind: return Expr{Expr::Kind::Bind, token.Text, {}};
        case Token::Kind::String: return Expr{Expr::Kind::String, token.Text, {}};
        case Token::Kind::NString: return Expr{Expr::Kind::NString, token.Text, {}};
        case Token::Kind::Number: return Expr{Expr::Kind::Number, token.Text, {}};
        case Token::Kind::Symbol:
            // A minus directly before a number folds into a negative literal, e.g. "- 5" gives
            // "-5"; a minus anywhere else is not an expression.
            if (token.Text == "-" && Peek().Type == Token::Kind::Number) {
                ++FAt;
                return Expr{Expr::Kind::Number, "-" + FTokens[FAt - 1].Text, {}};
            }
            if (token.Text == "(") {
                Expr inner = Expression();
                Expect(")");
                return inner;
            }
            break;
        case Token::Kind::Word:
            if (token.Text == "NULL")
                return Expr{Expr::Kind::Null, {}, {}};
            // A word followed by "(" is a call with zero or more arguments. Any other word except
            // NULL, such as SYSDATE or a column name, is kept as Other with its upper-cased text.
            if (IsSymbol("(")) {
                Expr call{Expr::Kind::Call, token.Text, {}};
                ++FAt;
                if (!Accept(")")) {
                    do
                        call.Args.push_back(Expression());
                    while (Accept(","));
                    Expect(")");
                }
                return call;
            }
            return Expr{Expr::Kind::Other, token.Text, {}};
        default: break;
        }
        throw std::invalid_argument("expression");
    }

    std::vector<Token> FTokens;
    size_t FAt = 0;
};

// Recognizes only fixed shapes, chosen by the first word. Insert needs a column list; update needs
// "WHERE col = expr"; merge must be USING DUAL ON one key column. Select takes * or plain names.
// Any other first word gives a None plan without throwing.
TablePlan Parse(Parser &p)
{
    TablePlan plan;
    if (p.Accept("INSERT")) {
        p.Expect("INTO");
        plan.Type = TablePlan::Kind::Insert;
        plan.Table = p.Name();
        const std::vector<std::string> columns = p.NameList();
        p.Expect("VALUES");
        const std::vector<Expr> values = p.ExpressionList();
        // Each named column needs exactly one value; a count mismatch throws, so no partial plan
        // is made.
        if (columns.size() != values.size())
            throw std::invalid_argument("values");
        for (size_t i = 0; i < columns.size(); ++i)
            plan.Inserts.push_back({columns[i], values[i]});
    } else if (p.Accept("UPDATE")) {
        plan.Type = TablePlan::Kind::Update;
        plan.Table = p.Name();
        p.Expect("SET");
        plan.Sets = p.Sets();
        p.Expect("WHERE");
        plan.KeyColumn = p.Name();
        p.Expect("=");
        plan.Key = p.Expression();
    } else if (p.Accept("MERGE")) {
        p.Expect("INTO");
        plan.Type = TablePlan::Kind::Merge;
        plan.Table = p.Name();
        p.Expect("USING");
        p.Expect("DUAL");
        p.Expect("ON");
        p.Expect("(");
        plan.KeyColumn = p.Name();
        p.Expect("=");
        plan.Key = p.Expression();
        p.Expect(")");
        // WHEN clauses may come in either order. A second WHEN MATCHED replaces the first one's
        // Sets, while another WHEN NOT MATCHED appends to Inserts.
        while (p.Accept("WHEN")) {
            if (p.Accept("MATCHED")) {
                p.Expect("THEN");
                p.Expect("UPDATE");
                p.Expect("SET");
                plan.Sets = p.Sets();
            } else {
                p.Expect("NOT");
                p.Expect("MATCHED");
                p.Expect("THEN");
                p.Expect("INSERT");
                const std::vector<std::string> columns = p.NameList();
                p.Expect("VALUES");
                const std::vector<Expr> values = p.ExpressionList();
                if (columns.size() != values.size())
                    throw std::invalid_argument("values");
                for (size_t i = 0; i < columns.size(); ++i)
                    plan.Inserts.push_back({columns[i], values[i]});
            }
        }
    } else if (p.Accept("DELETE")) {
        // Without WHERE the key column stays empty, and RunPlan deletes every row.
        p.Accept("FROM");
        plan.Type = TablePlan::Kind::Delete;
        plan.Table = p.Name();
        if (p.Accept("WHERE")) {
            plan.KeyColumn = p.Name();
            p.Expect("=");
            plan.Key = p.Expression();
        }
    } else if (p.Accept("TRUNCATE")) {
        p.Expect("TABLE");
        plan.Type = TablePlan::Kind::Truncate;
        plan.Table = p.Name();
    } else if (p.Accept("SELECT")) {
        plan.Type = TablePlan::Kind::Select;
        if (!p.Accept("*")) {
            do
                plan.SelectColumns.push_back(p.Name());
            while (p.Accept(","));
        }
        p.Expect("FROM");
        plan.Table = p.Name();
        // The only WHERE accepted is 1 = 0, which gives the columns with no rows.
        if (p.Accept("WHERE")) {
            p.Expect("1");
            p.Expect("=");
            p.Expect("0");
            plan.NoRows = true;
        }
        // The ORDER BY names are read and dropped, and SelectAnswer returns rows in stored order.
        if (p.Accept("ORDER")) {
            p.Expect("BY");
            do
                p.Name();
            while (p.Accept(","));
        }
    }
    // Once a kind is recognized, leftover tokens throw. So "delete from t where k = 1 and x = 2"
    // gets no plan instead of acting on k alone.
    if (plan.Type != TablePlan::Kind::None && !p.AtEnd())
        throw std::invalid_argument("trailing text");
    return plan;
}

bool IsLobColumn(const Column &column)
{
    return column.Type == "CLOB" || column.Type == "NCLOB" || column.Type == "BLOB" || column.Type == "LONG";
}

bool IsNationalColumn(const Column &column)
{
    return column.Type == "NVARCHAR2" || column.Type == "NCHAR" || column.Type == "NCLOB";
}

bool IsCharacterColumn(const Column &column)
{
    return column.Type == "VARCHAR2" || column.Type == "CHAR" || column.Type == "CLOB" || column.Type == "LONG"
           || IsNationalColumn(column);
}

// UNISTR: "\XXXX" is one UTF-16 code unit, "\\" a backslash.
std::string Unistr(const std::string &text)
{
    // Each \XXXX escape is read as one UTF-16 unit. A high surrogate waits for the next low one
    // and the pair becomes one code point, e.g. \D83D\DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600, appended as UTF-8.
    std::string out;
    char16_t high = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // The four digits must sit at i+1 to i+4. For "\00E9" (size 5) at i = 0 the check passes;
        // with fewer characters after the backslash it raises ORA-30186.
        if (i + 4 >= text.size())
            throw OraError("ORA-30186: '\\' must be followed by four hexadecimal characters or another '\\'");
        const char16_t unit = static_cast<char16_t>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
        i += 4;
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && high) {
            AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

// Produces the value the server would see. The National and Long flags go with it, and ColumnValue
// checks them against the column; a bind's flags come from the BindSource.
Evaluated Evaluate(const Expr &expr, const BindSource &binds, const Charset &charset)
{
    switch (expr.Type) {
    case Expr::Kind::Bind: {
        Evaluated value;
        if (!binds.Lookup(expr.Text, value))
            throw OraError("ORA-01008: not all variables bound");
        return value;
    }
    case Expr::Kind::String:
    case Expr::Kind::NString:
        // The statement text reaches the server in the database character
        // set: what it cannot hold is lost before N'' is read.
        if (charset.ByteLength(expr.Text) > static_cast<size_t>(Oci::KMaxSqlString))
            throw OraError("ORA-01704: string literal too long");
        return Evaluated{charset.Convert(expr.Text), expr.Type == Expr::Kind::NString, false};
    case Expr::Kind::Number: return Evaluated{expr.Text, false, false};
    case Expr::Kind::Null: return Evaluated{};
    case Expr::Kind::Concat: {
        // NULL pieces add nothing and every piece's flags are OR-ed, so 'A' || NULL || :B with :B
        // = 'C' gives "AC". Only a Long result skips the length limit.
        Evaluated result{std::string(), false, false};
        bool anyValue = false;
        for (const Expr &part : expr.Args) {
            const Evaluated piece = Evaluate(part, binds, charset);
            result.Long = result.Long || piece.Long;
            result.National = result.National || piece.National;
            if (piece.Text) {
                *result.Text += *piece.Text;
                anyValue = true;
            }
        }
        if (!result.Long && result.Text->size() > static_cast<size_t>(Oci::KMaxSqlString))
            throw OraError("ORA-01489: result of string concatenation is too long");
        if (!anyValue || result.Text->empty())
            result.Text.reset(); // Oracle's empty text is NULL
        return result;
    }
    case Expr::Kind::Call: {
        std::vector<Evaluated> args;
        for (const Expr &arg : expr.Args)
            args.push_back(Evaluate(arg, binds, charset));
        // CHR reads its argument as a decimal code point and returns it in UTF-8, e.g. CHR(65)
        // gives "A". A NULL argument that is not Long falls through to the conversion path and
        // stays NULL.
        if (expr.Text == "CHR" && args.size() == 1 && args[0].Text) {
            std::string text;
            AppendUtf8(text, static_cast<char32_t>(std::stoul(*args[0].Text)));
            return Evaluated{text, false, false};
        }
        // UNISTR works on the literal as written in the statement, before charset conversion, and
        // only when the argument is a plain string literal.
        if (expr.Text == "UNISTR" && args.size() == 1 && expr.Args[0].Type == Expr::Kind::String)
            return Evaluated{Unistr(expr.Args[0].Text), true, false};
        // The value is marked Long, so ColumnValue accepts it only for a LOB or LONG column.
        if ((expr.Text == "TO_CLOB" || expr.Text == "TO_NCLOB") && args.size() == 1) {
            Evaluated lob = args[0];
            lob.Long = true;
            lob.National = expr.Text == "TO_NCLOB" || lob.National;
            return lob;
        }
        if (args.empty())
            return Evaluated{};
        // Conversions (TO_DATE, TO_TIMESTAMP, TO_CHAR, ...): the fake keeps
        // the text of the first argument; a LONG cannot be an argument.
        if (args[0].Long)
            throw OraError("ORA-00997: illegal use of LONG datatype");
        return Evaluated{args[0].Text, false, false};
    }
    case Expr::Kind::Other: break;
    }
    return Evaluated{expr.Text, false, false};
}

// The value a column keeps of an evaluated value, or OraError.
Value ColumnValue(const Table &table, const Column &column, const Evaluated &value, const Charset &charset)
{
    // The Long check comes before the NULL check, so even an empty Long value fails for a VARCHAR2
    // column.
    if (value.Long && !IsLobColumn(column))
        throw OraError("ORA-01461: can bind a LONG value only for insert into a LONG column");
    if (!value.Text || value.Text->empty())
        return Value(); // Oracle stores the empty text as NULL
    if (!IsCharacterColumn(column))
        return value.Text;
    // A national value goes to a database-character-set column through that
    // set; a value in the database set stays as lossy as it already is.
    std::string text = IsNationalColumn(column) || !value.National ? *value.Text : charset.Convert(*value.Text);
    // VARCHAR2 and CHAR limits count bytes in the database character set. NVARCHAR2 and NCHAR
    // limits count UTF-16 units, so a character above U+FFFF counts two. A Size of 0 skips the
    // check.
    if ((column.Type == "VARCHAR2" || column.Type == "CHAR") && column.Size > 0
        && charset.ByteLength(text) > static_cast<size_t>(column.Size))
        throw OraError("ORA-12899: value too large for column \"" + table.Name + "\".\"" + column.Name
                       + "\" (actual: " + std::to_string(charset.ByteLength(text))
                       + ", maximum: " + std::to_string(column.Size) + ")");
    if ((column.Type == "NVARCHAR2" || column.Type == "NCHAR") && column.Size > 0
        && Utf16Units(text) > static_cast<size_t>(column.Size))
        throw OraError("ORA-12899: value too large for column \"" + table.Name + "\".\"" + column.Name
                       + "\" (actual: " + std::to_string(Utf16Units(text))
                       + ", maximum: " + std::to_string(column.Size) + ")");
    return text;
}

void Assign(const Table &table, std::vector<Value> &row, const std::vector<Assignment> &sets,
            const BindSource &binds, const Charset &charset)
{
    // Changes row in place and in order, so when a later assignment throws, the earlier ones stay
    // in the row. Callers therefore log the old row first or work on a fresh row.
    for (const Assignment &set : sets) {
        const int index = table.Find(set.Column);
        if (index < 0)
            throw OraError("ORA-00904: \"" + set.Column + "\": invalid identifier");
        row[index] = ColumnValue(table, table.Columns[index], Evaluate(set.Value, binds, charset), charset);
    }
}

} // namespace

TablePlan PlanStatement(const std::string &sql)
{
    // Any exception from tokenizing or parsing, such as std::invalid_argument from Expect, yields
    // Kind::None, so the caller treats the statement as one the fake does not understand.
    try {
        Parser parser(Tokenize(sql));
        return Parse(parser);
    } catch (const std::exception &) {
        return TablePlan();
    }
}

void Undo(UndoLog &log, size_t keep)
{
    // Replays entries newest first, so each Index matches the row positions at the time it was
    // logged. With rows [a,b], inserting c at 2 and then deleting row 0 is undone by putting a
    // back at 0 and then erasing index 2, giving [a,b].
    while (log.size() > keep) {
        UndoEntry &entry = log.back();
        std::vector<std::vector<Value>> &rows = entry.Target->Rows;
        switch (entry.Type) {
        case UndoEntry::Kind::Inserted: rows.erase(rows.begin() + static_cast<long>(entry.Index)); break;
        case UndoEntry::Kind::Updated: rows[entry.Index] = std::move(entry.Row); break;
        case UndoEntry::Kind::Deleted: rows.insert(rows.begin() + static_cast<long>(entry.Index), std::move(entry.Row)); break;
        }
        log.pop_back();
    }
}

long RunPlan(const TablePlan &plan, Table &table, const BindSource &binds, const Charset &charset, UndoLog &undo)
{
    switch (plan.Type) {
    case TablePlan::Kind::Insert: {
        // Columns the insert does not name stay NULL. The row joins the table only after every
        // value fits, so a failed insert changes and logs nothing.
        std::vector<Value> row(table.Columns.size());
        Assign(table, row, plan.Inserts, binds, charset);
        table.Rows.push_back(std::move(row));
        undo.push_back({UndoEntry::Kind::Inserted, &table, table.Rows.size() - 1, {}});
        return 1;
    }
    case TablePlan::Kind::Update:
    case TablePlan::Kind::Merge:
    case TablePlan::Kind::Delete: {
        // With no key column, every row matches. A key is fitted to its column like a stored
        // value, so it compares in stored form, and a NULL or empty key matches no row.
        const int key = plan.KeyColumn.empty() ? -1 : table.Find(plan.KeyColumn);
        if (!plan.KeyColumn.empty() && key < 0)
            throw OraError("ORA-00904: \"" + plan.KeyColumn + "\": invalid identifier");
        Value keyValue;
        if (key >= 0)
            keyValue = ColumnValue(table, table.Columns[key], Evaluate(plan.Key, binds, charset), charset);
        long touched = 0;
        // The index moves on only for kept or updated rows, because after an erase the next row
        // sits at i. Each Deleted entry records that i, and Undo relies on it.
        for (size_t i = 0; i < table.Rows.size();) {
            if (key >= 0 && (!keyValue || table.Rows[i][key] != keyValue)) {
                ++i;
                continue;
            }
            ++touched;
            if (plan.Type == TablePlan::Kind::Delete) {
                undo.push_back({UndoEntry::Kind::Deleted, &table, i, table.Rows[i]});
                table.Rows.erase(table.Rows.begin() + static_cast<long>(i));
                continue;
            }
            // Logged first: a value the column refuses may fail the row half-way.
            undo.push_back({UndoEntry::Kind::Updated, &table, i, table.Rows[i]});
            Assign(table, table.Rows[i], plan.Sets, binds, charset);
            ++i;
        }
        // A merge inserts only when its key matched no row, and it then reports one row.
        if (plan.Type == TablePlan::Kind::Merge && touched == 0) {
            std::vector<Value> row(table.Columns.size());
            Assign(table, row, plan.Inserts, binds, charset);
            table.Rows.push_back(std::move(row));
            undo.push_back({UndoEntry::Kind::Inserted, &table, table.Rows.size() - 1, {}});
            touched = 1;
        }
        return touched;
    }
    case TablePlan::Kind::Truncate:
        // Clearing the log leaves Undo nothing to take back, so the session's earlier changes
        // stay.
        table.Rows.clear();
        undo.clear();
        return 0;
    default: return 0;
    }
}

// "select *" takes every column in table order; otherwise the named columns are taken in the given
// order. An unknown name raises ORA-00904 before any row is read. The other Answer fields keep
// their defaults.
Answer SelectAnswer(const TablePlan &plan, const Table &table)
{
    Answer answer;
    std::vector<int> picked;
    if (plan.SelectColumns.empty()) {
        for (size_t i = 0; i < table.Columns.size(); ++i)
            picked.push_back(static_cast<int>(i));
    } else {
        for (const std::string &name : plan.SelectColumns) {
            const int index = table.Find(name);
            if (index < 0)
                throw OraError("ORA-00904: \"" + name + "\": invalid identifier");
            picked.push_back(index);
        }
    }
    for (int index : picked)
        answer.Columns.push_back(table.Columns[index]);
    if (!plan.NoRows)
        for (const auto &row : table.Rows) {
            std::vector<Value> values;
            for (int index : picked)
                values.push_back(row[index]);
            answer.Rows.push_back(std::move(values));
        }
    return answer;
}

} // namespace FakeOci
