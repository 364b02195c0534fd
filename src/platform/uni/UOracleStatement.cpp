/*
 * Runs one SQL statement through the Oracle client library. Prepare creates the statement handle
 * and one named bind per placeholder. Execute binds the parameters, runs the statement and, for a
 * query, describes its columns into defines once; Fetch then reads one row at a time into those
 * defines, and Value exposes the current row's bytes. Long texts and bytes travel as temporary
 * LOBs, which are freed when each execution ends. ExecuteBatch sends many rows at once as array
 * binds with per-row errors, and falls back to the base class's row-by-row path when the values
 * cannot share a type. Every call goes through the provider's API table, error handle and service
 * context, and the destructor uses them too.
 */
#include "platform/uni/UOracleStatement.h"

#include "platform/uni/UOracleUniProvider.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniParam.h"
#include "platform/uni/UUtf8.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// A bind declared over this many bytes is a LONG to the server.
constexpr qsizetype KMaxSqlString = 4000;
// The largest VARCHAR2 or RAW bind; longer values go as temporary LOBs.
constexpr qsizetype KMaxBindSize = 32767;
// LONG and LONG RAW columns are read up to this many bytes.
constexpr int KLongFetchSize = 65535;
// Rows the client fetches ahead for a query; Fetch still asks for one row at a time, so most Fetch
// calls are served from this prefetched set.
constexpr ub4 KPrefetchRows = 200;

} // namespace

TOracleStatement::~TOracleStatement()
{
    // Frees temporary LOBs, defines and binds before the statement handle is released, using the
    // provider's API.
    Unprepare();
}

// The statement type read here decides, for every later Execute, whether it is a query and which
// commit mode applies. Binds are created in the order of sql.ParamNames, and Execute pairs them
// with its params by that same index.
void TOracleStatement::Prepare(const TParsedSql &sql, bool /*reusable: kept until Unprepare*/)
{
    // Drops the previous statement's temporary LOBs, defines and binds before a new handle
    // replaces it.
    Unprepare();
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    const QByteArray text = sql.Sql.toUtf8();
    OCIStmt *statement = nullptr;
    // The SQL is passed as UTF-8 with its length in bytes, and with no cache key.
    api.Check(api.StmtPrepare2(FProvider.ServiceContext(), &statement, error,
                               reinterpret_cast<const OraText *>(text.constData()), static_cast<ub4>(text.size()),
                               nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT),
              error, "OCIStmtPrepare2");
    // Wrapped at once so that a failing Check below still releases the handle.
    FStatement = TOciStatement(statement, TOciStatementRelease{&api, error});
    api.Check(api.AttrGet(statement, OCI_HTYPE_STMT, &FStatementType, nullptr, OCI_ATTR_STMT_TYPE, error), error,
              "OCIAttrGet(statement type)");
    // Only queries get a prefetch count; DML does not fetch rows.
    if (FStatementType == OCI_STMT_SELECT) {
        ub4 prefetch = KPrefetchRows;
        api.Check(api.AttrSet(statement, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, error), error,
                  "OCIAttrSet(prefetch rows)");
    }
    FBinds.resize(sql.ParamNames.size());
    for (qsizetype i = 0; i < sql.ParamNames.size(); ++i)
        FBinds[i].Placeholder = ':' + sql.ParamNames[i].toUtf8();
}

// The order matters: temporary LOBs are freed through their locators before the binds that own
// those locators go, and defines and binds go before the statement is released. Resetting the type
// to 0 makes CloseCursor do nothing on an unprepared statement.
void TOracleStatement::Unprepare() noexcept
{
    FreeTemporaryLobs();
    FDefines.clear();
    FColumns.clear();
    FBinds.clear();
    FStatement.reset();
    FStatementType = 0;
}

// Returns true when the bind now carries a CLOB or BLOB; Execute feeds this back in as lobBefore
// for the next placeholder. The bind is redone only when its type, buffer address or declared size
// changes. Otherwise only the indicator and length change in place, and those are read at
// execution.
bool TOracleStatement::BindValue(TBind &bind, const TUniParam &param, bool lobBefore)
{
    ub2 type = SQLT_CHR;
    const void *data = nullptr;
    sb4 size = 0;
    // Reset on every call; only the NULL case sets it to -1.
    bind.Indicator = 0;
    bind.National = param.National();
    switch (param.Kind()) {
    case TParamValueKind::Null:
        bind.Indicator = -1;
        // A NULL after a LOB bind still reports a LOB, so the placeholders after it keep going as
        // LOBs.
        if (bind.Handle) // the old bind stays; only the indicator says NULL
            return bind.DataType == SQLT_CLOB || bind.DataType == SQLT_BLOB;
        // A first bind that is NULL still needs a buffer: one byte of the Integer field, bound as
        // text, and the indicator -1 makes it NULL.
        data = &bind.Integer;
        size = 1;
        break;
    case TParamValueKind::Integer:
        bind.Integer = param.Int();
        type = SQLT_INT;
        data = &bind.Integer;
        size = sizeof bind.Integer;
        break;
    case TParamValueKind::Float:
        bind.Float = param.Float();
        type = SQLT_FLT;
        data = &bind.Float;
        size = sizeof bind.Float;
        break;
    case TParamValueKind::Binary:
        bind.Bytes = param.Bytes(); // shares the parameter's bytes
        // Example: 5,000 bytes with no LOB bound before goes as a RAW of 5,000 bytes; with
        // lobBefore it goes as a BLOB; 40,000 bytes always goes as a BLOB.
        if (bind.Bytes.size() > KMaxBindSize || (bind.Bytes.size() > KMaxSqlString && lobBefore)) {
            BindTemporaryLob(bind, false, bind.Bytes.constData(), bind.Bytes.size());
            return true;
        }
        type = SQLT_BIN;
        data = bind.Bytes.constData();
        // Declared at least 1 byte, so an empty value still has a buffer; its length of 0 goes in
        // Length.
        size = static_cast<sb4>(std::max<qsizetype>(bind.Bytes.size(), 1));
        // Values reaching this line are at most 32,767 bytes, so they fit the ub2 length.
        bind.Length = static_cast<ub2>(bind.Bytes.size());
        break;
    default: // texts, decimals and dates travel as text
        if (param.Kind() == TParamValueKind::Text || param.Kind() == TParamValueKind::Decimal
            || param.Kind() == TParamValueKind::LongText)
            EncodeUtf8Into(param.Text(), bind.Text);
        else
            param.WriteDateText(bind.Text, true);
        // Same thresholds as for bytes, counted in UTF-8 bytes of the text.
        if (bind.Text.size() > KMaxBindSize || (bind.Text.size() > KMaxSqlString && lobBefore)) {
            BindTemporaryLob(bind, true, bind.Text.constData(), bind.Text.size());
            return true;
        }
        // The text is bound straight from the bind's own buffer, so the address compared at the
        // rebind check stays the same while that buffer is not reallocated.
        data = bind.Text.constData();
        bind.Length = static_cast<ub2>(bind.Text.size());
        // The declared size follows the text: it grows with a longer text,
        // and comes back under 4,000 bytes with a short one, so that a
        // VARCHAR2 never sees a LONG bind.
        size = static_cast<sb4>(std::max<qsizetype>(bind.Text.size(), 1));
        // Keeps the larger declared size of the same buffer to avoid a rebind, unless that would
        // leave a short text declared over 4,000 bytes. Example: declared 100 and the text is now
        // 30 keeps 100 with no rebind; declared 5,000 and the text is now 30 gives 30 and a
        // rebind; declared 100 and the text is now 200 rebinds with 200.
        if (bind.Handle && bind.DataType == SQLT_CHR && data == bind.Data && size <= bind.Size
            && (bind.Size <= KMaxSqlString || size > KMaxSqlString))
            size = bind.Size;
        break;
    }
    // Nothing the bind depends on changed, so the existing bind is kept.
    if (bind.Handle && type == bind.DataType && data == bind.Data && size == bind.Size)
        return false;
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    // Integer and float binds have a fixed size and need no length.
    const bool withLength = type == SQLT_CHR || type == SQLT_BIN;
    // Passes the existing handle, if there is one, so the same placeholder is bound again with the
    // new type, address and size.
    api.Check(api.BindByName(FStatement.get(), &bind.Handle, error,
                             reinterpret_cast<const OraText *>(bind.Placeholder.constData()),
                             static_cast<sb4>(bind.Placeholder.size()), const_cast<void *>(data), size, type,
                             &bind.Indicator, withLength ? &bind.Length : nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
              error, "OCIBindByName");
    // Recorded so that the checks above can tell whether the next value needs a new bind.
    bind.DataType = type;
    bind.Data = data;
    bind.Size = size;
    // The charset form is set again after each new bind of a national text.
    if (bind.National && type == SQLT_CHR) {
        ub1 form = SQLCS_NCHAR;
        api.Check(api.AttrSet(bind.Handle, OCI_HTYPE_BIND, &form, 0, OCI_ATTR_CHARSET_FORM, error), error,
                  "OCIAttrSet(charset form)");
    }
    return false;
}

// Allocates the locator once per bind and creates a new session-duration temporary LOB on each
// call. It writes the whole value in one piece and binds the address of the locator.
// FreeTemporaryLobs frees the LOB after the execution.
void TOracleStatement::BindTemporaryLob(TBind &bind, bool character, const char *data, qsizetype size)
{
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    // The descriptor stays in bind.Lob for later executions; LobLocator is the raw pointer whose
    // address is bound.
    if (!bind.Lob) {
        void *locator = nullptr;
        api.Check(api.DescriptorAlloc(FProvider.Environment(), &locator, OCI_DTYPE_LOB, 0, nullptr), error,
                  "OCIDescriptorAlloc");
        bind.Lob = TOciDescriptor<OCILobLocator>(static_cast<OCILobLocator *>(locator),
                                                 TOciDescriptorFree{&api, OCI_DTYPE_LOB});
        bind.LobLocator = bind.Lob.get();
    }
    // Only a character LOB of a national parameter uses the national character set.
    const ub1 form = character && bind.National ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    api.Check(api.LobCreateTemporary(FProvider.ServiceContext(), error, bind.LobLocator, OCI_DEFAULT, form,
                                     character ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, 0, OCI_DURATION_SESSION),
              error, "OCILobCreateTemporary");
    // Marked right after creation, so if the write or the bind throws, the LOB is still freed by
    // FreeTemporaryLobs.
    bind.TemporaryLob = true;
    oraub8 bytes = static_cast<oraub8>(size);
    // With characters at 0 the amount counts bytes; character data is given as AL32UTF8, binary
    // data with charset id 0.
    oraub8 characters = 0; // the amount is given in bytes
    api.Check(api.LobWrite2(FProvider.ServiceContext(), error, bind.LobLocator, &bytes, &characters, 1,
                            const_cast<char *>(data), static_cast<oraub8>(size), OCI_ONE_PIECE, nullptr, nullptr,
                            character ? OCI_AL32UTF8_ID : 0, form),
              error, "OCILobWrite2");
    const ub2 type = character ? SQLT_CLOB : SQLT_BLOB;
    // The locator already bound as this LOB type needs no new bind; only its contents changed.
    if (bind.Handle && bind.DataType == type && bind.Data == &bind.LobLocator)
        return;
    api.Check(api.BindByName(FStatement.get(), &bind.Handle, error,
                             reinterpret_cast<const OraText *>(bind.Placeholder.constData()),
                             static_cast<sb4>(bind.Placeholder.size()), &bind.LobLocator,
                             static_cast<sb4>(sizeof(OCILobLocator *)), type, &bind.Indicator, nullptr, nullptr, 0,
                             nullptr, OCI_DEFAULT),
              error, "OCIBindByName");
    bind.DataType = type;
    bind.Data = &bind.LobLocator;
    bind.Size = static_cast<sb4>(sizeof(OCILobLocator *));
    if (form == SQLCS_NCHAR) {
        ub1 national = SQLCS_NCHAR;
        api.Check(api.AttrSet(bind.Handle, OCI_HTYPE_BIND, &national, 0, OCI_ATTR_CHARSET_FORM, error), error,
                  "OCIAttrSet(charset form)");
    }
}

// Frees every LOB marked temporary and clears the mark, keeping the locator descriptors for the
// next execution. The results of the free calls are not checked, so this can run from destructors.
void TOracleStatement::FreeTemporaryLobs() noexcept
{
    for (TBind &bind : FBinds) {
        if (!bind.TemporaryLob)
            continue;
        FProvider.Api().LobFreeTemporary(FProvider.ServiceContext(), FProvider.Error(), bind.LobLocator);
        bind.TemporaryLob = false;
    }
}

// Returns true when the statement is a query whose rows can now be fetched. It binds as many
// values as both the binds and params have.
bool TOracleStatement::Execute(const std::vector<std::unique_ptr<TUniParam>> &params)
{
    if (!FStatement)
        throw EUniError(QStringLiteral("The statement is not prepared."));
    // The temporary LOBs of this execution go when it ends, however it ends.
    struct TFreeTemporaries
    {
        TOracleStatement &Statement;
        // The guard's destructor runs whether Execute returns or throws.
        ~TFreeTemporaries() { Statement.FreeTemporaryLobs(); }
    } freeTemporaries{*this};
    // Binds in the order of the statement's placeholders, as Oracle checks
    // them: once a LOB bind has come, longer values go as LOBs too.
    bool lobBefore = false;
    // Example: a first text of 40,000 bytes goes as a CLOB and sets lobBefore, so a second text of
    // 5,000 bytes then goes as a CLOB too instead of a LONG bind.
    for (size_t i = 0; i < FBinds.size() && i < params.size(); ++i)
        lobBefore = BindValue(FBinds[i], *params[i], lobBefore) || lobBefore;
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    const bool isSelect = FStatementType == OCI_STMT_SELECT;
    // Outside a transaction, DML commits as part of its own execution; queries never do.
    const ub4 mode = isSelect || FProvider.InTransaction() ? OCI_DEFAULT : OCI_COMMIT_ON_SUCCESS;
    // A query executes with 0 iterations, so no rows are fetched before the defines exist; DML
    // runs once.
    api.Check(api.StmtExecute(FProvider.ServiceContext(), FStatement.get(), error, isSelect ? 0 : 1, 0, nullptr,
                              nullptr, mode),
              error, "OCIStmtExecute");
    ub4 rows = 0;
    api.Check(api.AttrGet(FStatement.get(), OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, error), error,
              "OCIAttrGet(row count)");
    // Queries report no affected rows.
    FRowsAffected = isSelect ? 0 : rows;
    // Lets the provider know the open transaction now holds changes; ExecuteBatch reads this back
    // through HasChanges.
    if (!isSelect)
        FProvider.NoteChanges();
    // Columns are described only on the first execution of a prepared query; the defines stay
    // bound for later executions, and Unprepare clears them.
    if (isSelect && FDefines.empty())
        Describe();
    return isSelect;
}

// Reads the column count and defines each column in turn. DefineColumn adds exactly one define and
// one column info per position, so index i of FDefines matches FColumns[i] and the column number
// of Value.
void TOracleStatement::Describe()
{
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    ub4 count = 0;
    api.Check(api.AttrGet(FStatement.get(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, error), error,
              "OCIAttrGet(column count)");
    FDefines.clear();
    FDefines.reserve(count);
    FColumns.clear();
    FColumns.reserve(count);
    for (ub4 position = 1; position <= count; ++position) {
        void *param = nullptr;
        api.Check(api.ParamGet(FStatement.get(), OCI_HTYPE_STMT, error, &param, position), error, "OCIParamGet");
        // Frees the column's parameter descriptor at the end of each iteration, and also when
        // DefineColumn throws.
        TOciDescriptor<OCIParam> owner(static_cast<OCIParam *>(param), TOciDescriptorFree{&api, OCI_DTYPE_PARAM});
        DefineColumn(position, owner.get());
    }
}

// Reads the column's type, name, sizes, precision, scale and character set form. It maps them to a
// database type name and a field type, picks a fetch buffer and defines the column by position.
// Numbers, dates, timestamps, intervals and rowids keep the text define type and arrive as text in
// the buffer.
void TOracleStatement::DefineColumn(ub4 position, OCIParam *param)
{
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    ub2 type = 0, dataSize = 0, charSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 charsetForm = 0;
    OraText *name = nullptr;
    ub4 nameLength = 0;
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, error), error, "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, error), error, "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, error), error, "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, error), error,
              "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, error), error, "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &charsetForm, nullptr, OCI_ATTR_CHARSET_FORM, error), error,
              "OCIAttrGet");
    api.Check(api.AttrGet(param, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE, error), error,
              "OCIAttrGet");

    TUniColumnInfo info;
    info.Name = QString::fromUtf8(reinterpret_cast<const char *>(name), nameLength);
    info.Precision = precision;
    info.Scale = scale;
    const bool national = charsetForm == SQLCS_NCHAR;
    const bool wide = national || FProvider.UseUnicode();
    // Added before the switch, so an unsupported column still has its entry at this index.
    TDefine &define = FDefines.emplace_back();
    define.DataType = SQLT_CHR;
    // The default text buffer, used for numbers, dates, timestamps and intervals fetched as text.
    int bufferSize = 64;
    ub4 lobDescriptor = 0;
    switch (type) {
    case SQLT_CHR:
    case SQLT_AFC:
        info.DatabaseType = type == SQLT_AFC ? (national ? "NCHAR" : "CHAR") : (national ? "NVARCHAR2" : "VARCHAR2");
        info.DataType = type == SQLT_AFC ? (wide ? ftFixedWideChar : ftFixedChar) : (wide ? ftWideString : ftString);
        // Uses the length in characters when the column gives one. Example: a column of 100
        // characters gets a buffer of 400 bytes.
        info.Size = charSize > 0 ? charSize : dataSize;
        bufferSize = std::max(1, info.Size * 4); // AL32UTF8 takes up to four bytes a character
        break;
    case SQLT_NUM:
        info.DatabaseType = QStringLiteral("NUMBER");
        // Example: NUMBER(5) becomes ftInteger, NUMBER(12) ftLargeint, NUMBER(20) ftFMTBcd,
        // NUMBER(10,2) ftFloat and NUMBER(20,4) ftFMTBcd. A NUMBER with precision 0 and scale 0
        // goes to the else branch and becomes ftFloat.
        if (scale == 0 && precision > 0)
            info.DataType = precision <= 9 ? ftInteger : precision <= 18 ? ftLargeint : ftFMTBcd;
        else
            info.DataType = precision > 15 ? ftFMTBcd : ftFloat;
        break;
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE:
        info.DatabaseType = type == SQLT_IBFLOAT ? "BINARY_FLOAT" : "BINARY_DOUBLE";
        info.DataType = ftFloat;
        break;
    case SQLT_DAT:
        info.DatabaseType = QStringLiteral("DATE");
        info.DataType = ftDateTime;
        break;
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_LTZ:
        info.DatabaseType = type == SQLT_TIMESTAMP ? "TIMESTAMP" : "TIMESTAMP WITH LOCAL TIME ZONE";
        info.DataType = ftTimeStamp;
        break;
    case SQLT_TIMESTAMP_TZ:
        info.DatabaseType = QStringLiteral("TIMESTAMP WITH TIME ZONE");
        info.DataType = ftTimeStampOffset;
        // This type gets a larger text buffer than the 64-byte default.
        bufferSize = 96;
        break;
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS:
        info.DatabaseType = QStringLiteral("INTERVAL");
        info.DataType = ftString;
        break;
    case SQLT_RID:
    case SQLT_RDD:
        info.DatabaseType = QStringLiteral("ROWID");
        info.DataType = ftString;
        bufferSize = 4000;
        break;
    case SQLT_LNG:
        info.DatabaseType = QStringLiteral("LONG");
        info.DataType = wide ? ftWideMemo : ftMemo;
        // A LONG longer than this buffer makes Fetch throw, because its indicator is then not 0.
        bufferSize = KLongFetchSize;
        break;
    case SQLT_BIN:
        info.DatabaseType = QStringLiteral("RAW");
        info.DataType = ftVarBytes;
        info.Size = dataSize;
        define.DataType = SQLT_BIN;
        // RAW comes as bytes sized to the column, with at least 1 byte.
        bufferSize = std::max<int>(1, dataSize);
        break;
    case SQLT_LBI:
        info.DatabaseType = QStringLiteral("LONG RAW");
        info.DataType = ftBlob;
        define.DataType = SQLT_LBI;
        bufferSize = KLongFetchSize;
        break;
    case SQLT_CLOB:
    case SQLT_BLOB:
        info.DatabaseType = type == SQLT_BLOB ? "BLOB" : national ? "NCLOB" : "CLOB";
        info.DataType = type == SQLT_BLOB ? ftOraBlob : ftOraClob;
        define.DataType = type;
        define.CharacterLob = type == SQLT_CLOB;
        define.Form = national ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        // LOB columns are defined as locators; Fetch reads their contents through ReadLob.
        lobDescriptor = OCI_DTYPE_LOB;
        break;
    case SQLT_BFILEE:
        info.DatabaseType = QStringLiteral("BFILE");
        info.DataType = ftBlob;
        define.DataType = SQLT_BFILEE;
        // A BFILE is defined with a locator but marked unreadable, so Fetch never reads it and
        // Value returns no value.
        define.Unreadable = true;
        lobDescriptor = OCI_DTYPE_FILE;
        break;
    default: {
        // Objects and XMLType, REF, JSON, VECTOR, BOOLEAN and types to come
        // stay in the result, shown by a marker instead of failing the query.
        static const std::map<ub2, const char *> names{
            {SQLT_NTY, "object"}, {110, "REF"}, {SQLT_JSON, "JSON"}, {SQLT_VEC, "VECTOR"}, {SQLT_BOL, "BOOLEAN"}};
        const auto known = names.find(type);
        info.DatabaseType = known != names.end() ? QLatin1String(known->second) : QStringLiteral("type %1").arg(type);
        info.DataType = ftString;
        define.Unreadable = true;
        // The marker text goes in the buffer that Value returns for this column on every row.
        define.Buffer = QStringLiteral("(%1: not supported)").arg(info.DatabaseType).toUtf8();
        FColumns.push_back(std::move(info));
        // Returns before DefineByPos, so this column has no define handle and gets no data at
        // fetch.
        return; // not defined: OCI fetches only the defined columns
    }
    }

    void *value = nullptr;
    sb4 valueSize = 0;
    if (lobDescriptor != 0) {
        void *locator = nullptr;
        api.Check(api.DescriptorAlloc(FProvider.Environment(), &locator, lobDescriptor, 0, nullptr), error,
                  "OCIDescriptorAlloc");
        define.Lob = TOciDescriptor<OCILobLocator>(static_cast<OCILobLocator *>(locator),
                                                   TOciDescriptorFree{&api, lobDescriptor});
        define.LobLocator = define.Lob.get();
        // Value and valueSize point at the locator pointer, not a data buffer.
        value = &define.LobLocator; // the define names the variable holding the locator
        valueSize = sizeof(OCILobLocator *);
    } else {
        define.Buffer.resize(bufferSize);
        value = define.Buffer.data();
        valueSize = bufferSize;
    }
    OCIDefine *handle = nullptr;
    // The client sets the indicator on each fetch, which Fetch and Value read. Length is set only
    // for buffer columns; LOB columns get their length from ReadLob.
    api.Check(api.DefineByPos(FStatement.get(), &handle, error, position, value, valueSize, define.DataType,
                              &define.Indicator, lobDescriptor != 0 ? nullptr : &define.Length, nullptr, OCI_DEFAULT),
              error, "OCIDefineByPos");
    // National columns come in the national character set, which holds what
    // the database character set may not.
    if (national && define.DataType != SQLT_BIN && define.DataType != SQLT_LBI && define.DataType != SQLT_BLOB
        && define.DataType != SQLT_BFILEE) {
        ub1 form = SQLCS_NCHAR;
        api.Check(api.AttrSet(handle, OCI_HTYPE_DEFINE, &form, 0, OCI_ATTR_CHARSET_FORM, error), error,
                  "OCIAttrSet(charset form)");
    }
    FColumns.push_back(std::move(info));
}

// Reads the whole LOB in one piece into the define's buffer. Example: a CLOB of 1,000 characters
// gets a 4,000-byte buffer and is read by character count; the buffer is then cut to the bytes
// actually read, such as 1,200. A BLOB of 500 bytes reads 500 bytes into 500.
void TOracleStatement::ReadLob(TDefine &define)
{
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    oraub8 length = 0; // characters for CLOB, bytes for BLOB
    api.Check(api.LobGetLength2(FProvider.ServiceContext(), error, define.LobLocator, &length), error,
              "OCILobGetLength2");
    // An empty LOB gives an empty buffer without a read.
    if (length == 0) {
        define.Buffer.resize(0);
        return;
    }
    const oraub8 capacity = define.CharacterLob ? length * 4 : length;
    define.Buffer.resize(static_cast<qsizetype>(capacity));
    oraub8 bytes = define.CharacterLob ? 0 : length;
    oraub8 characters = define.CharacterLob ? length : 0;
    api.Check(api.LobRead2(FProvider.ServiceContext(), error, define.LobLocator, &bytes, &characters, 1,
                           define.Buffer.data(), capacity, OCI_ONE_PIECE, nullptr, nullptr,
                           define.CharacterLob ? OCI_AL32UTF8_ID : 0, define.Form),
              error, "OCILobRead2");
    // The result is never set larger than the buffer, even if the read reports more bytes.
    define.Buffer.resize(static_cast<qsizetype>(std::min(bytes, capacity)));
}

// Fetches one row per call and returns false at the end of the rows or when nothing is prepared.
// After a row arrives, it reads each non-NULL LOB and rejects any buffer value that did not fit.
bool TOracleStatement::Fetch()
{
    if (!FStatement)
        return false;
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    const sword status = api.StmtFetch2(FStatement.get(), error, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    if (status == OCI_NO_DATA)
        return false;
    api.Check(status, error, "OCIStmtFetch2");
    for (size_t i = 0; i < FDefines.size(); ++i) {
        TDefine &define = FDefines[i];
        // NULL values and unreadable columns keep their buffers untouched.
        if (define.Indicator == -1 || define.Unreadable)
            continue;
        if (define.Lob)
            ReadLob(define);
        else if (define.Indicator != 0)
            throw EUniError(QStringLiteral("The value of column %1 is longer than %2 bytes and cannot be read.")
                                .arg(FColumns[i].Name)
                                .arg(define.Buffer.size()));
    }
    return true;
}

// Returns a view into the define's buffer, which stays valid until the next Fetch or Unprepare.
// The marker check comes first, because unsupported types have Unreadable set too; an unreadable
// column with an empty buffer, such as a BFILE, returns the empty raw value, like NULL.
TUniRawValue TOracleStatement::Value(int column) const
{
    const TDefine &define = FDefines.at(column);
    if (define.Unreadable && !define.Buffer.isEmpty())
        return TUniRawValue{false, QByteArrayView(define.Buffer)}; // the marker of an unsupported type
    if (define.Indicator == -1 || define.Unreadable)
        return TUniRawValue{};
    // A LOB's buffer was already cut to its data by ReadLob; other columns use the length the
    // client set at fetch.
    const qsizetype size = define.Lob ? define.Buffer.size() : define.Length;
    return TUniRawValue{false, QByteArrayView(define.Buffer.constData(), size)};
}

void TOracleStatement::CloseCursor() noexcept
{
    // Fetching zero rows cancels the cursor and frees its server resources.
    if (FStatement && FStatementType == OCI_STMT_SELECT)
        FProvider.Api().StmtFetch2(FStatement.get(), FProvider.Error(), 0, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
}

namespace {

// How the values of one parameter travel in an array: one type for all rows.
enum class TArrayKind { Null, Integer, Float, Text, Binary, None };

// Null stays its own kind so that Combine lets NULL rows join any other kind.
TArrayKind ArrayKindOf(TParamValueKind kind)
{
    switch (kind) {
    case TParamValueKind::Null: return TArrayKind::Null;
    case TParamValueKind::Integer: return TArrayKind::Integer;
    case TParamValueKind::Float: return TArrayKind::Float;
    case TParamValueKind::Binary: return TArrayKind::Binary;
    default: return TArrayKind::Text; // texts, decimals and dates travel as text
    }
}

// Integers beside texts travel as text (the server reads them as it reads a
// decimal); other mixtures have no common type.
TArrayKind Combine(TArrayKind a, TArrayKind b)
{
    // Example: Null with Integer gives Integer, Integer with Text gives Text, and Float with Text
    // or Binary with Text gives None.
    if (a == b || b == TArrayKind::Null)
        return a;
    if (a == TArrayKind::Null)
        return b;
    if ((a == TArrayKind::Integer && b == TArrayKind::Text) || (a == TArrayKind::Text && b == TArrayKind::Integer))
        return TArrayKind::Text;
    return TArrayKind::None;
}

} // namespace

// Builds one array per bind with count elements, where rows[r][p] is parameter p of row r. It
// returns false, sending the batch down the row-by-row path, when a parameter's values share no
// kind or a text or byte value exceeds 4,000 bytes.
bool TOracleStatement::FillArrays(const std::vector<TUniParamRow> &rows, int count)
{
    FArrays.resize(FBinds.size());
    for (std::size_t p = 0; p < FBinds.size(); ++p) {
        TArrayKind kind = TArrayKind::Null;
        // Stops scanning the rows as soon as no common kind remains.
        for (int r = 0; r < count && kind != TArrayKind::None; ++r)
            kind = Combine(kind, ArrayKindOf(rows[std::size_t(r)][p]->Kind()));
        if (kind == TArrayKind::None)
            return false;
        TArrayBind &array = FArrays[p];
        array.Indicators.assign(std::size_t(count), 0);
        array.Lengths.assign(std::size_t(count), 0);
        // The national flag of the whole column is taken from its first row.
        FBinds[p].National = count > 0 && rows[0][p]->National();
        switch (kind) {
        case TArrayKind::Integer:
        case TArrayKind::Float: {
            array.DataType = kind == TArrayKind::Integer ? SQLT_INT : SQLT_FLT;
            // Each element takes 8 bytes, holding a qint64 or a double copied in as is; a NULL
            // element's bytes are left as they are and its indicator -1 makes it NULL.
            array.Size = 8;
            array.Data.resize(qsizetype(count) * 8);
            for (int r = 0; r < count; ++r) {
                const TUniParam &param = *rows[std::size_t(r)][p];
                char *element = array.Data.data() + qsizetype(r) * 8;
                if (param.IsNull()) {
                    array.Indicators[std::size_t(r)] = -1;
                } else if (kind == TArrayKind::Integer) {
                    const qint64 value = param.Int();
                    std::memcpy(element, &value, 8);
                } else {
                    const double value = param.Float();
                    std::memcpy(element, &value, 8);
                }
            }
            break;
        }
        case TArrayKind::Null:
        case TArrayKind::Text:
        // A column that is NULL in every row binds as text of 1 byte with every indicator at -1.
        case TArrayKind::Binary: {
            // Two passes: the element size is the longest value's, and no
            // element may make the bind a LONG.
            array.DataType = kind == TArrayKind::Binary ? SQLT_BIN : SQLT_CHR;
            QByteArray values;
            std::vector<qsizetype> ends(std::size_t(count), 0);
            qsizetype longest = 1;
            for (int r = 0; r < count; ++r) {
                const TUniParam &param = *rows[std::size_t(r)][p];
                if (param.IsNull()) {
                    array.Indicators[std::size_t(r)] = -1;
                } else if (kind == TArrayKind::Binary) {
                    values += param.Bytes();
                } else if (param.Kind() == TParamValueKind::Integer) {
                    // An integer among texts is written as its decimal digits.
                    values += QByteArray::number(param.Int());
                } else if (param.Kind() == TParamValueKind::Text || param.Kind() == TParamValueKind::Decimal
                           || param.Kind() == TParamValueKind::LongText) {
                    EncodeUtf8Into(param.Text(), FScratch);
                    values += FScratch;
                } else {
                    param.WriteDateText(FScratch, true);
                    values += FScratch;
                }
                // ends holds the running end of each value in values, so a value's length is the
                // difference from the previous end. Example: "ab", NULL, "xyz" give ends 2, 2, 5,
                // lengths 2, 0, 3 and longest 3.
                ends[std::size_t(r)] = values.size();
                const qsizetype length = values.size() - (r > 0 ? ends[std::size_t(r - 1)] : 0);
                // A longer element would make the array bind a LONG, so the whole batch goes row
                // by row instead.
                if (length > KMaxSqlString)
                    return false;
                longest = std::max(longest, length);
            }
            array.Size = static_cast<sb4>(longest);
            // The buffer is zero-filled, and each value is copied into its own fixed-width slot of
            // the longest value's size; the example above gives 9 bytes: "ab", then a zeroed slot,
            // then "xyz".
            array.Data.fill('\0', qsizetype(count) * longest);
            for (int r = 0; r < count; ++r) {
                const qsizetype begin = r > 0 ? ends[std::size_t(r - 1)] : 0;
                const qsizetype length = ends[std::size_t(r)] - begin;
                std::memcpy(array.Data.data() + qsizetype(r) * longest, values.constData() + begin, std::size_t(length));
                // Lengths are at most 4,000, so they fit the ub2.
                array.Lengths[std::size_t(r)] = static_cast<ub2>(length);
            }
            break;
        }
        case TArrayKind::None: return false;
        }
    }
    return true;
}

// Binds every placeholder to its array and runs the first iterations rows in one execution. Failed
// rows go to result through SetFailed and the others through SetDone with their row counts. It
// needs FillArrays to have built arrays with at least iterations elements.
void TOracleStatement::ExecuteArrays(int iterations, TUniBatchResult &result)
{
    const TOciApi &api = FProvider.Api();
    OCIError *error = FProvider.Error();
    for (std::size_t p = 0; p < FBinds.size(); ++p) {
        TBind &bind = FBinds[p];
        TArrayBind &array = FArrays[p];
        const bool withLength = array.DataType == SQLT_CHR || array.DataType == SQLT_BIN;
        api.Check(api.BindByName(FStatement.get(), &bind.Handle, error,
                                 reinterpret_cast<const OraText *>(bind.Placeholder.constData()),
                                 static_cast<sb4>(bind.Placeholder.size()), array.Data.data(), array.Size,
                                 array.DataType, array.Indicators.data(), withLength ? array.Lengths.data() : nullptr,
                                 nullptr, 0, nullptr, OCI_DEFAULT),
                  error, "OCIBindByName");
        if (bind.National && array.DataType == SQLT_CHR) {
            ub1 form = SQLCS_NCHAR;
            api.Check(api.AttrSet(bind.Handle, OCI_HTYPE_BIND, &form, 0, OCI_ATTR_CHARSET_FORM, error), error,
                      "OCIAttrSet(charset form)");
        }
        // The bind now reads the arrays (their values and indicators): the
        // next single execution must bind anew, a NULL included.
        bind.Handle = nullptr;
        bind.DataType = 0;
        bind.Data = nullptr;
    }
    // OCI_BATCH_ERRORS lets the execution go on past failing rows, which are then read back from
    // the statement's DML error attributes.
    const sword status = api.StmtExecute(FProvider.ServiceContext(), FStatement.get(), error, ub4(iterations), 0,
                                         nullptr, nullptr, OCI_BATCH_ERRORS | OCI_RETURN_ROW_COUNT_ARRAY);
    api.Check(status, error, "OCIStmtExecute");
    ub4 failures = 0;
    api.Check(api.AttrGet(FStatement.get(), OCI_HTYPE_STMT, &failures, nullptr, OCI_ATTR_NUM_DML_ERRORS, error), error,
              "OCIAttrGet(DML errors)");
    std::vector<bool> failed(std::size_t(iterations), false);
    // The handle for the error records is allocated on the first batch with failures and kept for
    // later batches.
    if (failures > 0 && !FBatchError) {
        void *handle = nullptr;
        api.Check(api.HandleAlloc(FProvider.Environment(), &handle, OCI_HTYPE_ERROR, 0, nullptr), error,
                  "OCIHandleAlloc(error)");
        FBatchError = TOciHandle<OCIError>(static_cast<OCIError *>(handle), TOciHandleFree{&api, OCI_HTYPE_ERROR});
    }
    for (ub4 i = 0; i < failures; ++i) {
        void *record = FBatchError.get();
        api.Check(api.ParamGet(error, OCI_HTYPE_ERROR, error, &record, i), error, "OCIParamGet(batch error)");
        ub4 offset = 0;
        api.Check(api.AttrGet(FBatchError.get(), OCI_HTYPE_ERROR, &offset, nullptr, OCI_ATTR_DML_ROW_OFFSET, error),
                  error, "OCIAttrGet(row offset)");
        // An offset outside the executed rows ends the batch with an error instead of marking a
        // row.
        if (offset >= ub4(iterations))
            throw EUniError(QStringLiteral("OCIStmtExecute reported an error for row %1 of %2.").arg(offset).arg(iterations));
        // Check with OCI_ERROR turns this record into an EUniError carrying its Oracle error text,
        // which is then stored for the row. A lost connection is rethrown instead, ending the
        // batch.
        try {
            api.Check(OCI_ERROR, FBatchError.get(), "OCIStmtExecute");
        } catch (const EUniError &e) {
            if (IsConnectionLost(e))
                throw;
            result.SetFailed(int(offset), e);
            failed[offset] = true;
        }
    }
    const oraub8 *counts = nullptr;
    ub4 countCount = 0;
    api.Check(api.AttrGet(FStatement.get(), OCI_HTYPE_STMT, &counts, &countCount, OCI_ATTR_DML_ROW_COUNT_ARRAY, error),
              error, "OCIAttrGet(row counts)");
    // Each row that did not fail gets its row count from the server, or 1 when the count array has
    // no entry for it.
    for (int r = 0; r < iterations; ++r)
        if (!failed[std::size_t(r)])
            result.SetDone(r, counts && ub4(r) < countCount ? qint64(counts[r]) : 1);
}

// Uses arrays only for DML of more than one row inside a transaction whose values FillArrays can
// pack; otherwise each row goes through the base class's path. With an error limit, the rows after
// the row that reaches the limit are undone and the rows up to it are run again.
void TOracleStatement::ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                                    TUniBatchResult &result, bool commitWhenClean)
{
    if (!FStatement || FStatementType == OCI_STMT_SELECT || count <= 1 || !FProvider.InTransaction()
        || !FillArrays(rows, count)) {
        TUniStatement::ExecuteBatch(rows, count, maxFailures, result, commitWhenClean);
        FProvider.NoteChanges();
        return;
    }
    // Frees any temporary LOBs still held, since the array path binds no LOBs.
    FreeTemporaryLobs();
    result.Reset(count);
    // With an error limit the rows after the limit's row must not stay:
    // they are taken back with the transaction when it holds nothing else
    // yet (the usual case: a batch ends where a commit is due), else with a
    // savepoint taken before.
    const bool fresh = !FProvider.HasChanges();
    // With no changes yet in the transaction, rolling back the whole transaction undoes only this
    // batch, so a savepoint is needed only when earlier changes must stay.
    if (maxFailures > 0 && !fresh)
        FProvider.ExecuteText("SAVEPOINT quillmere_batch");
    ExecuteArrays(count, result);
    FProvider.NoteChanges();
    if (maxFailures <= 0 || result.Failures() < maxFailures)
        return;
    // Example: 10 rows with a limit of 2 and failures at rows 3 and 6 give stop 6; rows 7 to 9 are
    // undone, and rows 0 to 6 run again. When stop is 9, no row follows it, so the result is kept.
    const int stop = result.NthFailure(maxFailures);
    if (stop >= count - 1)
        return;
    if (fresh) {
        // The transaction is started again after the rollback, so the provider stays in a
        // transaction for the rows run again.
        FProvider.Rollback();
        FProvider.StartTransaction();
    } else {
        FProvider.ExecuteText("ROLLBACK TO SAVEPOINT quillmere_batch");
    }
    // The result is cleared before the rerun so that it only describes the rows run again.
    result.Reset(count);
    ExecuteArrays(stop + 1, result);
    FProvider.NoteChanges();
}
