// The exported OCI calls of the fake client library. Each call appends a line
// to the log (see FakeOciLog) and answers from the script (FakeOciScript).
// Only what the Oracle provider uses is implemented, with the argument
// meanings of Oracle's documentation.

#include "FakeOciLog.h"
#include "FakeOciScript.h"
#include "platform/uni/UOciDefs.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#define FAKEOCI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace FakeOci;

namespace {

std::atomic<int> GLiveObjects{0};

// Every handle and descriptor the fake hands out.
struct Object
{
    explicit Object(ub4 type) : Type(type) { ++GLiveObjects; }
    virtual ~Object() { --GLiveObjects; }
    ub4 Type;
};

struct Env : Object
{
    Env() : Object(OCI_HTYPE_ENV) {}
    Script Answers;
};

struct Error : Object
{
    Error() : Object(OCI_HTYPE_ERROR) {}
    sb4 Code = 0;
    std::string Text;
};

struct Server : Object
{
    Server() : Object(OCI_HTYPE_SERVER) {}
    Env *Environment = nullptr;
};

struct Session : Object
{
    Session() : Object(OCI_HTYPE_SESSION) {}
    std::string User;
};

struct SvcCtx : Object
{
    SvcCtx() : Object(OCI_HTYPE_SVCCTX) {}
    Env *Environment = nullptr;
    Server *AttachedServer = nullptr;
    Session *UserSession = nullptr;
};

struct Bind
{
    std::string Name;
    void *Value = nullptr;
    sb4 Size = 0;
    ub2 Dty = 0;
    sb2 *Indicator = nullptr;
    ub2 *Length = nullptr;
};

struct Define
{
    void *Value = nullptr;
    sb4 Size = 0;
    ub2 Dty = 0;
    sb2 *Indicator = nullptr;
    ub2 *Length = nullptr;
};

struct Stmt : Object
{
    Stmt() : Object(OCI_HTYPE_STMT) {}
    std::string Sql;
    ub2 StatementType = 0;
    const Answer *Reply = nullptr;
    std::vector<std::unique_ptr<Bind>> Binds;
    std::map<ub4, std::unique_ptr<Define>> Defines;
    size_t NextRow = 0;
    int Executions = 0;
    ub4 RowCount = 0;
};

struct Param : Object
{
    Param() : Object(OCI_DTYPE_PARAM) {}
    const Column *Described = nullptr;
};

struct Lob : Object
{
    explicit Lob(ub4 type) : Object(type) {}
    std::string Data;
    bool Character = false;
};

std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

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

std::string FromHex(const std::string &text)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

size_t Utf8Characters(const std::string &text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string Shorten(const std::string &text)
{
    if (text.size() <= 80)
        return text;
    return text.substr(0, 40) + "...(" + std::to_string(text.size()) + " bytes)";
}

sword Fail(OCIError *errhp, const std::string &text)
{
    auto *error = reinterpret_cast<Error *>(errhp);
    if (error) {
        error->Text = text;
        error->Code = 0;
        if (text.rfind("ORA-", 0) == 0)
            error->Code = std::atoi(text.c_str() + 4);
    }
    Log("  -> OCI_ERROR " + text);
    return OCI_ERROR;
}

ub2 StatementTypeOf(const std::string &sql)
{
    const std::string text = Normalize(sql);
    const std::string word = text.substr(0, text.find_first_of(" (/"));
    if (word == "SELECT" || word == "WITH")
        return OCI_STMT_SELECT;
    if (word == "UPDATE")
        return 2;
    if (word == "DELETE")
        return 3;
    if (word == "INSERT")
        return 4;
    if (word == "CREATE")
        return 5;
    if (word == "DROP")
        return 6;
    if (word == "ALTER")
        return 7;
    if (word == "BEGIN")
        return 8;
    if (word == "DECLARE")
        return 9;
    return 0;
}

std::string BindText(const Bind &bind)
{
    if (bind.Indicator && *bind.Indicator == -1)
        return "NULL";
    switch (bind.Dty) {
    case SQLT_INT:
        return bind.Size == 8 ? std::to_string(*static_cast<long long *>(bind.Value))
                              : std::to_string(*static_cast<int *>(bind.Value));
    case SQLT_FLT: {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", *static_cast<double *>(bind.Value));
        return text;
    }
    case SQLT_BIN:
    case SQLT_LBI:
        return "0x" + Shorten(Hex(std::string(static_cast<const char *>(bind.Value), bind.Size)));
    default: {
        const size_t length = bind.Length ? *bind.Length : static_cast<size_t>(bind.Size);
        return "'" + Shorten(std::string(static_cast<const char *>(bind.Value), length)) + "'";
    }
    }
}

// Copies one script value into a define's buffer.
sword FillDefine(const Define &define, const Value &value)
{
    if (!value) {
        if (define.Indicator)
            *define.Indicator = -1;
        return OCI_SUCCESS;
    }
    if (define.Indicator)
        *define.Indicator = 0;
    switch (define.Dty) {
    case SQLT_INT:
        if (define.Size == 8)
            *static_cast<long long *>(define.Value) = std::atoll(value->c_str());
        else
            *static_cast<int *>(define.Value) = std::atoi(value->c_str());
        return OCI_SUCCESS;
    case SQLT_FLT: *static_cast<double *>(define.Value) = std::atof(value->c_str()); return OCI_SUCCESS;
    case SQLT_CLOB:
    case SQLT_BLOB:
    case SQLT_BFILEE: {
        Lob *lob = *static_cast<Lob **>(define.Value);
        lob->Character = define.Dty == SQLT_CLOB;
        lob->Data = define.Dty == SQLT_CLOB ? *value : FromHex(*value);
        return OCI_SUCCESS;
    }
    default: {
        const std::string bytes = define.Dty == SQLT_BIN || define.Dty == SQLT_LBI ? FromHex(*value) : *value;
        const size_t copied = std::min(bytes.size(), static_cast<size_t>(define.Size));
        std::memcpy(define.Value, bytes.data(), copied);
        if (define.Length)
            *define.Length = static_cast<ub2>(copied);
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

Description Describe(const Column &column)
{
    Description d;
    const std::string &type = column.Type;
    if (type == "VARCHAR2" || type == "NVARCHAR2" || type == "CHAR") {
        d.Type = type == "CHAR" ? SQLT_AFC : SQLT_CHR;
        d.Form = type == "NVARCHAR2" ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        d.CharSize = static_cast<ub2>(column.Size);
        d.Size = static_cast<ub2>(column.Size);
    } else if (type == "NUMBER") {
        d.Type = SQLT_NUM;
        d.Size = 22;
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
    }
    return d;
}

template <typename T>
void Put(void *target, T value)
{
    *static_cast<T *>(target) = value;
}

} // namespace

FAKEOCI_EXPORT sword OCIEnvNlsCreate(OCIEnv **envp, ub4 mode, void *, void *(*)(void *, size_t),
                                     void *(*)(void *, void *, size_t), void (*)(void *, void *), size_t, void **,
                                     ub2 charset, ub2 ncharset)
{
    auto *env = new Env;
    env->Answers = LoadScript(std::getenv("FAKEOCI_SCRIPT"));
    *envp = reinterpret_cast<OCIEnv *>(env);
    Log("OCIEnvNlsCreate mode=" + std::to_string(mode) + " charset=" + std::to_string(charset)
        + " ncharset=" + std::to_string(ncharset));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t, void **)
{
    Env *env = const_cast<Env *>(static_cast<const Env *>(parenth));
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
    *hndlpp = handle;
    Log("OCIHandleAlloc type=" + std::to_string(type));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIHandleFree(void *hndlp, ub4 type)
{
    auto *handle = static_cast<Object *>(hndlp);
    if (!handle || handle->Type != type)
        return OCI_INVALID_HANDLE;
    delete handle;
    std::string line = "OCIHandleFree type=" + std::to_string(type);
    if (type == OCI_HTYPE_ENV)
        line += " live=" + std::to_string(GLiveObjects.load());
    Log(line);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIDescriptorAlloc(const void *, void **descpp, ub4 type, size_t, void **)
{
    if (type != OCI_DTYPE_LOB && type != OCI_DTYPE_FILE)
        return OCI_INVALID_HANDLE;
    *descpp = new Lob(type);
    Log("OCIDescriptorAlloc type=" + std::to_string(type));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIDescriptorFree(void *descp, ub4 type)
{
    auto *descriptor = static_cast<Object *>(descp);
    if (!descriptor || descriptor->Type != type)
        return OCI_INVALID_HANDLE;
    delete descriptor;
    if (type != OCI_DTYPE_PARAM)
        Log("OCIDescriptorFree type=" + std::to_string(type));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, OCIError *)
{
    std::string detail;
    if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SERVER) {
        static_cast<SvcCtx *>(trgthndlp)->AttachedServer = static_cast<Server *>(attributep);
    } else if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SESSION) {
        static_cast<SvcCtx *>(trgthndlp)->UserSession = static_cast<Session *>(attributep);
    } else if (trghndltyp == OCI_HTYPE_SESSION && attrtype == OCI_ATTR_USERNAME) {
        static_cast<Session *>(trgthndlp)->User.assign(static_cast<const char *>(attributep), size);
        detail = " value=" + static_cast<Session *>(trgthndlp)->User;
    } else if (trghndltyp == OCI_HTYPE_SESSION && attrtype == OCI_ATTR_PASSWORD) {
        detail = " value=(" + std::to_string(size) + " bytes, not recorded)";
    } else if (trghndltyp == OCI_HTYPE_STMT && attrtype == OCI_ATTR_PREFETCH_ROWS) {
        detail = " value=" + std::to_string(*static_cast<ub4 *>(attributep));
    }
    Log("OCIAttrSet htype=" + std::to_string(trghndltyp) + " attr=" + std::to_string(attrtype) + detail);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                                OCIError *errhp)
{
    if (trghndltyp == OCI_HTYPE_STMT) {
        const auto *stmt = static_cast<const Stmt *>(trgthndlp);
        switch (attrtype) {
        case OCI_ATTR_STMT_TYPE: Put<ub2>(attributep, stmt->StatementType); return OCI_SUCCESS;
        case OCI_ATTR_ROW_COUNT: Put<ub4>(attributep, stmt->RowCount); return OCI_SUCCESS;
        case OCI_ATTR_PARAM_COUNT:
            Put<ub4>(attributep, stmt->Reply ? static_cast<ub4>(stmt->Reply->Columns.size()) : 0);
            return OCI_SUCCESS;
        default: break;
        }
    } else if (trghndltyp == OCI_DTYPE_PARAM) {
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
            Put<const OraText *>(attributep, reinterpret_cast<const OraText *>(column.Name.c_str()));
            if (sizep)
                *sizep = static_cast<ub4>(column.Name.size());
            return OCI_SUCCESS;
        default: break;
        }
    }
    return Fail(errhp, "ORA-24315: illegal attribute type " + std::to_string(attrtype));
}

FAKEOCI_EXPORT sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode)
{
    const std::string link(reinterpret_cast<const char *>(dblink), dblink_len);
    Log("OCIServerAttach dblink=" + link + " mode=" + std::to_string(mode));
    const Script &script = reinterpret_cast<Server *>(srvhp)->Environment->Answers;
    if (!script.AttachError.empty())
        return Fail(errhp, script.AttachError);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIServerDetach(OCIServer *, OCIError *, ub4)
{
    Log("OCIServerDetach");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)
{
    auto *context = reinterpret_cast<SvcCtx *>(svchp);
    Log("OCISessionBegin user=" + reinterpret_cast<Session *>(usrhp)->User + " credentials=" + std::to_string(credt)
        + " mode=" + std::to_string(mode));
    if (!context->AttachedServer)
        return Fail(errhp, "ORA-03114: not connected to ORACLE");
    const Script &script = context->Environment->Answers;
    if (!script.LogonError.empty())
        return Fail(errhp, script.LogonError);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionEnd(OCISvcCtx *, OCIError *, OCISession *, ub4)
{
    Log("OCISessionEnd");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIServerVersion(void *hndlp, OCIError *, OraText *bufp, ub4 bufsz, ub1 hndltype)
{
    const std::string &version = static_cast<SvcCtx *>(hndlp)->Environment->Answers.Version;
    const size_t length = std::min<size_t>(version.size(), bufsz - 1);
    std::memcpy(bufp, version.data(), length);
    bufp[length] = 0;
    Log("OCIServerVersion htype=" + std::to_string(hndltype));
    return OCI_SUCCESS;
}

// The client's own version, as --version shows it.
FAKEOCI_EXPORT void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *port)
{
    *major = 23;
    *minor = 4;
    *update = 0;
    *patch = 24;
    *port = 5;
}

FAKEOCI_EXPORT sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext,
                                     ub4 stmt_len, const OraText *, ub4, ub4 language, ub4 mode)
{
    auto *context = reinterpret_cast<SvcCtx *>(svchp);
    auto *stmt = new Stmt;
    stmt->Sql.assign(reinterpret_cast<const char *>(stmttext), stmt_len);
    stmt->StatementType = StatementTypeOf(stmt->Sql);
    stmt->Reply = context->Environment->Answers.Find(stmt->Sql);
    Log("OCIStmtPrepare2 sql=" + OneLine(stmt->Sql) + " language=" + std::to_string(language)
        + " mode=" + std::to_string(mode));
    if (!context->UserSession) {
        delete stmt;
        return Fail(errhp, "ORA-03114: not connected to ORACLE");
    }
    *stmthp = reinterpret_cast<OCIStmt *>(stmt);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtRelease(OCIStmt *stmthp, OCIError *, const OraText *, ub4, ub4)
{
    delete reinterpret_cast<Stmt *>(stmthp);
    Log("OCIStmtRelease");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder,
                                   sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *,
                                   ub4, ub4 *, ub4)
{
    auto *stmt = reinterpret_cast<Stmt *>(stmtp);
    std::string name(reinterpret_cast<const char *>(placeholder), placeh_len);
    Log("OCIBindByName " + name + " dty=" + std::to_string(dty) + " size=" + std::to_string(value_sz));
    if (Normalize(stmt->Sql).find(Normalize(name)) == std::string::npos)
        return Fail(errhp, "ORA-01036: illegal variable name/number");
    Bind *bind = nullptr;
    for (const auto &existing : stmt->Binds)
        if (Normalize(existing->Name) == Normalize(name))
            bind = existing.get();
    if (!bind)
        bind = stmt->Binds.emplace_back(std::make_unique<Bind>()).get();
    *bind = Bind{name, valuep, value_sz, dty, static_cast<sb2 *>(indp), alenp};
    *bindpp = reinterpret_cast<OCIBind *>(bind);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtExecute(OCISvcCtx *, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4, const OCISnapshot *,
                                    OCISnapshot *, ub4 mode)
{
    auto *stmt = reinterpret_cast<Stmt *>(stmtp);
    ++stmt->Executions;
    std::string line = "OCIStmtExecute iters=" + std::to_string(iters) + " mode=" + std::to_string(mode);
    for (const auto &bind : stmt->Binds)
        line += " " + bind->Name + "=" + BindText(*bind);
    Log(line);
    const Answer *reply = stmt->Reply;
    if (reply && !reply->Error.empty()
        && (reply->ErrorAtExecution == 0 || reply->ErrorAtExecution == stmt->Executions))
        return Fail(errhp, reply->Error);
    if (stmt->StatementType == OCI_STMT_SELECT) {
        if (iters != 0)
            return Fail(errhp, "ORA-24333: zero iteration count");
        stmt->NextRow = 0;
        stmt->RowCount = 0;
    } else {
        stmt->RowCount = reply && reply->RowsAffected >= 0 ? static_cast<ub4>(reply->RowsAffected) : iters;
    }
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIParamGet(const void *hndlp, ub4, OCIError *errhp, void **parmdpp, ub4 pos)
{
    const auto *stmt = static_cast<const Stmt *>(hndlp);
    if (!stmt->Reply || pos == 0 || pos > stmt->Reply->Columns.size())
        return Fail(errhp, "ORA-24334: no descriptor for this position");
    auto *param = new Param;
    param->Described = &stmt->Reply->Columns[pos - 1];
    *parmdpp = param;
    Log("OCIParamGet position=" + std::to_string(pos) + " name=" + param->Described->Name);
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *, ub4 position, void *valuep,
                                    sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *, ub4)
{
    auto *stmt = reinterpret_cast<Stmt *>(stmtp);
    auto define = std::make_unique<Define>(Define{valuep, value_sz, dty, static_cast<sb2 *>(indp), rlenp});
    *defnpp = reinterpret_cast<OCIDefine *>(define.get());
    stmt->Defines[position] = std::move(define);
    Log("OCIDefineByPos position=" + std::to_string(position) + " dty=" + std::to_string(dty)
        + " size=" + std::to_string(value_sz));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtFetch2(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    auto *stmt = reinterpret_cast<Stmt *>(stmthp);
    if (nrows == 0) {
        Log("OCIStmtFetch2 rows=0 (cursor cancelled)");
        return OCI_SUCCESS;
    }
    if (orientation != OCI_FETCH_NEXT)
        return Fail(errhp, "ORA-24391: invalid fetch operation");
    if (!stmt->Reply || stmt->NextRow >= stmt->Reply->Rows.size()) {
        Log("OCIStmtFetch2 -> OCI_NO_DATA");
        return OCI_NO_DATA;
    }
    const std::vector<Value> &row = stmt->Reply->Rows[stmt->NextRow++];
    stmt->RowCount = static_cast<ub4>(stmt->NextRow);
    sword status = OCI_SUCCESS;
    for (const auto &[position, define] : stmt->Defines) {
        const Value value = position <= row.size() ? row[position - 1] : Value();
        if (FillDefine(*define, value) == OCI_SUCCESS_WITH_INFO)
            status = OCI_SUCCESS_WITH_INFO;
    }
    Log("OCIStmtFetch2 -> row " + std::to_string(stmt->NextRow));
    return status;
}

FAKEOCI_EXPORT sword OCITransCommit(OCISvcCtx *, OCIError *, ub4)
{
    Log("OCITransCommit");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCITransRollback(OCISvcCtx *, OCIError *, ub4)
{
    Log("OCITransRollback");
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                                 ub4 type)
{
    const auto *error = static_cast<const Error *>(hndlp);
    if (type != OCI_HTYPE_ERROR || recordno != 1 || !error || error->Text.empty())
        return OCI_NO_DATA;
    *errcodep = error->Code;
    const std::string text = error->Text + "\n";
    const size_t length = std::min<size_t>(text.size(), bufsiz - 1);
    std::memcpy(bufp, text.data(), length);
    bufp[length] = 0;
    Log("OCIErrorGet code=" + std::to_string(error->Code));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCILobGetLength2(OCISvcCtx *, OCIError *, OCILobLocator *locp, oraub8 *lenp)
{
    const auto *lob = reinterpret_cast<const Lob *>(locp);
    *lenp = lob->Character ? Utf8Characters(lob->Data) : lob->Data.size();
    Log("OCILobGetLength2 length=" + std::to_string(*lenp));
    return OCI_SUCCESS;
}

FAKEOCI_EXPORT sword OCILobRead2(OCISvcCtx *, OCIError *, OCILobLocator *locp, oraub8 *byte_amtp, oraub8 *char_amtp,
                                 oraub8 offset, void *bufp, oraub8 bufl, ub1, void *,
                                 sb4 (*)(void *, const void *, oraub8, ub1, void **, oraub8 *), ub2, ub1)
{
    const auto *lob = reinterpret_cast<const Lob *>(locp);
    const std::string data = offset > 1 ? lob->Data.substr(offset - 1) : lob->Data;
    const size_t copied = std::min<size_t>(data.size(), bufl);
    std::memcpy(bufp, data.data(), copied);
    *byte_amtp = copied;
    if (char_amtp)
        *char_amtp = lob->Character ? Utf8Characters(data.substr(0, copied)) : copied;
    Log("OCILobRead2 bytes=" + std::to_string(copied));
    return OCI_SUCCESS;
}

// The exports must have exactly the types the provider calls them with.
static_assert(std::is_same_v<decltype(&OCIEnvNlsCreate), TOCIEnvNlsCreate>);
static_assert(std::is_same_v<decltype(&OCIHandleAlloc), TOCIHandleAlloc>);
static_assert(std::is_same_v<decltype(&OCIHandleFree), TOCIHandleFree>);
static_assert(std::is_same_v<decltype(&OCIDescriptorAlloc), TOCIDescriptorAlloc>);
static_assert(std::is_same_v<decltype(&OCIDescriptorFree), TOCIDescriptorFree>);
static_assert(std::is_same_v<decltype(&OCIAttrSet), TOCIAttrSet>);
static_assert(std::is_same_v<decltype(&OCIAttrGet), TOCIAttrGet>);
static_assert(std::is_same_v<decltype(&OCIServerAttach), TOCIServerAttach>);
static_assert(std::is_same_v<decltype(&OCIServerDetach), TOCIServerDetach>);
static_assert(std::is_same_v<decltype(&OCISessionBegin), TOCISessionBegin>);
static_assert(std::is_same_v<decltype(&OCISessionEnd), TOCISessionEnd>);
static_assert(std::is_same_v<decltype(&OCIServerVersion), TOCIServerVersion>);
static_assert(std::is_same_v<decltype(&OCIClientVersion), TOCIClientVersion>);
static_assert(std::is_same_v<decltype(&OCIStmtPrepare2), TOCIStmtPrepare2>);
static_assert(std::is_same_v<decltype(&OCIStmtRelease), TOCIStmtRelease>);
static_assert(std::is_same_v<decltype(&OCIBindByName), TOCIBindByName>);
static_assert(std::is_same_v<decltype(&OCIStmtExecute), TOCIStmtExecute>);
static_assert(std::is_same_v<decltype(&OCIDefineByPos), TOCIDefineByPos>);
static_assert(std::is_same_v<decltype(&OCIParamGet), TOCIParamGet>);
static_assert(std::is_same_v<decltype(&OCIStmtFetch2), TOCIStmtFetch2>);
static_assert(std::is_same_v<decltype(&OCITransCommit), TOCITransCommit>);
static_assert(std::is_same_v<decltype(&OCITransRollback), TOCITransRollback>);
static_assert(std::is_same_v<decltype(&OCIErrorGet), TOCIErrorGet>);
static_assert(std::is_same_v<decltype(&OCILobGetLength2), TOCILobGetLength2>);
static_assert(std::is_same_v<decltype(&OCILobRead2), TOCILobRead2>);
