/*
 * Reads the fake's line-oriented script into a Script: settings such as version and charset,
 * canned answers started by "when", and tables started by "table". The first word of each line
 * picks what that line sets. Column, row, key and index lines attach to the latest table until a
 * "when" line; other answer lines attach to the latest answer. Normalize upper-cases text and
 * collapses its spacing, so Script::Find and Table::Find compare SQL regardless of case and
 * layout.
 */
#include "FakeOciScript.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace FakeOci {

namespace {

std::string Trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "a|b|\N|x\|y" gives a, b, NULL and "x|y".
std::vector<Value> SplitRow(const std::string &text)
{
    std::vector<Value> values;
    std::string current;
    bool isNull = false;
    // Running to i == size emits the last field, so "a|" gives a and an empty text, and an empty
    // row gives one empty text.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '|') {
            values.push_back(isNull ? Value() : Value(current));
            current.clear();
            isNull = false;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            if (next == 'N')
                isNull = true;
            else if (next == 'n')
                current += '\n';
            else
                current += next;
        } else {
            current += text[i];
        }
    }
    return values;
}

// "AMOUNT NUMBER(10,2)" or "NAME VARCHAR2(50)".
bool ParseColumn(const std::string &text, Column &column)
{
    std::istringstream in(text);
    std::string type;
    if (!(in >> column.Name >> type))
        return false;
    const size_t open = type.find('(');
    column.Type = Normalize(type.substr(0, open));
    // Without parentheses the whole token is the type and Size and Scale keep their defaults; a
    // size that is not a number makes std::stoi throw out of LoadScript.
    if (open != std::string::npos) {
        const std::string inside = type.substr(open + 1, type.find(')') - open - 1);
        const size_t comma = inside.find(',');
        column.Size = std::stoi(inside.substr(0, comma));
        // "NUMBER(10)" gets Scale 0, an integer NUMBER.
        if (comma != std::string::npos)
            column.Scale = std::stoi(inside.substr(comma + 1));
        else if (column.Type == "NUMBER")
            column.Scale = 0;
    }
    return true;
}

} // namespace

std::string Normalize(const std::string &text)
{
    std::string result;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // Whitespace counts only once something has been kept, and it is written before the
            // next character, so " a \t b " becomes "A B".
            space = !result.empty();
            continue;
        }
        if (space)
            result += ' ';
        space = false;
        result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

int Table::Find(const std::string &column) const
{
    // The first matching column wins; -1 means none.
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Normalize(Columns[i].Name) == Normalize(column))
            return static_cast<int>(i);
    return -1;
}

const Answer *Script::Find(const std::string &sql) const
{
    const std::string text = Normalize(sql);
    // Matching is by substring in file order, so an earlier, shorter "when" text shadows later
    // ones: "when SELECT" answers every query containing SELECT.
    for (const Answer &answer : Answers)
        if (text.find(answer.Match) != std::string::npos)
            return &answer;
    return nullptr;
}

Script LoadScript(const char *fileName)
{
    Script script;
    // No script name gives an empty Script; an unreadable file is reported and also gives one.
    if (!fileName || !*fileName)
        return script;
    std::ifstream in(fileName);
    if (!in) {
        std::fprintf(stderr, "fakeoci: cannot read the script %s\n", fileName);
        return script;
    }
    std::string line;
    int number = 0;
    bool inTable = false;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const size_t space = trimmed.find(' ');
        const std::string keyword = trimmed.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : Trim(trimmed.substr(space + 1));
        // In table mode, or before the first "when", answer is null, so answer-only keywords there
        // are rejected below.
        Answer *answer = inTable || script.Answers.empty() ? nullptr : &script.Answers.back();
        Table *table = inTable ? &script.Tables.back() : nullptr;
        bool ok = true;
        if (keyword == "version") {
            script.Version = rest;
        } else if (keyword == "attach-error") {
            script.AttachError = rest;
        } else if (keyword == "logon-error") {
            script.LogonError = rest;
        } else if (keyword == "env-info") {
            script.EnvInfo = rest;
        } else if (keyword == "env-error") {
            script.EnvError = rest;
        } else if (keyword == "charset") {
            script.Charset = rest;
        } else if (keyword == "when") {
            // A new answer ends table mode, so later column and row lines go to it.
            script.Answers.push_back(Answer{Normalize(rest), {}, {}, {}, 0, -1, false});
            inTable = false;
        } else if (keyword == "table") {
            Table added;
            const std::string name = Normalize(rest);
            const size_t dot = name.find('.');
            // "hr.emp" gives table EMP owned by HR; without a dot the owner stays empty.
            added.Name = dot == std::string::npos ? name : name.substr(dot + 1);
            added.Owner = dot == std::string::npos ? std::string() : name.substr(0, dot);
            script.Tables.push_back(std::move(added));
            inTable = true;
        } else if (table && keyword == "column") {
            Column column;
            ok = ParseColumn(rest, column);
            if (ok)
                table->Columns.push_back(column);
        } else if (table && (keyword == "primary-key" || keyword == "index")) {
            // "primary-key A[,B]" or "index NAME [unique] A[,B]".
            std::istringstream words(Normalize(rest));
            Index index;
            std::string columns;
            if (keyword == "primary-key") {
                index.PrimaryKey = index.Unique = true;
                // The second table's first key is named SYS_C1000020: 1000000, plus ten per table,
                // plus the table's existing index count.
                index.Name = "SYS_C" + std::to_string(1000000 + 10 * script.Tables.size() + table->Indexes.size());
                words >> columns;
            } else {
                words >> index.Name >> columns;
                // A third word UNIQUE marks the index unique and the column list follows it.
                if (columns == "UNIQUE") {
                    index.Unique = true;
                    words >> columns;
                }
            }
            std::istringstream list(columns);
            for (std::string column; std::getline(list, column, ',');)
                if (!column.empty())
                    index.Columns.push_back(column);
            // An index needs a name and at least one column, or the line is reported.
            ok = !index.Name.empty() && !index.Columns.empty();
            if (ok)
                table->Indexes.push_back(std::move(index));
        } else if (table && keyword == "row") {
            // The raw line is cut four characters past "row", so trailing spaces stay part of the
            // last value.
            table->Rows.push_back(SplitRow(line.substr(line.find("row") + 4)));
        } else if (!answer) {
            ok = false;
        } else if (keyword == "column") {
            Column column;
            ok = ParseColumn(rest, column);
            if (ok)
                answer->Columns.push_back(column);
        } else if (keyword == "row") {
            // Keep the text after "row " untrimmed on the right: values may end in spaces.
            answer->Rows.push_back(SplitRow(line.substr(line.find("row") + 4)));
        } else if (keyword == "error") {
            answer->Error = rest;
        } else if (keyword == "error-at") {
            const size_t gap = rest.find(' ');
            // "error-at 2 ORA-01013 ..." stores 2 as ErrorAtExecution and the rest of the line as
            // Error.
            answer->ErrorAtExecution = std::stoi(rest.substr(0, gap));
            answer->Error = Trim(rest.substr(gap + 1));
        } else if (keyword == "wait-for-break") {
            answer->WaitForBreak = true;
        } else if (keyword == "rows-affected") {
            // A non-numeric count makes std::stol throw out of LoadScript.
            answer->RowsAffected = std::stol(rest);
        } else {
            ok = false;
        }
        // Unrecognised lines are reported with their line number and skipped; loading continues.
        if (!ok)
            std::fprintf(stderr, "fakeoci: %s line %d not understood: %s\n", fileName, number, line.c_str());
    }
    return script;
}

} // namespace FakeOci
