#pragma once

// Our declarations of the Oracle Call Interface functions and constants the
// Oracle provider uses, written from Oracle's OCI documentation (OCI
// Programmer's Guide: "OCI Relational Functions", "Handle and Descriptor
// Attributes", "Data Types"). Only what we call is here. The provider loads
// the functions at run time; the fake OCI library used by the tests exports
// functions of exactly these types.

#include <cstddef>
#include <cstdint>

extern "C" {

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

// Opaque handles and descriptors.
struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCISnapshot;

// Function return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_STILL_EXECUTING = -3123;

// Modes.
constexpr ub4 OCI_DEFAULT = 0x00;
constexpr ub4 OCI_THREADED = 0x01;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub4 OCI_BATCH_ERRORS = 0x80;               // OCIStmtExecute: every iteration runs
constexpr ub4 OCI_RETURN_ROW_COUNT_ARRAY = 0x100000; // OCIStmtExecute: a row count per iteration
constexpr ub4 OCI_SYSDBA = 0x02;  // OCISessionBegin
constexpr ub4 OCI_SYSOPER = 0x04; // OCISessionBegin
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub1 OCI_ONE_PIECE = 0;

// Handle types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;

// Descriptor types.
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_NUM_DML_ERRORS = 73;        // statement: failed iterations of OCI_BATCH_ERRORS
constexpr ub4 OCI_ATTR_DML_ROW_OFFSET = 74;        // error record: its iteration, from 0
constexpr ub4 OCI_ATTR_DML_ROW_COUNT_ARRAY = 469;  // statement: ub8 row counts, one per iteration
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;

// Statement types (OCI_ATTR_STMT_TYPE).
constexpr ub2 OCI_STMT_SELECT = 1;

// Character sets and forms.
constexpr ub2 OCI_AL32UTF8_ID = 873; // the character set id of AL32UTF8
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;

// External data types (SQLT codes) for binds, defines and describes.
constexpr ub2 SQLT_CHR = 1;   // VARCHAR2 / text with length
constexpr ub2 SQLT_NUM = 2;   // NUMBER
constexpr ub2 SQLT_INT = 3;   // signed integer
constexpr ub2 SQLT_FLT = 4;   // floating point
constexpr ub2 SQLT_LNG = 8;   // LONG / long text
constexpr ub2 SQLT_RID = 11;  // ROWID
constexpr ub2 SQLT_DAT = 12;  // DATE
constexpr ub2 SQLT_BFLOAT = 21;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;  // RAW
constexpr ub2 SQLT_LBI = 24;  // LONG RAW / long binary
constexpr ub2 SQLT_AFC = 96;  // CHAR
constexpr ub2 SQLT_IBFLOAT = 100; // BINARY_FLOAT
constexpr ub2 SQLT_IBDOUBLE = 101; // BINARY_DOUBLE
constexpr ub2 SQLT_RDD = 104; // ROWID descriptor
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_NTY = 108;  // named types: objects, XMLType
constexpr ub2 SQLT_JSON = 119;
constexpr ub2 SQLT_VEC = 127;  // VECTOR
constexpr ub2 SQLT_BOL = 252;  // BOOLEAN
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// Temporary LOBs.
constexpr ub1 OCI_TEMP_BLOB = 1;
constexpr ub1 OCI_TEMP_CLOB = 2;
constexpr OCIDuration OCI_DURATION_SESSION = 10;

// Function types, one per OCI call we make.
using TOCIEnvNlsCreate = sword (*)(OCIEnv **envp, ub4 mode, void *ctxp, void *(*malocfp)(void *, size_t),
                                   void *(*ralocfp)(void *, void *, size_t), void (*mfreefp)(void *, void *),
                                   size_t xtramemsz, void **usrmempp, ub2 charset, ub2 ncharset);
using TOCIHandleAlloc = sword (*)(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **usrmempp);
using TOCIHandleFree = sword (*)(void *hndlp, ub4 type);
using TOCIDescriptorAlloc = sword (*)(const void *parenth, void **descpp, ub4 type, size_t xtramem_sz,
                                      void **usrmempp);
using TOCIDescriptorFree = sword (*)(void *descp, ub4 type);
using TOCIAttrSet = sword (*)(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                              OCIError *errhp);
using TOCIAttrGet = sword (*)(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                              OCIError *errhp);
using TOCIServerAttach = sword (*)(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len,
                                   ub4 mode);
using TOCIServerDetach = sword (*)(OCIServer *srvhp, OCIError *errhp, ub4 mode);
using TOCISessionBegin = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode);
using TOCISessionEnd = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
using TOCIServerVersion = sword (*)(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype);
using TOCIClientVersion = void (*)(sword *major_version, sword *minor_version, sword *update_num, sword *patch_num,
                                   sword *port_update_num);
using TOCIStmtPrepare2 = sword (*)(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext,
                                   ub4 stmt_len, const OraText *key, ub4 keylen, ub4 language, ub4 mode);
using TOCIStmtRelease = sword (*)(OCIStmt *stmthp, OCIError *errhp, const OraText *key, ub4 keylen, ub4 mode);
using TOCIBindByName = sword (*)(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder,
                                 sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp,
                                 ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode);
using TOCIStmtExecute = sword (*)(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                                  const OCISnapshot *snap_in, OCISnapshot *snap_out, ub4 mode);
using TOCIDefineByPos = sword (*)(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep,
                                  sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode);
using TOCIParamGet = sword (*)(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);
using TOCIStmtFetch2 = sword (*)(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4 scrollOffset,
                                 ub4 mode);
using TOCITransCommit = sword (*)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
using TOCITransRollback = sword (*)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
// hndlp: the service context or the server context whose running call is to stop.
using TOCIBreak = sword (*)(void *hndlp, OCIError *errhp);
using TOCIErrorGet = sword (*)(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp,
                               ub4 bufsiz, ub4 type);
using TOCILobGetLength2 = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *lenp);
using TOCILobRead2 = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                               oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *ctxp,
                               sb4 (*cbfp)(void *ctxp, const void *bufp, oraub8 lenp, ub1 piecep, void **changed_bufpp,
                                           oraub8 *changed_lenp),
                               ub2 csid, ub1 csfrm);
using TOCILobWrite2 = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp,
                                oraub8 *char_amtp, oraub8 offset, void *bufp, oraub8 buflen, ub1 piece, void *ctxp,
                                sb4 (*cbfp)(void *ctxp, void *bufp, oraub8 *lenp, ub1 *piecep, void **changed_bufpp,
                                            oraub8 *changed_lenp),
                                ub2 csid, ub1 csfrm);
using TOCILobCreateTemporary = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub2 csid, ub1 csfrm,
                                         ub1 lobtype, boolean cache, OCIDuration duration);
using TOCILobFreeTemporary = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp);

} // extern "C"
