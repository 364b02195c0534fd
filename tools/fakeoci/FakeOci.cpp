// The exported OCI calls of the fake client library. Each call appends a line
// to the log (see FakeOciLog) and answers from the script (FakeOciScript) or
// from the script's tables (FakeOciTables). The declarations are the fake's
// own (FakeOciApi.h), and the fake holds the provider to the rules Oracle
// documents that it can check: a call that breaks one fails as Oracle fails
// it, and a misuse that Oracle would not report at once (a leaked handle, a
// statement released after its session ended) adds a "VIOLATION" line to the
// log, which the test fixture turns into a test failure.

#include "FakeOciApi.h"
#include "FakeOciCharset.h"
#include "FakeOciLog.h"
#include "FakeOciScript.h"
#include "FakeOciCatalog.h"
#include "FakeOciTables.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Imitates the Oracle client library for tests: every exported call first looks up its handles in
// one registry of live objects, logs itself and answers from the environment's script, from table
// rows shared between environments, or from dictionary views over those rows. OCIEnvNlsCreate
// loads the script and the shared rows, and every later handle records that environment as its
// owner so leaks can be counted per environment. OCIStmtPrepare2 settles once how a statement will
// be answered; OCIStmtExecute reads the bound values out of the caller's buffers and runs it;
// OCIStmtFetch2 copies one row per call into the defines. The calls expect the usual order:
// environment, handles, attach, OCI_ATTR_SERVER and OCI_ATTR_SESSION on the service context,
// session begin, prepare, bind, define, execute, fetch, release, session end, detach, free. The
// live registry, the per-script stores and the pending breaks are process-wide, each under its own
// mutex.
#define FAKEOCI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace FakeOci;
using namespace Oci;

namespace {

struct Object;

// Every handle and descriptor the fake hands out and has not been freed.
std::mutex GLiveMutex;
// Keyed by address only, so a freed pointer is rejected without being read; every Object adds
// itself on construction and removes itself on destruction.
std::set<const Object *> GLive;

// The base of every handle and descriptor; its address is the handle the caller holds, and Type is
// compared against the type each call is told to expect.
struct Object
{
    // Registering here means an object is live as soon as it exists, before the allocating call
    // has even logged it.
    explicit Object(ub4 type) : Type(type)
    {
        std::lock_guard lock(GLiveMutex);
        GLive.insert(this);
    }
    // Virtual so that deleting through an Object pointer (OCIHandleFree, OCIDescriptorFree) runs
    // the derived destructor, such as Lob's counter update, and then unregisters the address.
    virtual ~Object()
    {
        std::lock_guard lock(GLiveMutex);
        GLive.erase(this);
    }
    // Copies are refused because a copy would be a second live address for the same handle.
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    ub4 Type;
    const Object *Owner = nullptr; // the environment it was made under
};

// Live objects made under the environment; every live object without one.
size_t LiveCount(const Object *owner = nullptr)
{
    std::lock_guard lock(GLiveMutex);
    // With no owner every live object counts, environments included; with one, only objects whose
    // Owner matches, and an environment itself has no Owner, so it never counts among its own
    // children.
    if (!owner)
        return GLive.size();
    return static_cast<size_t>(
        std::count_if(GLive.begin(), GLive.end(), [owner](const Object *object) { return object->Owner == owner; }));
}

// The object behind a handle when it is alive and of the type the caller
// says; null otherwise (the call then answers OCI_INVALID_HANDLE).
template <typename T>
T *Live(const void *handle, ub4 type)
{
    std::lock_guard lock(GLiveMutex);
    const auto *object = static_cast<const Object *>(handle);
    // The set lookup comes before Type is read, so a freed or foreign pointer is rejected without
    // being dereferenced; a live object of another type is rejected as well.
    if (!handle || !GLive.count(object) || object->Type != type)
        return nullptr;
    return const_cast<T *>(static_cast<const T *>(object));
}

// Each violation goes both to the call log, where the test fixture reads it, and to stderr so it
// shows up in a plain run.
void Violation(const std::string &text)
{
    Log("VIOLATION " + text);
    std::fprintf(stderr, "fakeoci: VIOLATION %s\n", text.c_str());
}

// Logs which handle type was expected and whether the pointer was null or just not live, and gives
// the OCI_INVALID_HANDLE code every caller returns.
sword Invalid(const char *call, const void *handle, ub4 type)
{
    Violation(std::string(call) + ": not a live handle of type " + std::to_string(type) + " ("
              + (handle ? "wrong or freed handle" : "null") + ")");
    return OCI_INVALID_HANDLE;
}

// The rows of the script's tables, shared by every environment that reads
// the same script, so that what one connection writes another reads.
struct Store
{
    // The script text the rows were built from; when the file on disk changes, the store is
    // rebuilt from the new script.
    std::string ScriptText;
    std::vector<Table> Tables;
};
std::mutex GStoreMutex;
// One store per script file name, with "" when FAKEOCI_SCRIPT is unset; guarded by GStoreMutex,
// which also serializes every read and change of the rows.
std::map<std::string, std::shared_ptr<Store>> GStores;

// A null or empty name gives empty text; a file that cannot be opened also ends up as empty text.
std::string ReadWhole(const char *fileName)
{
    if (!fileName || !*fileName)
        return {};
    std::ifstream in(fileName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file is read again outside the lock, and its text is compared with the stored copy, so
// environments made from an unchanged script share their rows and a changed script starts from
// fresh rows.
std::shared_ptr<Store> StoreFor(const char *fileName, const Script &script)
{
    const std::string key = fileName ? fileName : "";
    const std::string text = ReadWhole(fileName);
    std::lock_guard lock(GStoreMutex);
    std::shared_ptr<Store> &store = GStores[key];
    // Rebuilding swaps the shared_ptr, so environments that already hold the old store keep using
    // it while newer ones get the new rows.
    if (!store || store->ScriptText != text)
        store = std::make_shared<Store>(Store{text, script.Tables});
    return store;
}

// The last message an error or environment handle reports through OCIErrorGet, with the numeric
// code taken from its text.
struct ErrorText
{
    sb4 Code = 0;
    std::string Text;

    void Set(const std::string &text)
    {
        Text = text;
        // Only text that starts with "ORA-" gets a code: "ORA-01013: user requested cancel" gives
        // atoi("01013...") = 1013, and any other text gives 0.
        Code = text.rfind("ORA-", 0) == 0 ? std::atoi(text.c_str() + 4) : 0;
    }
};

// Everything a connection needs from its script: the scripted answers, the database character set
// used to convert text, and the shared rows.
struct Env : Object
{
    Env() : Object(OCI_HTYPE_ENV) {}
    Script Answers;
    Charset Database;
    // Null when no store was made; FindTable then finds nothing, so no statement gets a table
    // plan.
    std::shared_ptr<Store> Tables;
    ErrorText Diagnostic; // what OCIErrorGet reads from the environment handle
};

// Besides the last error, holds the per-iteration failures of a batch execution, which OCIParamGet
// copies into separate error handles the caller supplies.
struct Error : Object
{
    Error() : Object(OCI_HTYPE_ERROR) {}
    ErrorText Last;
    // The errors of the last array execution with OCI_BATCH_ERRORS: each
    // iteration (from 0) that failed and its error.
    std::vector<std::pair<ub4, std::string>> Batch;
    ub4 RowOffset = 0; // of an error record filled by OCIParamGet
};

struct Server : Object
{
    Server() : Object(OCI_HTYPE_SERVER) {}
    Env *Environment = nullptr;
    // Set only by a successful OCIServerAttach and cleared by OCIServerDetach; OCISessionBegin
    // needs it, and freeing the handle while it is set is a violation.
    bool Attached = false;
};

struct Session : Object
{
    Session() : Object(OCI_HTYPE_SESSION) {}
    std::string User;
    // True between a successful OCISessionBegin and OCISessionEnd; OCIStmtPrepare2 refuses
    // statements without it, and OCIStmtRelease checks it to tell whether the session already
    // ended.
    bool Begun = false;
};

// Joins a server and a session (both set with OCIAttrSet) and keeps what belongs to the
// connection: open statement and temporary LOB counts, and the undo log of the open transaction.
struct SvcCtx : Object
{
    SvcCtx() : Object(OCI_HTYPE_SVCCTX) {}
    Env *Environment = nullptr;
    Server *AttachedServer = nullptr;
    Session *UserSession = nullptr;
    // Raised by OCIStmtPrepare2 and lowered by OCIStmtRelease while the session is still open;
    // OCISessionEnd reports any left over.
    int OpenStatements = 0;
    int TemporaryLobs = 0;
    // The open transaction: what to take back on rollback, and the
    // savepoints as positions in it.
    UndoLog Changes;
    std::map<std::string, size_t> Savepoints;
};

// A LOB or BFILE locator; the data lives here as bytes, UTF-8 text for a CLOB and raw bytes for a
// BLOB.
struct Lob : Object
{
    explicit Lob(ub4 type) : Object(type) {}
    // A temporary LOB that is deleted without OCILobFreeTemporary still gives its count back, so
    // OCISessionEnd does not report it a second time.
    ~Lob() override
    {
        if (Temporary && Context)
            --Context->TemporaryLobs;
    }
    std::string Data;
    bool Character = false;
    ub1 Form = 0; // SQLCS_IMPLICIT or SQLCS_NCHAR for character LOBs
    bool Temporary = false;
    SvcCtx *Context = nullptr; // of a temporary LOB
};

// One placeholder of a statement; it stores pointers into the caller's buffers and reads them only
// at execution, so those buffers must stay valid until OCIStmtExecute returns.
struct Bind : Object
{
    Bind() : Object(OCI_HTYPE_BIND) {}
    std::string Name;     // upper-cased, with ":"
    std::string Spelling; // as the provider wrote it, for the log
    void *Value = nullptr;
    // Also the stride between array elements: iteration i reads Size * i bytes past Value.
    sb4 Size = 0;
    ub2 Dty = 0;
    sb2 *Indicator = nullptr;
    ub2 *Length = nullptr;
    ub1 Form = SQLCS_IMPLICIT;
};

// One output column of a statement; OCIStmtFetch2 writes into the caller's buffer, indicator and
// length on every fetch.
struct Define : Object
{
    Define() : Object(OCI_HTYPE_DEFINE) {}
    void *Value = nullptr;
    sb4 Size = 0;
    ub2 Dty = 0;
    sb2 *Indicator = nullptr;
    ub2 *Length = nullptr;
    ub1 Form = SQLCS_IMPLICIT;
};

// A prepared statement, made only by OCIStmtPrepare2; it owns its binds and defines, so releasing
// it frees them as well.
struct Stmt : Object
{
    Stmt() : Object(OCI_HTYPE_STMT) {}
    SvcCtx *Context = nullptr;
    std::string Sql;
    ub2 StatementType = 0;
    // Points either into the environment's scripted answers or at Selected once a table or
    // dictionary query has run; null means nothing to describe or fetch.
    const Answer *Reply = nullptr;
    TablePlan Plan;
    std::shared_ptr<const CatalogQuery> Catalog; // a query on the data dictionary
    Answer Selected; // the answer of a query on a table or the dictionary
    std::vector<std::unique_ptr<Bind>> Binds;
    std::map<ub4, std::unique_ptr<Define>> Defines;
    // Index of the next row OCIStmtFetch2 returns; reset to 0 by each execution of a query.
    size_t NextRow = 0;
    // Counts from 1 at the start of every OCIStmtExecute, failed ones included, so a scripted
    // error can target one execution by number.
    int Executions = 0;
    ub4 RowCount = 0;
    ub4 BatchErrorCount = 0;
    std::vector<oraub8> RowCounts; // per iteration, with OCI_RETURN_ROW_COUNT_ARRAY
    bool RowCountsKept = false;
};

// A column descriptor from OCIParamGet; it points at a column of the statement's current answer
// and owns nothing.
struct Param : Object
{
    Param() : Object(OCI_DTYPE_PARAM) {}
    const Column *Described = nullptr;
};

// Keeps a multi-line SQL text on one log line.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// Upper-case hex, two digits per byte; this is how binary values are stored in the tables and
// shown in the log.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// The reverse of Hex, one byte per two digits; an odd trailing digit is ignored.
std::string FromHex(const std::string &text)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// Text up to 80 bytes is logged whole; longer text keeps its first 40 bytes and its length, as in
// "abc...(5000 bytes)".
std::string Shorten(const std::string &text)
{
    if (text.size() <= 80)
        return text;
    return text.substr(0, 40) + "...(" + std::to_string(text.size()) + " bytes)";
}

// A missing or dead error handle still gives OCI_ERROR; the message is then only logged.
sword Fail(OCIError *errhp, const std::string &text)
{
    if (auto *error = Live<Error>(errhp, OCI_HTYPE_ERROR))
        error->Last.Set(text);
    Log("  -> OCI_ERROR " + text);
    return OCI_ERROR;
}

// Classifies by the first word of the normalized text, so "WITH t AS (...) SELECT ..." counts as a
// query and an unknown word such as "SAVEPOINT" or "COMMIT" gives 0, which every later check
// treats as non-query.
ub2 StatementTypeOf(const std::string &sql)
{
    const std::string text = Normalize(sql);
    const std::string word = text.substr(0, text.find_first_of(" (/"));
    static const std::map<std::string, ub2> types{
        {"SELECT", OCI_STMT_SELECT}, {"WITH", OCI_STMT_SELECT},   {"UPDATE", OCI_STMT_UPDATE},
        {"DELETE", OCI_STMT_DELETE}, {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
        {"DROP", OCI_STMT_DROP},     {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
        {"DECLARE", OCI_STMT_DECLARE}, {"CALL", OCI_STMT_CALL},   {"MERGE", OCI_STMT_MERGE}};
    const auto found = types.find(word);
    return found == types.end() ? 0 : found->second;
}

// The types that count as actual LONG or LOB binds when checking bind order.
bool IsLongOrLob(ub2 dty)
{
    return dty == SQLT_LNG || dty == SQLT_LBI || dty == SQLT_CLOB || dty == SQLT_BLOB;
}

// A bind Oracle takes as a LONG: LONG and LONG RAW binds, and character or
// raw buffers declared over 4,000 bytes.
bool IsLongBind(const Bind &bind)
{
    // Checks the declared buffer size (value_sz), not the length of the data actually bound.
    return IsLongOrLob(bind.Dty)
           || ((bind.Dty == SQLT_CHR || bind.Dty == SQLT_AFC || bind.Dty == SQLT_BIN) && bind.Size > KMaxSqlString);
}

// The bytes a bind carries at execution, in the given iteration of an
// array execution (elements value_sz bytes apart, one indicator and one
// length each); nullopt for NULL.
Value BoundBytes(const Bind &bind, ub4 iteration = 0)
{
    // An indicator of -1 in this iteration means NULL; without an indicator array the value is
    // never NULL.
    if (bind.Indicator && bind.Indicator[iteration] == -1)
        return Value();
    // Elements are Size bytes apart, e.g. iteration 2 of an 8-byte SQLT_INT bind reads bytes 16 to
    // 23.
    const char *value = static_cast<const char *>(bind.Value) + static_cast<size_t>(bind.Size) * iteration;
    switch (bind.Dty) {
    case SQLT_INT:
        // Integers are read as 8 bytes when the buffer is declared 8 bytes long, and as int for
        // any other size.
        return bind.Size == 8 ? std::to_string(*reinterpret_cast<const long long *>(value))
                              : std::to_string(*reinterpret_cast<const int *>(value));
    case SQLT_FLT: {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", *reinterpret_cast<const double *>(value));
        return std::string(text);
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        // A LOB bind's buffer holds locator pointers; a pointer that is not a live LOB descriptor
        // is taken as NULL.
        const Lob *lob = Live<Lob>(*reinterpret_cast<void *const *>(value), OCI_DTYPE_LOB);
        return lob ? Value(lob->Data) : Value();
    }
    default: {
        // With a length array, each iteration's actual length is used; without one, the full
        // buffer size is, trailing padding included.
        const size_t length = bind.Length ? bind.Length[iteration] : static_cast<size_t>(bind.Size);
        return std::string(value, length);
    }
    }
}

// The types whose bytes are carried as hex text in the tables and the log.
bool IsBinary(ub2 dty)
{
    return dty == SQLT_BIN || dty == SQLT_LBI || dty == SQLT_BLOB;
}

// The log form of a bound value: numbers as-is, binary as 0x-prefixed hex, text in quotes, all
// shortened the same way.
std::string BindText(const Bind &bind, ub4 iteration = 0)
{
    const Value bytes = BoundBytes(bind, iteration);
    if (!bytes)
        return "NULL";
    if (bind.Dty == SQLT_INT || bind.Dty == SQLT_FLT)
        return *bytes;
    if (IsBinary(bind.Dty))
        return "0x" + Shorten(Hex(*bytes));
    return "'" + Shorten(*bytes) + "'";
}

// The binds of a statement as the server gets them for its tables.
class StatementBinds : public BindSource
{
public:
    StatementBinds(const Stmt &stmt, const Charset &charset, ub4 iteration = 0)
        : FStmt(stmt), FCharset(charset), FIteration(iteration)
    {
    }

    // Names are compared in the upper-cased form with the colon, as OCIBindByName stored them; an
    // unknown name returns false and leaves value untouched.
    bool Lookup(const std::string &name, Evaluated &value) const override
    {
        for (const auto &bind : FStmt.Binds) {
            if (bind->Name != name)
                continue;
            value = Evaluated{BoundBytes(*bind, FIteration), bind->Form == SQLCS_NCHAR, IsLongBind(*bind)};
            // Binary values become hex to match how the tables hold them; other non-numeric,
            // non-national text passes through the database character set, so characters it lacks
            // change as they would on a real server.
            if (value.Text && IsBinary(bind->Dty))
                value.Text = Hex(*value.Text);
            else if (value.Text && !value.National && bind->Dty != SQLT_INT && bind->Dty != SQLT_FLT)
                value.Text = FCharset.Convert(*value.Text); // through the database character set
            // For a CLOB the national flag comes from the LOB's own form, not the bind's charset
            // form attribute.
            if (bind->Dty == SQLT_CLOB) {
                const Lob *lob = Live<Lob>(static_cast<void **>(bind->Value)[FIteration], OCI_DTYPE_LOB);
                value.National = lob && lob->Form == SQLCS_NCHAR;
            }
            return true;
        }
        return false;
    }

private:
    const Stmt &FStmt;
    const Charset &FCharset;
    ub4 FIteration;
};

// The binds in the order their placeholders first appear in the statement.
std::vector<const Bind *> BindsInStatementOrder(const Stmt &stmt)
{
    // Placeholders are searched in the normalized text, the same form the bind names were stored
    // in.
    const std::string text = Normalize(stmt.Sql);
    std::vector<std::pair<size_t, const Bind *>> ordered;
    for (const auto &bind : stmt.Binds) {
        // A bind whose name never appears as a whole word ends at npos and sorts after all the
        // others.
        size_t at = 0;
        // The placeholder as a whole name: ":P_A" is not the start of ":P_AB".
        while ((at = text.find(bind->Name, at)) != std::string::npos) {
            const size_t end = at + bind->Name.size();
            if (end >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                break;
            at = end;
        }
        // Example: in ":P_AB, :P_A" the search for ":P_A" first hits ":P_AB", sees 'B' after it,
        // moves past and stops at the second occurrence.
        ordered.emplace_back(at, bind.get());
    }
    // Sorting on position puts the binds in text order, independent of the order they were bound
    // in.
    std::sort(ordered.begin(), ordered.end());
    std::vector<const Bind *> binds;
    for (const auto &[at, bind] : ordered)
        binds.push_back(bind);
    return binds;
}

// Oracle's rule for binds of more than 4,000 bytes: they must come before
// every LONG and LOB bind of the statement (ORA-24816).
std::string CheckBindOrder(const Stmt &stmt)
{
    // Once an actual LONG or LOB bind has appeared, any later oversized character or raw bind
    // fails the check; e.g. CLOB at :A then a 5,000-byte VARCHAR at :B fails, while the reverse
    // order passes.
    bool longSeen = false;
    for (const Bind *bind : BindsInStatementOrder(stmt)) {
        if (IsLongOrLob(bind->Dty))
            longSeen = true;
        else if (IsLongBind(*bind) && longSeen)
            return "ORA-24816: Expanded non LONG bind data supplied after actual LONG or LOB column";
    }
    return {};
}

// Copies one value into a define's buffer; national columns defined
// without the national form come through the database character set.
sword FillDefine(const Define &define, const Column &column, const Value &stored, const Charset &charset)
{
    // A NULL sets the indicator to -1 and leaves the buffer and length as they were.
    if (!stored) {
        if (define.Indicator)
            *define.Indicator = -1;
        return OCI_SUCCESS;
    }
    const bool national = column.Type == "NVARCHAR2" || column.Type == "NCHAR" || column.Type == "NCLOB";
    // National columns are converted only when the define did not ask for SQLCS_NCHAR; a default
    // Column (empty type) is never national.
    const std::string value = national && define.Form != SQLCS_NCHAR ? charset.Convert(*stored) : *stored;
    if (define.Indicator)
        *define.Indicator = 0;
    switch (define.Dty) {
    case SQLT_INT:
        if (define.Size == 8)
            *static_cast<long long *>(define.Value) = std::atoll(value.c_str());
        else
            *static_cast<int *>(define.Value) = std::atoi(value.c_str());
        return OCI_SUCCESS;
    case SQLT_FLT: *static_cast<double *>(define.Value) = std::atof(value.c_str()); return OCI_SUCCESS;
    case SQLT_CLOB:
    case SQLT_BLOB:
    case SQLT_BFILEE: {
        // LOB and BFILE defines hold a locator pointer in their buffer, and the row's value is
        // loaded into that locator instead of being copied into the buffer.
        Lob *lob = Live<Lob>(*static_cast<void **>(define.Value), define.Dty == SQLT_BFILEE ? OCI_DTYPE_FILE
                                                                                            : OCI_DTYPE_LOB);
        if (!lob)
            return Invalid("OCIStmtFetch2 (LOB define)", *static_cast<void **>(define.Value), OCI_DTYPE_LOB);
        lob->Character = define.Dty == SQLT_CLOB;
        lob->Form = define.Dty == SQLT_CLOB ? (column.Type == "NCLOB" ? SQLCS_NCHAR : SQLCS_IMPLICIT) : 0;
        // CLOB data stays as stored text, while BLOB and BFILE values are decoded from hex into
        // bytes.
        lob->Data = define.Dty == SQLT_CLOB ? *stored : FromHex(*stored);
        return OCI_SUCCESS;
    }
    default: {
        const std::string bytes = define.Dty == SQLT_BIN || define.Dty == SQLT_LBI ? FromHex(value) : value;
        // No terminating zero is added; example: a 10-byte value into a 4-byte buffer copies 4
        // bytes, sets the length to 4, sets the indicator to 10 and returns OCI_SUCCESS_WITH_INFO.
        const size_t copied = std::min(bytes.size(), static_cast<size_t>(define.Size));
        std::memcpy(define.Value, bytes.data(), copied);
        if (define.Length)
            *define.Length = static_cast<ub2>(copied);
        // The indicator carries the full length, capped at 32767 because it is an sb2.
        if (copied < bytes.size()) {
            if (define.Indicator)
                *define.Indicator = static_cast<sb2>(std::min<size_t>(bytes.size(), 32767));
            return OCI_SUCCESS_WITH_INFO;
        }
        return OCI_SUCCESS;
    }
    }
}

// What the describe of a script column says.
struct Description
{
    ub2 Type = SQLT_CHR;
    ub2 Size = 0;
    sb2 Precision = 0;
    sb1 Scale = 0;
    ub1 Form = SQLCS_IMPLICIT;
    ub2 CharSize = 0;
};

// Maps a script column type to what OCI reports about it; a type not listed here describes as
// SQLT_CHR with size 0.
Description Describe(const Column &column)
{
    Description d;
    const std::string &type = column.Type;
    if (type == "VARCHAR2" || type == "NVARCHAR2" || type == "CHAR" || type == "NCHAR") {
        d.Type = type == "CHAR" || type == "NCHAR" ? SQLT_AFC : SQLT_CHR;
        d.Form = type[0] == 'N' ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        d.CharSize = static_cast<ub2>(column.Size);
        // National types report two bytes per character: NVARCHAR2 of size 10 gives data size 20
        // and character size 10.
        d.Size = static_cast<ub2>(type[0] == 'N' ? column.Size * 2 : column.Size);
    } else if (type == "NUMBER") {
        d.Type = SQLT_NUM;
        d.Size = 22;
        // For NUMBER the column's Size is the precision and its Scale the scale.
        d.Precision = static_cast<sb2>(column.Size);
        d.Scale = static_cast<sb1>(column.Scale);
    } else if (type == "DATE") {
        d.Type = SQLT_DAT;
        d.Size = 7;
    } else if (type == "TIMESTAMP") {
        d.Type = SQLT_TIMESTAMP;
        d.Size = 11;
    } else if (type == "TIMESTAMP_TZ") {
        d.Type = SQLT_TIMESTAMP_TZ;
        d.Size = 13;
    } else if (type == "CLOB" || type == "NCLOB") {
        d.Type = SQLT_CLOB;
        d.Form = type == "NCLOB" ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        d.Size = 4000;
    } else if (type == "BLOB") {
        d.Type = SQLT_BLOB;
        d.Size = 4000;
    } else if (type == "RAW") {
        d.Type = SQLT_BIN;
        d.Size = static_cast<ub2>(column.Size);
    } else if (type == "LONG") {
        d.Type = SQLT_LNG;
    } else if (type == "BINARY_DOUBLE") {
        d.Type = SQLT_IBDOUBLE;
        d.Size = 8;
    } else if (type == "ROWID") {
        d.Type = SQLT_RDD;
        d.Size = 10;
    } else if (type == "BFILE") {
        d.Type = SQLT_BFILEE;
        d.Size = 530;
    } else if (type == "XMLTYPE") {
        d.Type = SQLT_NTY;
        d.Size = 2000;
    } else if (type == "JSON") {
        d.Type = SQLT_JSON;
        d.Size = 8200;
    } else if (type == "BOOLEAN") {
        d.Type = SQLT_BOL;
        d.Size = 1;
    } else if (type == "VECTOR") {
        d.Type = SQLT_VEC;
        d.Size = 8200;
    }
    return d;
}

// Writes the attribute value as type T; the caller's buffer must be of that type, e.g. a ub2 for
// OCI_ATTR_STMT_TYPE.
template <typename T>
void Put(void *target, T value)
{
    *static_cast<T *>(target) = value;
}

// Exact match on the name as the script and the statement plan give it; null when the environment
// has no store or no such table.
Table *FindTable(Env &env, const std::string &name)
{
    if (!env.Tables)
        return nullptr;
    for (Table &table : env.Tables->Tables)
        if (table.Name == name)
            return &table;
    return nullptr;
}

// Reported when the process unloads the library: every handle and
// descriptor not freed by then leaked.
__attribute__((destructor)) void ReportLeaks()
{
    // Runs when the library unloads; it counts every live object, environments included, because
    // by then no owner is left to group them by.
    const size_t live = LiveCount();
    if (live > 0)
        Violation("unload: " + std::to_string(live) + " handles or descriptors were never freed");
}

} // namespace

FAKEOCI_EXPORT sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4 mode, void *, void *(*)(void *, size_t),
                                     void *(*)(void *, void *, size_t), void (*)(void *, void *), size_t, void **,
                                     ub2 charset, ub2 ncharset)
{
    // The environment is allocated before any check, so it is live and must be freed even when
    // this call returns OCI_ERROR.
    auto *env = new Env;
    // The script file comes from the FAKEOCI_SCRIPT environment variable, and the same name
    // selects the shared store.
    const char *scriptFile = std::getenv("FAKEOCI_SCRIPT");
    env->Answers = LoadScript(scriptFile);
    // An unknown database character set is only reported on stderr; the environment is still made.
    if (!CharsetByName(env->Answers.Charset, env->Database))
        std::fprintf(stderr, "fakeoci: unknown database character set %s\n", env->Answers.Charset.c_str());
    env->Tables = StoreFor(scriptFile, env->Answers);
    *envhpp = reinterpret_cast<OCIEnv *>(env);
    Log("OCIEnvNlsCreate mode=" + std::to_string(mode) + " charset=" + std::to_string(charset)
        + " ncharset=" + std::to_string(ncharset));
    // Only AL32UTF8 is accepted for the client and national character sets; anything else is a
    // violation, though the call still goes on.
    if (charset != AL32UTF8_ID || ncharset != AL32UTF8_ID)
        Violation("OCIEnvNlsCreate: the fake's client character sets are AL32UTF8 (873)");
    // A scripted environment error wins over a scripted warning; both are read back with
    // OCIErrorGet on the environment handle.
    if (!env->Answers.EnvError.empty()) {
        env->Diagnostic.Set(env->Answers.EnvError);
        Log("  -> OCI_ERROR " + env->Answers.EnvError);
        return OCI_ERROR;
    }
    if (!env->Answers.EnvInfo.empty()) {
        env->Diagnostic.Set(env->Answers.EnvInfo);
        Log("  -> OCI_SUCCESS_WITH_INFO " + env->Answers.EnvInfo);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

// Makes the four handle types that need no statement; statements, binds and defines come from
// their own calls, and any other type answers OCI_INVALID_HANDLE without a violation.
FAKEOCI_EXPORT sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t, void **)
{
    Env *env = Live<Env>(parenth, OCI_HTYPE_ENV);
    if (!env)
        return Invalid("OCIHandleAlloc", parenth, OCI_HTYPE_ENV);
    Object *handle = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR: handle = new Error; break;
    case OCI_HTYPE_SERVER: {
        auto *server = new Server;
        server->Environment = env;
        handle = server;
        break;
    }
    case OCI_HTYPE_SVCCTX: {
        auto *context = new SvcCtx;
        context->Environment = env;
        handle = context;
        break;
    }
    case OCI_HTYPE_SESSION: handle = new Session; break;
    default: Log("OCIHandleAlloc type=" + std::to_string(type) + " -> OCI_INVALID_HANDLE"); return OCI_INVALID_HANDLE;
    }
    // Every handle records its environment, so freeing the environment can count what is still
    // alive under it.
    handle->Owner = env;
    *hndlpp = handle;
    Log("OCIHandleAlloc type=" + std::to_string(type));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIHandleFree(void *hndlp, ub4 type)
{
    // These handle types are refused because they are freed through OCIStmtRelease, which also
    // frees the binds and defines a statement owns.
    if (type == OCI_HTYPE_STMT || type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE) {
        Violation("OCIHandleFree type=" + std::to_string(type)
                  + ": statements go back with OCIStmtRelease, binds and defines with their statement");
        return OCI_INVALID_HANDLE;
    }
    auto *handle = Live<Object>(hndlp, type);
    if (!handle)
        return Invalid("OCIHandleFree", hndlp, type);
    // Counted before the delete; children are not freed along with the environment, so they stay
    // live and unload reports them again.
    const size_t children = type == OCI_HTYPE_ENV ? LiveCount(handle) : 0;
    if (type == OCI_HTYPE_SERVER && static_cast<Server *>(handle)->Attached)
        Violation("OCIHandleFree: the server handle is freed while attached (OCIServerDetach first)");
    if (type == OCI_HTYPE_SESSION && static_cast<Session *>(handle)->Begun)
        Violation("OCIHandleFree: the session handle is freed while its session is open (OCISessionEnd first)");
    // A server still attached or a session still open is freed anyway, after its violation has
    // been logged.
    delete handle;
    std::string line = "OCIHandleFree type=" + std::to_string(type);
    if (type == OCI_HTYPE_ENV) {
        line += " live=" + std::to_string(children);
        Log(line);
        if (children > 0)
            Violation("OCIHandleFree: the environment is freed while " + std::to_string(children)
                      + " of its handles or descriptors live");
        return OCI_SUCCESS;
    }
    Log(line);
    return OCI_SUCCESS;
}

// Only LOB and BFILE locators; column descriptors come from OCIParamGet, and any other type
// answers OCI_INVALID_HANDLE without a log line.
FAKEOCI_EXPORT sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, size_t, void **)
{
    Env *env = Live<Env>(parenth, OCI_HTYPE_ENV);
    if (!env)
        return Invalid("OCIDescriptorAlloc", parenth, OCI_HTYPE_ENV);
    if (type != OCI_DTYPE_LOB && type != OCI_DTYPE_FILE)
        return OCI_INVALID_HANDLE;
    auto *lob = new Lob(type);
    lob->Owner = env;
    *descpp = lob;
    Log("OCIDescriptorAlloc type=" + std::to_string(type));
    return OCI_SUCCESS;
}

// Frees LOB and BFILE locators and the descriptors OCIParamGet made; the type must match the one
// the descriptor was made with.
FAKEOCI_EXPORT sword OCIDescriptorFree(void *descp, ub4 type)
{
    auto *descriptor = Live<Object>(descp, type);
    if (!descriptor)
        return Invalid("OCIDescriptorFree", descp, type);
    // The descriptor is still freed; the Lob destructor then gives back the temporary LOB count.
    if (type == OCI_DTYPE_LOB && static_cast<Lob *>(descriptor)->Temporary)
        Violation("OCIDescriptorFree: the locator of a temporary LOB is freed before OCILobFreeTemporary");
    delete descriptor;
    // Freeing a column descriptor is not logged, matching OCIParamGet, which logs the describe
    // itself.
    if (type != OCI_DTYPE_PARAM)
        Log("OCIDescriptorFree type=" + std::to_string(type));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                                OCIError *errhp)
{
    // The live check also confirms the type, so the static_casts below always match the real
    // object.
    if (!Live<Object>(trgthndlp, trghndltyp))
        return Invalid("OCIAttrSet", trgthndlp, trghndltyp);
    std::string detail;
    // The service context only stores the server and session pointers; OCISessionBegin and
    // OCIStmtPrepare2 read them later, so these must be set first.
    if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SERVER) {
        Server *server = Live<Server>(attributep, OCI_HTYPE_SERVER);
        if (!server)
            return Invalid("OCIAttrSet(OCI_ATTR_SERVER)", attributep, OCI_HTYPE_SERVER);
        static_cast<SvcCtx *>(trgthndlp)->AttachedServer = server;
    } else if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SESSION) {
        Session *session = Live<Session>(attributep, OCI_HTYPE_SESSION);
        if (!session)
            return Invalid("OCIAttrSet(OCI_ATTR_SESSION)", attributep, OCI_HTYPE_SESSION);
        static_cast<SvcCtx *>(trgthndlp)->UserSession = session;
    } else if (trghndltyp == OCI_HTYPE_SESSION && attrtype == OCI_ATTR_USERNAME) {
        // The user name is taken as exactly size bytes, not up to a terminator; the catalog views
        // later use it upper-cased.
        static_cast<Session *>(trgthndlp)->User.assign(static_cast<const char *>(attributep), size);
        detail = " value=" + static_cast<Session *>(trgthndlp)->User;
    } else if (trghndltyp == OCI_HTYPE_SESSION && attrtype == OCI_ATTR_PASSWORD) {
        // Only the password's length reaches the log.
        detail = " value=(" + std::to_string(size) + " bytes, not recorded)";
    } else if (trghndltyp == OCI_HTYPE_STMT && attrtype == OCI_ATTR_PREFETCH_ROWS) {
        detail = " value=" + std::to_string(*static_cast<ub4 *>(attributep));
    } else if ((trghndltyp == OCI_HTYPE_BIND || trghndltyp == OCI_HTYPE_DEFINE) && attrtype == OCI_ATTR_CHARSET_FORM) {
        // Only the implicit and national forms are accepted; a rebind through OCIBindByName resets
        // the form, so it must be set after each bind.
        const ub1 form = *static_cast<ub1 *>(attributep);
        if (form != SQLCS_IMPLICIT && form != SQLCS_NCHAR)
            return Fail(errhp, "ORA-12715: invalid character set specified");
        if (trghndltyp == OCI_HTYPE_BIND)
            static_cast<Bind *>(trgthndlp)->Form = form;
        else
            static_cast<Define *>(trgthndlp)->Form = form;
        detail = " value=" + std::to_string(form);
    } else if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_STMTCACHESIZE) {
        // The statement cache size, like prefetch rows above, is logged but changes nothing.
        detail = " value=" + std::to_string(*static_cast<ub4 *>(attributep));
    } else {
        Log("OCIAttrSet htype=" + std::to_string(trghndltyp) + " attr=" + std::to_string(attrtype)
            + " -> not an attribute of this handle type");
        return Fail(errhp, "ORA-24315: illegal attribute type");
    }
    Log("OCIAttrSet htype=" + std::to_string(trghndltyp) + " attr=" + std::to_string(attrtype) + detail);
    return OCI_SUCCESS;
}

// Answers only the listed attributes of statements, error handles and column descriptors; every
// other pair fails with ORA-24315.
FAKEOCI_EXPORT sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                                OCIError *errhp)
{
    if (!Live<Object>(trgthndlp, trghndltyp))
        return Invalid("OCIAttrGet", trgthndlp, trghndltyp);
    if (trghndltyp == OCI_HTYPE_STMT) {
        const auto *stmt = static_cast<const Stmt *>(trgthndlp);
        switch (attrtype) {
        case OCI_ATTR_STMT_TYPE: Put<ub2>(attributep, stmt->StatementType); return OCI_SUCCESS;
        case OCI_ATTR_ROW_COUNT: Put<ub4>(attributep, stmt->RowCount); return OCI_SUCCESS;
        case OCI_ATTR_NUM_DML_ERRORS: Put<ub4>(attributep, stmt->BatchErrorCount); return OCI_SUCCESS;
        // The array exists only after a non-query executed with OCI_RETURN_ROW_COUNT_ARRAY; the
        // pointer is into the statement's own vector, which the next execution clears, and sizep
        // gets the element count.
        case OCI_ATTR_DML_ROW_COUNT_ARRAY:
            if (!stmt->RowCountsKept)
                return Fail(errhp, "ORA-24349: Array DML row counts not available");
            Put<const oraub8 *>(attributep, stmt->RowCounts.data());
            if (sizep)
                *sizep = static_cast<ub4>(stmt->RowCounts.size());
            return OCI_SUCCESS;
        case OCI_ATTR_PARAM_COUNT:
            // Before an execution a table or dictionary query has no answer yet and reports 0
            // columns.
            Put<ub4>(attributep, stmt->Reply ? static_cast<ub4>(stmt->Reply->Columns.size()) : 0);
            return OCI_SUCCESS;
        default: break;
        }
    } else if (trghndltyp == OCI_HTYPE_ERROR && attrtype == OCI_ATTR_DML_ROW_OFFSET) {
        Put<ub4>(attributep, static_cast<const Error *>(trgthndlp)->RowOffset);
        return OCI_SUCCESS;
    } else if (trghndltyp == OCI_DTYPE_PARAM) {
        // The column is described fresh on each call from the column the descriptor points at.
        const Column &column = *static_cast<const Param *>(trgthndlp)->Described;
        const Description d = Describe(column);
        switch (attrtype) {
        case OCI_ATTR_DATA_TYPE: Put<ub2>(attributep, d.Type); return OCI_SUCCESS;
        case OCI_ATTR_DATA_SIZE: Put<ub2>(attributep, d.Size); return OCI_SUCCESS;
        case OCI_ATTR_PRECISION: Put<sb2>(attributep, d.Precision); return OCI_SUCCESS;
        case OCI_ATTR_SCALE: Put<sb1>(attributep, d.Scale); return OCI_SUCCESS;
        case OCI_ATTR_CHARSET_FORM: Put<ub1>(attributep, d.Form); return OCI_SUCCESS;
        case OCI_ATTR_CHAR_SIZE: Put<ub2>(attributep, d.CharSize); return OCI_SUCCESS;
        case OCI_ATTR_NAME:
            // The name pointer is into the column's own string, not copied; sizep gets its byte
            // length, with no terminator counted.
            Put<const OraText *>(attributep, reinterpret_cast<const OraText *>(column.Name.c_str()));
            if (sizep)
                *sizep = static_cast<ub4>(column.Name.size());
            return OCI_SUCCESS;
        default: break;
        }
    }
    return Fail(errhp, "ORA-24315: illegal attribute type " + std::to_string(attrtype));
}

// A scripted attach error fails the call and leaves the server detached, so a later
// OCISessionBegin fails with ORA-03114.
FAKEOCI_EXPORT sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode)
{
    Server *server = Live<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!server)
        return Invalid("OCIServerAttach", srvhp, OCI_HTYPE_SERVER);
    const std::string link(reinterpret_cast<const char *>(dblink), dblink_len);
    Log("OCIServerAttach dblink=" + link + " mode=" + std::to_string(mode));
    const Script &script = server->Environment->Answers;
    if (!script.AttachError.empty())
        return Fail(errhp, script.AttachError);
    server->Attached = true;
    return OCI_SUCCESS;
}

// Detaching always succeeds and only clears the flag; open sessions on the server are not checked
// here.
FAKEOCI_EXPORT sword OCIServerDetach(OCIServer *srvhp, OCIError *, ub4)
{
    Server *server = Live<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!server)
        return Invalid("OCIServerDetach", srvhp, OCI_HTYPE_SERVER);
    Log("OCIServerDetach");
    server->Attached = false;
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto *session = Live<Session>(usrhp, OCI_HTYPE_SESSION);
    // When both handles are bad, the service context is the one reported.
    if (!context || !session)
        return Invalid("OCISessionBegin", context ? static_cast<void *>(usrhp) : svchp,
                       context ? OCI_HTYPE_SESSION : OCI_HTYPE_SVCCTX);
    Log("OCISessionBegin user=" + session->User + " credentials=" + std::to_string(credt)
        + " mode=" + std::to_string(mode));
    // Needs the server set on the context with OCI_ATTR_SERVER and attached; the session is read
    // from the argument, so the context must also get OCI_ATTR_SESSION for statements to see it.
    if (!context->AttachedServer || !context->AttachedServer->Attached)
        return Fail(errhp, "ORA-03114: not connected to ORACLE");
    const Script &script = context->Environment->Answers;
    if (!script.LogonError.empty())
        return Fail(errhp, script.LogonError);
    session->Begun = true;
    return OCI_SUCCESS;
}

// The session ends even when statements or temporary LOBs are left over; those only add
// violations.
FAKEOCI_EXPORT sword OCISessionEnd(OCISvcCtx *svchp, OCIError *, OCISession *usrhp, ub4)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto *session = Live<Session>(usrhp, OCI_HTYPE_SESSION);
    if (!context || !session)
        return Invalid("OCISessionEnd", context ? static_cast<void *>(usrhp) : svchp,
                       context ? OCI_HTYPE_SESSION : OCI_HTYPE_SVCCTX);
    Log("OCISessionEnd");
    // Counters belong to the service context, so they cover everything prepared or created on it.
    if (context->OpenStatements > 0)
        Violation("OCISessionEnd: " + std::to_string(context->OpenStatements)
                  + " statements of the session were not released (OCIStmtRelease before logoff)");
    if (context->TemporaryLobs > 0)
        Violation("OCISessionEnd: " + std::to_string(context->TemporaryLobs)
                  + " temporary LOBs were not freed (OCILobFreeTemporary)");
    session->Begun = false;
    return OCI_SUCCESS;
}

// Copies the scripted version text, cut to fit the buffer and always zero-terminated.
FAKEOCI_EXPORT sword OCIServerVersion(void *hndlp, OCIError *, OraText *bufp, ub4 bufsz, ub1 hndltype)
{
    auto *context = Live<SvcCtx>(hndlp, hndltype);
    // The handle must be a live service context; a live server handle is reported as invalid too.
    if (!context || hndltype != OCI_HTYPE_SVCCTX)
        return Invalid("OCIServerVersion", hndlp, hndltype);
    const std::string &version = context->Environment->Answers.Version;
    const size_t length = std::min<size_t>(version.size(), bufsz - 1);
    std::memcpy(bufp, version.data(), length);
    bufp[length] = 0;
    Log("OCIServerVersion htype=" + std::to_string(hndltype));
    return OCI_SUCCESS;
}

// The client's own version, as --version shows it.
FAKEOCI_EXPORT void OCIClientVersion(sword *major_version, sword *minor_version, sword *update_num, sword *patch_num,
                                     sword *port_update_num)
{
    *major_version = 23;
    *minor_version = 4;
    *update_num = 0;
    *patch_num = 24;
    *port_update_num = 5;
}

// Settles how the statement will be answered, in this order: a scripted answer for its text, else
// a plan on a script table that exists, else for a query a data dictionary plan.
FAKEOCI_EXPORT sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext,
                                     ub4 stmt_len, const OraText *, ub4, ub4 language, ub4 mode)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!context)
        return Invalid("OCIStmtPrepare2", svchp, OCI_HTYPE_SVCCTX);
    const std::string sql(reinterpret_cast<const char *>(stmttext), stmt_len);
    Log("OCIStmtPrepare2 sql=" + OneLine(sql) + " language=" + std::to_string(language)
        + " mode=" + std::to_string(mode));
    // A context without a begun session refuses to prepare, and no statement is made.
    if (!context->UserSession || !context->UserSession->Begun)
        return Fail(errhp, "ORA-03114: not connected to ORACLE");
    auto *stmt = new Stmt;
    stmt->Owner = context->Environment;
    stmt->Context = context;
    stmt->Sql = sql;
    stmt->StatementType = StatementTypeOf(stmt->Sql);
    stmt->Reply = context->Environment->Answers.Find(stmt->Sql);
    // A plan naming a table the script does not have is dropped, so such a statement falls back to
    // the catalog for a query or to the generic non-query answer.
    if (!stmt->Reply) {
        stmt->Plan = PlanStatement(stmt->Sql);
        if (!FindTable(*context->Environment, stmt->Plan.Table))
            stmt->Plan = TablePlan();
        if (stmt->Plan.Type == TablePlan::Kind::None && stmt->StatementType == OCI_STMT_SELECT)
            stmt->Catalog = PlanCatalogQuery(stmt->Sql);
    }
    // Counted even when no answer or plan was found, so every statement made here must be
    // released.
    ++context->OpenStatements;
    *stmthp = reinterpret_cast<OCIStmt *>(stmt);
    return OCI_SUCCESS;
}

// Frees the statement, its binds and its defines; the count of open statements drops only while
// its session is still open.
FAKEOCI_EXPORT sword OCIStmtRelease(OCIStmt *stmthp, OCIError *, const OraText *, ub4, ub4)
{
    auto *stmt = Live<Stmt>(stmthp, OCI_HTYPE_STMT);
    if (!stmt)
        return Invalid("OCIStmtRelease", stmthp, OCI_HTYPE_STMT);
    // The live check runs before the context is read, so a freed context is reported rather than
    // dereferenced.
    if (!Live<SvcCtx>(stmt->Context, OCI_HTYPE_SVCCTX) || !stmt->Context->UserSession
        || !stmt->Context->UserSession->Begun)
        Violation("OCIStmtRelease: the statement's session has ended (release statements before logoff)");
    else
        --stmt->Context->OpenStatements;
    delete stmt;
    Log("OCIStmtRelease");
    return OCI_SUCCESS;
}

// Adds or replaces the bind for a placeholder; only the pointers are kept, so the buffers are read
// at execution time.
FAKEOCI_EXPORT sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder,
                                   sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *,
                                   ub4, ub4 *, ub4)
{
    auto *stmt = Live<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!stmt)
        return Invalid("OCIBindByName", stmtp, OCI_HTYPE_STMT);
    // The normalized name (upper-cased, with its colon) is what execution and bind ordering
    // compare against.
    const std::string name = Normalize(std::string(reinterpret_cast<const char *>(placeholder), placeh_len));
    Log("OCIBindByName " + std::string(reinterpret_cast<const char *>(placeholder), placeh_len)
        + " dty=" + std::to_string(dty) + " size=" + std::to_string(value_sz));
    // A plain substring search in the normalized SQL; a name that does not occur fails with
    // ORA-01036 and no bind is made.
    if (Normalize(stmt->Sql).find(name) == std::string::npos)
        return Fail(errhp, "ORA-01036: illegal variable name/number");
    // An oversized character or raw bind is only reported; the bind is still made.
    if ((dty == SQLT_CHR || dty == SQLT_AFC || dty == SQLT_BIN) && value_sz > KMaxBindSize)
        Violation("OCIBindByName " + name + ": character and raw binds take at most 32,767 bytes");
    Bind *bind = nullptr;
    // Binding the same placeholder again reuses its handle, so each name has one bind and the
    // caller's earlier handle stays valid.
    for (const auto &existing : stmt->Binds)
        if (existing->Name == name)
            bind = existing.get();
    if (!bind) {
        bind = stmt->Binds.emplace_back(std::make_unique<Bind>()).get();
        bind->Owner = stmt->Owner;
    }
    // A new bind of the placeholder starts from the defaults: the form
    // must be set again after it.
    bind->Name = name;
    bind->Spelling.assign(reinterpret_cast<const char *>(placeholder), placeh_len);
    bind->Value = valuep;
    bind->Size = value_sz;
    bind->Dty = dty;
    bind->Indicator = static_cast<sb2 *>(indp);
    bind->Length = alenp;
    bind->Form = SQLCS_IMPLICIT;
    *bindpp = reinterpret_cast<OCIBind *>(bind);
    return OCI_SUCCESS;
}

namespace {
// Breaks asked for per server context, waiting for a statement that runs
// until one comes ("wait-for-break").
std::mutex GBreakMutex;
// Wakes every statement waiting for a break; each checks whether its own server was named.
std::condition_variable GBreakArrived;
// Servers for which a break has arrived and not yet been consumed; a break that comes before any
// statement waits is kept for the next one.
std::set<const void *> GBreaks;

// Blocks until OCIBreak names the server. A test that never breaks would
// hang; after two minutes the statement ends as if broken, so the run fails
// rather than stalls.
void WaitForBreak(const void *server)
{
    std::unique_lock lock(GBreakMutex);
    // The predicate guards against spurious wakeups, and the wait ends on a break for this server
    // or after two minutes, whichever is first.
    GBreakArrived.wait_for(lock, std::chrono::minutes(2), [server] { return GBreaks.count(server) > 0; });
    // Consumes the break, so the next statement on the server waits again; after a timeout there
    // is nothing to erase.
    GBreaks.erase(server);
}
} // namespace

// Accepts a service context or a server handle; a context is turned into its attached server so
// both name the same waiting statements.
FAKEOCI_EXPORT sword OCIBreak(void *hndlp, OCIError *)
{
    const void *server = nullptr;
    if (auto *context = Live<SvcCtx>(hndlp, OCI_HTYPE_SVCCTX))
        server = context->AttachedServer;
    else if (Live<Server>(hndlp, OCI_HTYPE_SERVER))
        server = hndlp;
    else
        return Invalid("OCIBreak", hndlp, OCI_HTYPE_SVCCTX);
    Log("OCIBreak");
    {
        std::lock_guard lock(GBreakMutex);
        GBreaks.insert(server);
    }
    GBreakArrived.notify_all();
    return OCI_SUCCESS;
}

// "SAVEPOINT name", "ROLLBACK TO [SAVEPOINT] name": the savepoint's name, or
// empty when the statement is neither.
std::string SavepointName(const std::string &text, const std::string &prefix)
{
    // Example: "ROLLBACK TO SAVEPOINT SP1" and "ROLLBACK TO SP1" both give "SP1", plain "ROLLBACK"
    // gives empty, and a name with a space in it also gives empty.
    if (text.rfind(prefix, 0) != 0)
        return {};
    std::string name = text.substr(prefix.size());
    if (prefix == "ROLLBACK TO " && name.rfind("SAVEPOINT ", 0) == 0)
        name = name.substr(10);
    return name.find(' ') == std::string::npos ? name : std::string();
}

// Checks, logs and runs one execution; savepoint statements, scripted waits and errors, table
// plans, dictionary queries and generic answers are handled in that order.
FAKEOCI_EXPORT sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4,
                                    const OCISnapshot *, OCISnapshot *, ub4 mode)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto *stmt = Live<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!context || !stmt)
        return Invalid("OCIStmtExecute", context ? static_cast<void *>(stmtp) : svchp,
                       context ? OCI_HTYPE_STMT : OCI_HTYPE_SVCCTX);
    // Counted before any check, so a failing execution still counts toward a scripted
    // ErrorAtExecution number.
    ++stmt->Executions;
    // Bind values are formatted only when the log is on; with iters > 1 each iteration's values
    // follow its own "[i]" marker.
    if (LogEnabled()) {
        std::string line = "OCIStmtExecute iters=" + std::to_string(iters) + " mode=" + std::to_string(mode);
        for (ub4 i = 0; i < std::max<ub4>(iters, 1); ++i) {
            if (iters > 1)
                line += " [" + std::to_string(i) + "]";
            for (const auto &bind : stmt->Binds)
                line += " " + bind->Spelling + "=" + BindText(*bind, i);
        }
        Log(line);
    }
    const bool isSelect = stmt->StatementType == OCI_STMT_SELECT;
    // Queries run with 0 iterations unless defines are made beforehand; other
    // statements run iters times, and at least once.
    if (isSelect && iters != 0 && stmt->Defines.empty())
        return Fail(errhp, "ORA-24333: zero iteration count");
    if (!isSelect && iters == 0)
        return Fail(errhp, "ORA-24333: zero iteration count");
    // Batch results of the previous execution are cleared before anything can fail, so OCIParamGet
    // never reads stale records.
    auto *error = Live<Error>(errhp, OCI_HTYPE_ERROR);
    if (error)
        error->Batch.clear();
    stmt->BatchErrorCount = 0;
    stmt->RowCounts.clear();
    // The row count array is kept only for non-queries that ask for it; OCIAttrGet refuses it
    // otherwise.
    stmt->RowCountsKept = !isSelect && (mode & OCI_RETURN_ROW_COUNT_ARRAY) != 0;
    const std::string order = CheckBindOrder(*stmt);
    if (!order.empty())
        return Fail(errhp, order);
    const std::string text = Normalize(stmt->Sql);
    // A savepoint records how many changes the transaction holds, e.g. 2 changes give position 2;
    // a name used again moves to the new position.
    if (const std::string name = SavepointName(text, "SAVEPOINT "); !name.empty()) {
        context->Savepoints[name] = context->Changes.size();
        return OCI_SUCCESS;
    }
    // Undoing to the saved position keeps the savepoint itself and drops any later one: with SP1
    // at 2 and SP2 at 5, rolling back to SP1 undoes changes 5 down to 2 and forgets SP2.
    if (const std::string name = SavepointName(text, "ROLLBACK TO "); !name.empty()) {
        const auto savepoint = context->Savepoints.find(name);
        if (savepoint == context->Savepoints.end())
            return Fail(errhp, "ORA-01086: savepoint '" + name + "' never established in this session or is invalid");
        std::lock_guard lock(GStoreMutex);
        Undo(context->Changes, savepoint->second);
        for (auto later = context->Savepoints.begin(); later != context->Savepoints.end();)
            later = later->second > savepoint->second ? context->Savepoints.erase(later) : std::next(later);
        return OCI_SUCCESS;
    }
    const Answer *reply = stmt->Reply;
    // The statement blocks until a break or the timeout and then fails with ORA-01013 either way.
    if (reply && reply->WaitForBreak) {
        WaitForBreak(context->AttachedServer);
        return Fail(errhp, "ORA-01013: user requested cancel of current operation");
    }
    // ErrorAtExecution 0 fails every execution; n fails only the nth, so e.g. 2 lets the first
    // execution succeed and fails the second.
    if (reply && !reply->Error.empty()
        && (reply->ErrorAtExecution == 0 || reply->ErrorAtExecution == stmt->Executions))
        return Fail(errhp, reply->Error);
    Env &env = *context->Environment;
    // Applied only after a successful execution; commit on success empties the undo log and
    // savepoints, leaving the changes in the shared rows.
    const auto committed = [&] {
        if (mode & OCI_COMMIT_ON_SUCCESS) {
            context->Changes.clear();
            context->Savepoints.clear();
        }
    };
    // A statement reaches here with a plan only when its table existed at prepare; it is looked up
    // again because the store may have been rebuilt since.
    if (Table *table = stmt->Plan.Type == TablePlan::Kind::None ? nullptr : FindTable(env, stmt->Plan.Table)) {
        if (isSelect) {
            try {
                // The query's whole result is built now into Selected, and fetches read from it.
                stmt->Selected = SelectAnswer(stmt->Plan, *table);
                stmt->Reply = &stmt->Selected;
            } catch (const OraError &e) {
                return Fail(errhp, e.what());
            }
        } else {
            // Each iteration is a statement of its own: a failed one leaves
            // nothing behind. Without OCI_BATCH_ERRORS the first failure
            // ends the execution, the iterations before it staying done;
            // with it every iteration runs and the failures are kept as
            // error records, their offsets counted from 0.
            std::lock_guard lock(GStoreMutex);
            long total = 0;
            for (ub4 i = 0; i < iters; ++i) {
                // Each iteration's start in the undo log, so a failed iteration can be undone
                // without touching earlier ones.
                const size_t mark = context->Changes.size();
                try {
                    const long touched = RunPlan(stmt->Plan, *table, StatementBinds(*stmt, env.Database, i),
                                                 env.Database, context->Changes);
                    total += touched;
                    stmt->RowCounts.push_back(static_cast<oraub8>(touched));
                } catch (const OraError &e) {
                    // The failed iteration affects no rows but still gets its 0 in the row count
                    // array.
                    Undo(context->Changes, mark);
                    stmt->RowCounts.push_back(0);
                    // Batch errors need a live error handle to hold the records; without one the
                    // first failure ends the execution as if the mode were off.
                    if (!(mode & OCI_BATCH_ERRORS) || !error) {
                        stmt->RowCount = static_cast<ub4>(total);
                        return Fail(errhp, e.what());
                    }
                    error->Batch.emplace_back(i, e.what());
                }
            }
            stmt->RowCount = static_cast<ub4>(total);
            // With batch errors the successful iterations still commit; e.g. iters = 3 with
            // iteration 1 failing gives row counts {n0, 0, n2}, one batch record with offset 1,
            // and OCI_SUCCESS_WITH_INFO.
            committed();
            if (error && !error->Batch.empty()) {
                stmt->BatchErrorCount = static_cast<ub4>(error->Batch.size());
                error->Last.Set("ORA-24381: error(s) in array DML");
                Log("  -> OCI_SUCCESS_WITH_INFO ORA-24381: error(s) in array DML ("
                    + std::to_string(error->Batch.size()) + ")");
                return OCI_SUCCESS_WITH_INFO;
            }
            return OCI_SUCCESS;
        }
    }
    // Reached only by queries that had neither a scripted answer nor a table plan at prepare time.
    if (isSelect && stmt->Catalog) {
        // The dictionary views over the script's tables, as the session's
        // user sees them.
        try {
            std::lock_guard lock(GStoreMutex);
            const std::vector<Table> noTables;
            CatalogView view{UpperText(context->UserSession->User), env.Tables ? &env.Tables->Tables : &noTables};
            stmt->Selected = RunCatalogQuery(*stmt->Catalog, view, StatementBinds(*stmt, env.Database));
            stmt->Reply = &stmt->Selected;
        } catch (const OraError &e) {
            return Fail(errhp, e.what());
        } catch (const CatalogUnsupported &e) {
            std::fprintf(stderr, "fakeoci: the catalogue query needs %s, which the fake does not know\n", e.what());
        }
    }
    // A query's cursor restarts at the first row, and its row count then grows with each fetch.
    if (isSelect) {
        stmt->NextRow = 0;
        stmt->RowCount = 0;
    } else {
        // A scripted RowsAffected wins; without one each iteration counts as one row, so a generic
        // non-query run with iters = 3 reports 3.
        stmt->RowCount = reply && reply->RowsAffected >= 0 ? static_cast<ub4>(reply->RowsAffected) : iters;
        // The total is split evenly by integer division: 7 rows over 2 iterations gives {3, 3}.
        stmt->RowCounts.assign(iters, iters > 0 ? stmt->RowCount / iters : 0);
        committed();
    }
    return OCI_SUCCESS;
}

// Two uses: error records of a batch, counted from 0, and column descriptors of a query, counted
// from 1.
FAKEOCI_EXPORT sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos)
{
    if (htype == OCI_HTYPE_ERROR) {
        // The error records of a batch: each is copied into an error handle
        // the caller allocated, with its offset in OCI_ATTR_DML_ROW_OFFSET.
        const auto *batch = Live<Error>(hndlp, OCI_HTYPE_ERROR);
        if (!batch)
            return Invalid("OCIParamGet", hndlp, htype);
        // The record goes into an error handle the caller already allocated and passes in through
        // parmdpp; no descriptor is made on this path.
        auto *record = parmdpp ? Live<Error>(*parmdpp, OCI_HTYPE_ERROR) : nullptr;
        if (!record)
            return Invalid("OCIParamGet(error record: an error handle the caller allocated)",
                           parmdpp ? *parmdpp : nullptr, OCI_HTYPE_ERROR);
        // The record offset is the failed iteration's number, which OCIAttrGet returns as
        // OCI_ATTR_DML_ROW_OFFSET.
        if (pos >= batch->Batch.size())
            return Fail(errhp, "ORA-24334: no descriptor for this position");
        record->Last.Set(batch->Batch[pos].second);
        record->RowOffset = batch->Batch[pos].first;
        Log("OCIParamGet error record=" + std::to_string(pos) + " offset=" + std::to_string(record->RowOffset));
        return OCI_SUCCESS;
    }
    const auto *stmt = Live<Stmt>(hndlp, htype);
    if (!stmt || htype != OCI_HTYPE_STMT)
        return Invalid("OCIParamGet", hndlp, htype);
    // Position 0 and positions past the last column fail, as does a statement with no answer yet,
    // such as a table query before execution.
    if (!stmt->Reply || pos == 0 || pos > stmt->Reply->Columns.size())
        return Fail(errhp, "ORA-24334: no descriptor for this position");
    auto *param = new Param;
    param->Owner = stmt->Owner;
    // The descriptor points into the current answer, so it describes the columns as they were when
    // it was made.
    param->Described = &stmt->Reply->Columns[pos - 1];
    *parmdpp = param;
    Log("OCIParamGet position=" + std::to_string(pos) + " name=" + param->Described->Name);
    return OCI_SUCCESS;
}

// Positions count from 1 and are kept in order; defining a position again replaces the earlier
// define and frees its handle.
FAKEOCI_EXPORT sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *, ub4 position, void *valuep,
                                    sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *, ub4)
{
    auto *stmt = Live<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!stmt)
        return Invalid("OCIDefineByPos", stmtp, OCI_HTYPE_STMT);
    auto define = std::make_unique<Define>();
    define->Owner = stmt->Owner;
    define->Value = valuep;
    define->Size = value_sz;
    define->Dty = dty;
    define->Indicator = static_cast<sb2 *>(indp);
    define->Length = rlenp;
    *defnpp = reinterpret_cast<OCIDefine *>(define.get());
    // The map owns the define, so the handle lives as long as the statement or until replaced.
    stmt->Defines[position] = std::move(define);
    Log("OCIDefineByPos position=" + std::to_string(position) + " dty=" + std::to_string(dty)
        + " size=" + std::to_string(value_sz));
    return OCI_SUCCESS;
}

// Returns one row per call, whatever nrows asks for, and only in the forward direction.
FAKEOCI_EXPORT sword OCIStmtFetch2(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    auto *stmt = Live<Stmt>(stmthp, OCI_HTYPE_STMT);
    if (!stmt)
        return Invalid("OCIStmtFetch2", stmthp, OCI_HTYPE_STMT);
    // A zero row count only logs; the cursor position stays where it was.
    if (nrows == 0) {
        Log("OCIStmtFetch2 rows=0 (cursor cancelled)");
        return OCI_SUCCESS;
    }
    if (orientation != OCI_FETCH_NEXT)
        return Fail(errhp, "ORA-24391: invalid fetch operation");
    // A statement with no answer, or with every row already read, answers OCI_NO_DATA.
    if (!stmt->Reply || stmt->NextRow >= stmt->Reply->Rows.size()) {
        Log("OCIStmtFetch2 -> OCI_NO_DATA");
        return OCI_NO_DATA;
    }
    const std::vector<Value> &row = stmt->Reply->Rows[stmt->NextRow++];
    // The row count is the number of rows fetched so far, e.g. 3 after the third fetch.
    stmt->RowCount = static_cast<ub4>(stmt->NextRow);
    const Charset &charset = stmt->Context->Environment->Database;
    sword status = OCI_SUCCESS;
    for (const auto &[position, define] : stmt->Defines) {
        // A define past the row's last value gets NULL, and one past the last column is filled as
        // a column of no known type.
        const Value value = position <= row.size() ? row[position - 1] : Value();
        static const Column none;
        const Column &column = position <= stmt->Reply->Columns.size() ? stmt->Reply->Columns[position - 1] : none;
        const sword filled = FillDefine(*define, column, value, charset);
        // A bad LOB locator stops the fetch at once; defines after it in position order are not
        // filled, though the row is already counted as read.
        if (filled == OCI_INVALID_HANDLE)
            return filled;
        // Truncation in any define makes the whole fetch OCI_SUCCESS_WITH_INFO while the other
        // defines are still filled.
        if (filled == OCI_SUCCESS_WITH_INFO)
            status = OCI_SUCCESS_WITH_INFO;
    }
    Log("OCIStmtFetch2 -> row " + std::to_string(stmt->NextRow));
    return status;
}

// Committing only forgets the undo log and savepoints; the changes are already in the shared rows.
FAKEOCI_EXPORT sword OCITransCommit(OCISvcCtx *svchp, OCIError *, ub4)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!context)
        return Invalid("OCITransCommit", svchp, OCI_HTYPE_SVCCTX);
    context->Changes.clear();
    context->Savepoints.clear();
    Log("OCITransCommit");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCITransRollback(OCISvcCtx *svchp, OCIError *, ub4)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!context)
        return Invalid("OCITransRollback", svchp, OCI_HTYPE_SVCCTX);
    {
        std::lock_guard lock(GStoreMutex);
        // Undoing to position 0 takes back every change of the transaction, under the store lock
        // because other environments read the same rows.
        Undo(context->Changes, 0);
    }
    context->Savepoints.clear();
    Log("OCITransRollback");
    return OCI_SUCCESS;
}

// Reads the last error of an error handle or the diagnostic of an environment handle; only record
// 1 exists.
FAKEOCI_EXPORT sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                                 ub4 type)
{
    const ErrorText *error = nullptr;
    if (type == OCI_HTYPE_ERROR) {
        if (const auto *handle = Live<Error>(hndlp, OCI_HTYPE_ERROR))
            error = &handle->Last;
    } else if (type == OCI_HTYPE_ENV) {
        if (const auto *env = Live<Env>(hndlp, OCI_HTYPE_ENV))
            error = &env->Diagnostic;
    }
    if (!error)
        return Invalid("OCIErrorGet", hndlp, type);
    // Record numbers other than 1, or a handle with no message, give OCI_NO_DATA.
    if (recordno != 1 || error->Text.empty())
        return OCI_NO_DATA;
    *errcodep = error->Code;
    // The message comes back with a newline appended, then cut to the buffer and zero-terminated.
    const std::string text = error->Text + "\n";
    const size_t length = std::min<size_t>(text.size(), bufsiz - 1);
    std::memcpy(bufp, text.data(), length);
    bufp[length] = 0;
    Log("OCIErrorGet code=" + std::to_string(error->Code));
    return OCI_SUCCESS;
}

// Reports CLOB length in UTF-8 characters and BLOB length in bytes; only LOB locators are
// accepted.
FAKEOCI_EXPORT sword OCILobGetLength2(OCISvcCtx *, OCIError *, OCILobLocator *locp, oraub8 *lenp)
{
    const Lob *lob = Live<Lob>(locp, OCI_DTYPE_LOB);
    if (!lob)
        return Invalid("OCILobGetLength2", locp, OCI_DTYPE_LOB);
    *lenp = lob->Character ? Utf8Characters(lob->Data) : lob->Data.size();
    Log("OCILobGetLength2 length=" + std::to_string(*lenp));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                                 oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 bufl, ub1, void *,
                                 OCICallbackLobRead2, ub2 csid, ub1 csfrm)
{
    const Lob *lob = Live<Lob>(locp, OCI_DTYPE_LOB);
    if (!lob)
        return Invalid("OCILobRead2", locp, OCI_DTYPE_LOB);
    Log("OCILobRead2 csid=" + std::to_string(csid) + " csfrm=" + std::to_string(csfrm));
    // A character LOB must be read in the form it was made or filled with, e.g. an NCLOB needs
    // SQLCS_NCHAR.
    if (lob->Character && csfrm != lob->Form)
        return Fail(errhp, "ORA-24806: LOB form mismatch");
    // A csid of 0 is accepted as the client's own character set; any other id than AL32UTF8 is
    // only reported.
    if (lob->Character && csid != 0 && csid != AL32UTF8_ID)
        Violation("OCILobRead2: the fake's client character set is AL32UTF8 (873)");
    // The whole remainder from the 1-based offset is returned in one call, cut only by the buffer
    // size.
    const std::string data = offset > 1 ? lob->Data.substr(offset - 1) : lob->Data;
    const size_t copied = std::min<size_t>(data.size(), bufl);
    std::memcpy(bufp, data.data(), copied);
    *byte_amtp = copied;
    if (char_amtp)
        *char_amtp = lob->Character ? Utf8Characters(data.substr(0, copied)) : copied;
    Log("  bytes=" + std::to_string(copied));
    (void)svchp;
    return OCI_SUCCESS;
}

// Makes a locator hold an empty temporary LOB tied to the service context, whose count
// OCISessionEnd checks.
FAKEOCI_EXPORT sword OCILobCreateTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub2 csid,
                                           ub1 csfrm, ub1 lobtype, boolean, OCIDuration duration)
{
    auto *context = Live<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    Lob *lob = Live<Lob>(locp, OCI_DTYPE_LOB);
    if (!context || !lob)
        return Invalid("OCILobCreateTemporary", context ? static_cast<void *>(locp) : svchp,
                       context ? OCI_DTYPE_LOB : OCI_HTYPE_SVCCTX);
    Log("OCILobCreateTemporary csid=" + std::to_string(csid) + " csfrm=" + std::to_string(csfrm)
        + " type=" + std::to_string(lobtype) + " duration=" + std::to_string(duration));
    // Only temporary CLOB and BLOB types are accepted; a failure leaves the locator as it was.
    if (lobtype != OCI_TEMP_CLOB && lobtype != OCI_TEMP_BLOB)
        return Fail(errhp, "ORA-24801: illegal parameter value in OCI lob function");
    // Making a temporary LOB again on the same locator replaces it without counting it twice.
    if (lob->Temporary)
        Violation("OCILobCreateTemporary: the locator still holds a temporary LOB that was not freed");
    else
        ++context->TemporaryLobs;
    lob->Temporary = true;
    lob->Context = context;
    lob->Character = lobtype == OCI_TEMP_CLOB;
    // The form is national only when asked for; BLOBs have no form.
    lob->Form = lob->Character ? (csfrm == SQLCS_NCHAR ? SQLCS_NCHAR : SQLCS_IMPLICIT) : 0;
    lob->Data.clear();
    return OCI_SUCCESS;
}

// Writes one piece at offset 1 or appends; the byte amount passed in is not updated.
FAKEOCI_EXPORT sword OCILobWrite2(OCISvcCtx *, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                                  oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 buflen, ub1 piece, void *,
                                  OCICallbackLobWrite2, ub2 csid, ub1 csfrm)
{
    Lob *lob = Live<Lob>(locp, OCI_DTYPE_LOB);
    if (!lob)
        return Invalid("OCILobWrite2", locp, OCI_DTYPE_LOB);
    Log("OCILobWrite2 bytes=" + std::to_string(byte_amtp ? *byte_amtp : 0) + " offset=" + std::to_string(offset)
        + " csid=" + std::to_string(csid) + " csfrm=" + std::to_string(csfrm));
    if (lob->Character && csfrm != lob->Form)
        return Fail(errhp, "ORA-24806: LOB form mismatch");
    // Piecewise writes are only reported; the buffer is written as if it were the one piece.
    if (piece != OCI_ONE_PIECE)
        Violation("OCILobWrite2: only OCI_ONE_PIECE writes are simulated");
    if (offset < 1)
        return Fail(errhp, "ORA-24801: illegal parameter value in OCI lob function");
    // The amount is the requested byte count, but never more than the buffer holds; without a
    // request pointer the whole buffer is written.
    const size_t amount = std::min<oraub8>(byte_amtp ? *byte_amtp : buflen, buflen);
    // Offsets count characters in a CLOB; the fake's writes start at 1 or
    // append, which is all the provider does.
    const std::string bytes(static_cast<const char *>(bufp), amount);
    // Offset 1 replaces the data and any other offset appends: 5 bytes at 1 then 3 bytes at 6
    // leave 8 bytes.
    if (offset == 1)
        lob->Data = bytes;
    else
        lob->Data += bytes;
    if (char_amtp)
        *char_amtp = lob->Character ? Utf8Characters(bytes) : amount;
    return OCI_SUCCESS;
}

// Frees only the temporary data; the locator stays allocated and must still go back with
// OCIDescriptorFree.
FAKEOCI_EXPORT sword OCILobFreeTemporary(OCISvcCtx *, OCIError *errhp, OCILobLocator *locp)
{
    Lob *lob = Live<Lob>(locp, OCI_DTYPE_LOB);
    if (!lob)
        return Invalid("OCILobFreeTemporary", locp, OCI_DTYPE_LOB);
    Log("OCILobFreeTemporary");
    // A locator that holds no temporary LOB, including one already freed, fails with ORA-22275.
    if (!lob->Temporary)
        return Fail(errhp, "ORA-22275: invalid LOB locator specified");
    // Clearing the flag and the context first means the later OCIDescriptorFree neither reports
    // the LOB nor lowers the count again.
    lob->Temporary = false;
    if (lob->Context)
        --lob->Context->TemporaryLobs;
    lob->Context = nullptr;
    lob->Data.clear();
    return OCI_SUCCESS;
}
