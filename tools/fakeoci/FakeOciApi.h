#pragma once

// The fake client library's own declarations of the Oracle Call Interface,
// written from Oracle's documentation (Oracle Call Interface Programmer's
// Guide: "OCI Relational Functions", "LOB Functions", "Handle and Descriptor
// Attributes", "Data Types"; Database Error Messages for the ORA- texts). It
// shares nothing with the product's declarations: a test compares both
// tables, so that a typo on either side shows instead of agreeing with itself.

#include <cstddef>

namespace Oci {

using sword = int;
using ub1 = unsigned char;
using sb1 = signed char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using oraub8 = unsigned long long;
using OraText = unsigned char;
using boolean = int;
using OCIDuration = ub2;

// These handle types are declared but never defined here, so code using this header can only hold
// and pass pointers to them.
struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCILobLocator;
struct OCISnapshot;

// Return codes.
inline constexpr sword OCI_SUCCESS = 0;
// Both 0 and 1 mean the call succeeded, so a caller that treats any nonzero result as failure
// would reject warnings.
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_NO_DATA = 100;
// A failed call leaves its details on the error handle passed to it, which OCIErrorGet then reads.
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;
inline constexpr sword OCI_STILL_EXECUTING = -3123;

// Modes and flags.
inline constexpr ub4 OCI_DEFAULT = 0x00000000;
// Mode values are single bits meant to be ORed together; for example OCI_COMMIT_ON_SUCCESS |
// OCI_BATCH_ERRORS gives the mode 0xA0 for OCIStmtExecute.
inline constexpr ub4 OCI_THREADED = 0x00000001;
inline constexpr ub4 OCI_DESCRIBE_ONLY = 0x00000010;
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x00000020;
inline constexpr ub4 OCI_BATCH_ERRORS = 0x00000080;
inline constexpr ub4 OCI_RETURN_ROW_COUNT_ARRAY = 0x00100000;
inline constexpr ub4 OCI_SYSDBA = 0x00000002;
inline constexpr ub4 OCI_SYSOPER = 0x00000004;
inline constexpr ub4 OCI_STMT_CACHE = 0x00000040;
// The credential kinds are enumerated values, not bits, passed as credt to OCISessionBegin.
inline constexpr ub4 OCI_CRED_RDBMS = 1;
inline constexpr ub4 OCI_CRED_EXT = 2;
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub2 OCI_FETCH_NEXT = 0x02;
// Piece codes drive piecewise LOB transfer: a single call uses OCI_ONE_PIECE, while a split
// transfer goes first, then next, then last, and the callbacks receive the same codes.
inline constexpr ub1 OCI_ONE_PIECE = 0;
inline constexpr ub1 OCI_FIRST_PIECE = 1;
inline constexpr ub1 OCI_NEXT_PIECE = 2;
inline constexpr ub1 OCI_LAST_PIECE = 3;

// Handle types.
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_BIND = 5;
inline constexpr ub4 OCI_HTYPE_DEFINE = 6;
inline constexpr ub4 OCI_HTYPE_DESCRIBE = 7;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;

// Descriptor types.
inline constexpr ub4 OCI_DTYPE_LOB = 50;
inline constexpr ub4 OCI_DTYPE_SNAP = 51;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;
inline constexpr ub4 OCI_DTYPE_ROWID = 54;
inline constexpr ub4 OCI_DTYPE_FILE = 56;

// Attributes.
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
inline constexpr ub4 OCI_ATTR_DISP_SIZE = 3;
inline constexpr ub4 OCI_ATTR_NAME = 4;
inline constexpr ub4 OCI_ATTR_PRECISION = 5;
inline constexpr ub4 OCI_ATTR_SCALE = 6;
inline constexpr ub4 OCI_ATTR_SERVER = 6; // on a service context
inline constexpr ub4 OCI_ATTR_SESSION = 7; // on a service context
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
inline constexpr ub4 OCI_ATTR_USERNAME = 22;
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
inline constexpr ub4 OCI_ATTR_NUM_DML_ERRORS = 73; // on a statement, after OCI_BATCH_ERRORS
inline constexpr ub4 OCI_ATTR_DML_ROW_OFFSET = 74; // on an error record of a batch
inline constexpr ub4 OCI_ATTR_DML_ROW_COUNT_ARRAY = 469; // ub8 per iteration, after OCI_RETURN_ROW_COUNT_ARRAY
inline constexpr ub4 OCI_ATTR_CHARSET_ID = 31;
inline constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
inline constexpr ub4 OCI_ATTR_MAXDATA_SIZE = 33;
inline constexpr ub4 OCI_ATTR_STMTCACHESIZE = 176;
inline constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;

// Statement types (OCI_ATTR_STMT_TYPE).
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 OCI_STMT_UPDATE = 2;
inline constexpr ub2 OCI_STMT_DELETE = 3;
inline constexpr ub2 OCI_STMT_INSERT = 4;
inline constexpr ub2 OCI_STMT_CREATE = 5;
inline constexpr ub2 OCI_STMT_DROP = 6;
inline constexpr ub2 OCI_STMT_ALTER = 7;
inline constexpr ub2 OCI_STMT_BEGIN = 8;
inline constexpr ub2 OCI_STMT_DECLARE = 9;
inline constexpr ub2 OCI_STMT_CALL = 10;
inline constexpr ub2 OCI_STMT_MERGE = 16;

// Character set ids and forms.
inline constexpr ub2 US7ASCII_ID = 1;
inline constexpr ub2 WE8ISO8859P1_ID = 31;
inline constexpr ub2 WE8MSWIN1252_ID = 178;
inline constexpr ub2 UTF8_ID = 871;
inline constexpr ub2 AL32UTF8_ID = 873;
inline constexpr ub2 AL16UTF16_ID = 2000;
inline constexpr ub1 SQLCS_IMPLICIT = 1; // the database character set
inline constexpr ub1 SQLCS_NCHAR = 2;    // the national character set
inline constexpr ub1 SQLCS_EXPLICIT = 3;
inline constexpr ub1 SQLCS_FLEXIBLE = 4;

// External data types.
inline constexpr ub2 SQLT_CHR = 1;
inline constexpr ub2 SQLT_NUM = 2;
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
inline constexpr ub2 SQLT_STR = 5;
inline constexpr ub2 SQLT_LNG = 8;
inline constexpr ub2 SQLT_RID = 11;
inline constexpr ub2 SQLT_DAT = 12;
inline constexpr ub2 SQLT_BFLOAT = 21;
inline constexpr ub2 SQLT_BDOUBLE = 22;
inline constexpr ub2 SQLT_BIN = 23;
inline constexpr ub2 SQLT_LBI = 24;
inline constexpr ub2 SQLT_AFC = 96;
inline constexpr ub2 SQLT_IBFLOAT = 100;
inline constexpr ub2 SQLT_IBDOUBLE = 101;
inline constexpr ub2 SQLT_RDD = 104;
inline constexpr ub2 SQLT_NTY = 108;
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_BFILEE = 114;
inline constexpr ub2 SQLT_JSON = 119;
inline constexpr ub2 SQLT_VEC = 127;
inline constexpr ub2 SQLT_TIMESTAMP = 187;
inline constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
inline constexpr ub2 SQLT_INTERVAL_YM = 189;
inline constexpr ub2 SQLT_INTERVAL_DS = 190;
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;
inline constexpr ub2 SQLT_BOL = 252;

// Temporary LOBs.
inline constexpr ub1 OCI_TEMP_BLOB = 1;
inline constexpr ub1 OCI_TEMP_CLOB = 2;
inline constexpr OCIDuration OCI_DURATION_SESSION = 10;
inline constexpr OCIDuration OCI_DURATION_STATEMENT = 13;

// The largest value a character or raw bind may carry, and the largest a
// SQL VARCHAR2 or RAW takes (MAX_STRING_SIZE = STANDARD).
inline constexpr sb4 KMaxBindSize = 32767;
inline constexpr sb4 KMaxSqlString = 4000;

using OCICallbackLobRead2 = sb4 (*)(void *ctxp, const void *bufp, oraub8 lenp, ub1 piecep, void **changed_bufpp,
                                    oraub8 *changed_lenp);
using OCICallbackLobWrite2 = sb4 (*)(void *ctxp, void *bufp, oraub8 *lenp, ub1 *piecep, void **changed_bufpp,
                                     oraub8 *changed_lenp);

// The calls the fake exports, with the documented parameters.
extern "C" {
// This call runs first: the environment handle it yields is the parent for the handles allocated
// afterwards.
sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4 mode, void *ctxp, void *(*malocfp)(void *ctxp, size_t size),
                      void *(*ralocfp)(void *ctxp, void *memptr, size_t newsize),
                      void (*mfreefp)(void *ctxp, void *memptr), size_t xtramemsz, void **usrmempp, ub2 charset,
                      ub2 ncharset);
// The handle type must be one of the OCI_HTYPE_* values. The new handle is written through hndlpp
// and later released with OCIHandleFree using the same type.
sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **usrmempp);
sword OCIHandleFree(void *hndlp, ub4 type);
sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, size_t xtramem_sz, void **usrmempp);
sword OCIDescriptorFree(void *descp, ub4 type);
// The same attrtype constant means different things depending on trghndltyp.
sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, OCIError *errhp);
sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                 OCIError *errhp);
// A session starts after the server is attached and both the server and the session handle have
// been set on the service context through OCI_ATTR_SERVER and OCI_ATTR_SESSION.
sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode);
sword OCIServerDetach(OCIServer *srvhp, OCIError *errhp, ub4 mode);
sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode);
sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
sword OCIServerVersion(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype);
void OCIClientVersion(sword *major_version, sword *minor_version, sword *update_num, sword *patch_num,
                      sword *port_update_num);
// The statement handle is returned through stmthp and must go back through OCIStmtRelease rather
// than OCIHandleFree.
sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext, ub4 stmt_len,
                      const OraText *key, ub4 keylen, ub4 language, ub4 mode);
sword OCIStmtRelease(OCIStmt *stmthp, OCIError *errhp, const OraText *key, ub4 keylen, ub4 mode);
// Placeholders are matched by name. maxarr_len and curelep are used only for array binds, and
// iters in OCIStmtExecute sets how many rows of bound values run.
sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder, sb4 placeh_len,
                    void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len,
                    ub4 *curelep, ub4 mode);
// When OCI_BATCH_ERRORS is set, failed iterations are counted in OCI_ATTR_NUM_DML_ERRORS, and each
// one's row is found through OCI_ATTR_DML_ROW_OFFSET.
sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                     const OCISnapshot *snap_in, OCISnapshot *snap_out, ub4 mode);
// Define positions count select-list columns from 1.
sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep, sb4 value_sz,
                     ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode);
sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);
// Fetching past the last row returns OCI_NO_DATA, which is not an error.
sword OCIStmtFetch2(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4 scrollOffset, ub4 mode);
sword OCITransCommit(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
sword OCITransRollback(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
sword OCIBreak(void *hndlp, OCIError *errhp);
// Records are numbered from 1; pass OCI_HTYPE_ERROR as type when reading an error handle.
sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                  ub4 type);
sword OCILobGetLength2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *lenp);
// The byte and character amounts work in both directions: they go in as requests and come back as
// the amounts actually moved. The offset counts from 1.
sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp, oraub8 *char_amtp,
                  oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *ctxp, OCICallbackLobRead2 cbfp, ub2 csid,
                  ub1 csfrm);
sword OCILobWrite2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp, oraub8 *char_amtp,
                   oraub8 offset, void *bufp, oraub8 buflen, ub1 piece, void *ctxp, OCICallbackLobWrite2 cbfp,
                   ub2 csid, ub1 csfrm);
// The locator must already come from OCIDescriptorAlloc, and a temporary LOB made here is ended
// with OCILobFreeTemporary.
sword OCILobCreateTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub2 csid, ub1 csfrm, ub1 lobtype,
                            boolean cache, OCIDuration duration);
sword OCILobFreeTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp);
} // extern "C"

} // namespace Oci
