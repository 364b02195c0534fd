#pragma once

#include <optional>
#include <string>
#include <vector>

namespace FakeOci {

// A result column as the script declares it, e.g. "column AMOUNT NUMBER(10,2)".
struct Column
{
    std::string Name;
    std::string Type; // VARCHAR2, NVARCHAR2, CHAR, NCHAR, NUMBER, DATE, TIMESTAMP, TIMESTAMP_TZ, CLOB, NCLOB,
                      // BLOB, RAW, LONG, BINARY_DOUBLE, ROWID, BFILE, XMLTYPE, JSON, BOOLEAN, VECTOR
    int Size = 0;     // characters, or precision for NUMBER
    int Scale = -127; // NUMBER only; -127 when not declared
};

using Value = std::optional<std::string>; // nullopt is NULL

// What the script says about the statements whose text contains Match.
struct Answer
{
    std::string Match; // upper-cased, white space collapsed
    std::vector<Column> Columns;
    std::vector<std::vector<Value>> Rows;
    std::string Error;        // "ORA-nnnnn: text" raised by OCIStmtExecute
    int ErrorAtExecution = 0; // 0: every execution; n: only the n-th of one statement
    long RowsAffected = -1;   // -1: the number of iterations
    bool WaitForBreak = false; // OCIStmtExecute runs until OCIBreak, then fails with ORA-01013
};

// An index of a table, as the data dictionary shows it.
struct Index
{
    std::string Name; // upper-cased
    bool Unique = false;
    bool PrimaryKey = false; // the index of the primary-key constraint of the same name
    std::vector<std::string> Columns;
};

// A table the fake keeps rows of: statements that name it (insert, update,
// merge, delete, truncate, select) work on its rows, by its columns' rules.
// The data dictionary views (ALL_TABLES, ALL_TAB_COLUMNS, ...) list it.
struct Table
{
    std::string Name;  // upper-cased, without schema
    std::string Owner; // upper-cased; empty: the user who logs on
    std::vector<Column> Columns;
    std::vector<Index> Indexes;
    std::vector<std::vector<Value>> Rows; // values as the database stores them (UTF-8; RAW and BLOB in hex)

    // The column's index, or -1.
    int Find(const std::string &column) const;
};

struct Script
{
    std::string Version = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production";
    std::string AttachError; // raised by OCIServerAttach
    std::string LogonError;  // raised by OCISessionBegin
    std::string EnvInfo;     // OCIEnvNlsCreate succeeds with this information
    std::string EnvError;    // OCIEnvNlsCreate fails with this text
    std::string Charset = "AL32UTF8"; // the database character set
    std::vector<Answer> Answers;
    std::vector<Table> Tables;

    // The first answer whose Match the statement contains; null when none.
    const Answer *Find(const std::string &sql) const;
};

// Reads the script file; a missing or empty name gives the default script.
// Unreadable lines are reported on stderr and skipped.
Script LoadScript(const char *fileName);

// Upper-cases and collapses white space, for matching statements.
std::string Normalize(const std::string &text);

} // namespace FakeOci
