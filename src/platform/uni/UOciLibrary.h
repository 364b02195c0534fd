#pragma once

#include "platform/uni/UOciDefs.h"

#include <QString>
#include <QStringList>
#include <memory>

// The OCI entry points, resolved from the loaded client library.
struct TOciApi
{
    TOCIEnvNlsCreate EnvNlsCreate = nullptr;
    TOCIHandleAlloc HandleAlloc = nullptr;
    TOCIHandleFree HandleFree = nullptr;
    TOCIDescriptorAlloc DescriptorAlloc = nullptr;
    TOCIDescriptorFree DescriptorFree = nullptr;
    TOCIAttrSet AttrSet = nullptr;
    TOCIAttrGet AttrGet = nullptr;
    TOCIServerAttach ServerAttach = nullptr;
    TOCIServerDetach ServerDetach = nullptr;
    TOCISessionBegin SessionBegin = nullptr;
    TOCISessionEnd SessionEnd = nullptr;
    TOCIServerVersion ServerVersion = nullptr;
    TOCIStmtPrepare2 StmtPrepare2 = nullptr;
    TOCIStmtRelease StmtRelease = nullptr;
    TOCIBindByName BindByName = nullptr;
    TOCIStmtExecute StmtExecute = nullptr;
    TOCIDefineByPos DefineByPos = nullptr;
    TOCIParamGet ParamGet = nullptr;
    TOCIStmtFetch2 StmtFetch2 = nullptr;
    TOCITransCommit TransCommit = nullptr;
    TOCITransRollback TransRollback = nullptr;
    TOCIBreak Break = nullptr;
    TOCIErrorGet ErrorGet = nullptr;
    TOCILobGetLength2 LobGetLength2 = nullptr;
    TOCILobRead2 LobRead2 = nullptr;
    TOCILobWrite2 LobWrite2 = nullptr;
    TOCILobCreateTemporary LobCreateTemporary = nullptr;
    TOCILobFreeTemporary LobFreeTemporary = nullptr;
    // Optional: absent from some clients; only --version asks for it.
    TOCIClientVersion ClientVersion = nullptr;

    // Raises EUniError with the "ORA-nnnnn: text" of the error handle when
    // status is an error; "call" names the OCI function for other failures.
    void Check(sword status, OCIError *error, const char *call) const;
};

// The Oracle client library (libclntsh.so, oci.dll), loaded at run time so
// that Quillmere runs without Oracle software until an Oracle target is used.
namespace OciLibrary {

// libclntsh.so on Linux, oci.dll on Windows.
QString DefaultPath();
// The library to load: the configured path when not empty, else the
// QUILLMERE_OCI_LIBRARY environment variable, else DefaultPath().
QString ResolvePath(const QString &configured);
// The places Load tries for a path: the path itself; for DefaultPath() also
// the versioned names (libclntsh.so.23.1 down to .11.1) and the same names
// in oracleHome's "lib" folder (Windows: oci.dll in its "bin" folder).
QStringList SearchPaths(const QString &path, const QString &oracleHome);
// Loads the library once per process and path (trying the places of
// SearchPaths with $ORACLE_HOME) and resolves every call we use; raises
// EUniError saying how to install the Instant Client or set its path, with
// every place tried and why it failed. A loaded client library is never unloaded: it keeps process-wide
// state (threads, signal handlers) that does not survive unloading.
const TOciApi &Load(const QString &path);
// "major.minor.update.patch.port" of the loaded client; empty when the
// client does not tell.
QString ClientVersion(const TOciApi &api);

} // namespace OciLibrary

// Owners of OCI handles and descriptors: the deleters free them through the
// library that made them.
struct TOciHandleFree
{
    const TOciApi *Api = nullptr;
    ub4 Type = 0;
    void operator()(void *handle) const noexcept { Api->HandleFree(handle, Type); }
};
template <typename T>
using TOciHandle = std::unique_ptr<T, TOciHandleFree>;

struct TOciDescriptorFree
{
    const TOciApi *Api = nullptr;
    ub4 Type = 0;
    void operator()(void *descriptor) const noexcept { Api->DescriptorFree(descriptor, Type); }
};
template <typename T>
using TOciDescriptor = std::unique_ptr<T, TOciDescriptorFree>;

// Releases a prepared statement. The session runs without OCI's statement
// cache: a statement the product reuses stays prepared in its query.
struct TOciStatementRelease
{
    const TOciApi *Api = nullptr;
    OCIError *Error = nullptr;
    void operator()(OCIStmt *statement) const noexcept
    {
        Api->StmtRelease(statement, Error, nullptr, 0, OCI_DEFAULT);
    }
};
using TOciStatement = std::unique_ptr<OCIStmt, TOciStatementRelease>;
