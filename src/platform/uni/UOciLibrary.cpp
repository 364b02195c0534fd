/*
 * Loads the OCI client library at run time, resolves the functions the provider calls into a
 * TOciApi table, and turns failed OCI statuses into EUniError. ResolvePath picks the library name,
 * SearchPaths expands it into the places to try, and Load opens the first place that loads,
 * caching its table per requested path for the rest of the process. Callers run TOciApi::Check on
 * each returned status; ClientVersion reads the optional version call.
 */
#include "platform/uni/UOciLibrary.h"

#include "platform/uni/UUniError.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Names the environment variable that can give the library path when no path is configured.
const char *const KEnvironmentVariable = "QUILLMERE_OCI_LIBRARY";

// Result of one load attempt: a handle on success, otherwise the platform's error text.
struct TLoadedLibrary
{
    void *Handle = nullptr;
    QString Error;
};

TLoadedLibrary OpenLibrary(const QString &path)
{
    TLoadedLibrary library;
#ifdef _WIN32
    // The QString's UTF-16 text is passed as a wide string; on failure only the numeric
    // GetLastError code is kept.
    library.Handle = reinterpret_cast<void *>(LoadLibraryW(reinterpret_cast<const wchar_t *>(path.utf16())));
    if (!library.Handle)
        library.Error = QStringLiteral("Windows error %1").arg(GetLastError());
#else
    // RTLD_NOW resolves every symbol at load, so a library with unmet dependencies fails here
    // rather than on a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    library.Handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library.Handle)
        library.Error = QString::fromLocal8Bit(dlerror());
#endif
    return library;
}

void *FindSymbol(void *library, const char *name)
{
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

template <typename TFunction>
void Resolve(void *library, const QString &path, const char *name, TFunction &function)
{
    function = reinterpret_cast<TFunction>(FindSymbol(library, name));
    // Any function missing from the library aborts with its name, so a partial table is never
    // returned.
    if (!function)
        throw EUniError(QStringLiteral("The Oracle client library \"%1\" has no function %2. Quillmere needs the "
                                       "Oracle Instant Client 12.1 or later.")
                            .arg(path, QLatin1String(name)));
}

TOciApi ResolveApi(void *library, const QString &path)
{
    TOciApi api;
    Resolve(library, path, "OCIEnvNlsCreate", api.EnvNlsCreate);
    Resolve(library, path, "OCIHandleAlloc", api.HandleAlloc);
    Resolve(library, path, "OCIHandleFree", api.HandleFree);
    Resolve(library, path, "OCIDescriptorAlloc", api.DescriptorAlloc);
    Resolve(library, path, "OCIDescriptorFree", api.DescriptorFree);
    Resolve(library, path, "OCIAttrSet", api.AttrSet);
    Resolve(library, path, "OCIAttrGet", api.AttrGet);
    Resolve(library, path, "OCIServerAttach", api.ServerAttach);
    Resolve(library, path, "OCIServerDetach", api.ServerDetach);
    Resolve(library, path, "OCISessionBegin", api.SessionBegin);
    Resolve(library, path, "OCISessionEnd", api.SessionEnd);
    Resolve(library, path, "OCIServerVersion", api.ServerVersion);
    Resolve(library, path, "OCIStmtPrepare2", api.StmtPrepare2);
    Resolve(library, path, "OCIStmtRelease", api.StmtRelease);
    Resolve(library, path, "OCIBindByName", api.BindByName);
    Resolve(library, path, "OCIStmtExecute", api.StmtExecute);
    Resolve(library, path, "OCIDefineByPos", api.DefineByPos);
    Resolve(library, path, "OCIParamGet", api.ParamGet);
    Resolve(library, path, "OCIStmtFetch2", api.StmtFetch2);
    Resolve(library, path, "OCITransCommit", api.TransCommit);
    Resolve(library, path, "OCITransRollback", api.TransRollback);
    Resolve(library, path, "OCIBreak", api.Break);
    Resolve(library, path, "OCIErrorGet", api.ErrorGet);
    Resolve(library, path, "OCILobGetLength2", api.LobGetLength2);
    Resolve(library, path, "OCILobRead2", api.LobRead2);
    Resolve(library, path, "OCILobWrite2", api.LobWrite2);
    Resolve(library, path, "OCILobCreateTemporary", api.LobCreateTemporary);
    Resolve(library, path, "OCILobFreeTemporary", api.LobFreeTemporary);
    // OCIClientVersion alone is optional: when it is absent the pointer stays null and
    // ClientVersion returns empty text.
    api.ClientVersion = reinterpret_cast<TOCIClientVersion>(FindSymbol(library, "OCIClientVersion"));
    return api;
}

} // namespace

void TOciApi::Check(sword status, OCIError *error, const char *call) const
{
    // Success with info counts as success; a caller that must act on OCI_NO_DATA or OCI_NEED_DATA
    // has to test for it before Check, which otherwise raises it as a failed status.
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return;
    if (status == OCI_ERROR && error) {
        // Reads the first error record into a zeroed 3072-byte buffer, so the text stays
        // terminated even if the call writes nothing.
        OraText text[3072] = {};
        sb4 code = 0;
        ErrorGet(error, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR);
        QString message = QString::fromUtf8(reinterpret_cast<const char *>(text)).trimmed();
        // With no text the code alone is shown, padded to five digits: 1017 gives "ORA-01017".
        if (message.isEmpty())
            message = QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0'));
        // The Oracle error code travels with the message, and IsOracleConnectionError picks
        // between the lost-connection and refused categories.
        throw EUniError(message, QString::number(code),
                        IsOracleConnectionError(code) ? TErrorCategory::ConnectionLost : TErrorCategory::TargetRefused);
    }
    // OCI_ERROR without an error handle falls through to these generic messages.
    if (status == OCI_INVALID_HANDLE)
        throw EUniError(QStringLiteral("%1 failed: invalid OCI handle").arg(QLatin1String(call)));
    throw EUniError(QStringLiteral("%1 failed with OCI status %2").arg(QLatin1String(call)).arg(status));
}

namespace OciLibrary {

QString DefaultPath()
{
#ifdef _WIN32
    return QStringLiteral("oci.dll");
#else
    return QStringLiteral("libclntsh.so");
#endif
}

QString ResolvePath(const QString &configured)
{
    // A configured path wins, then the environment variable, then the platform default name.
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    const QString fromEnvironment = qEnvironmentVariable(KEnvironmentVariable).trimmed();
    return fromEnvironment.isEmpty() ? DefaultPath() : fromEnvironment;
}

QStringList SearchPaths(const QString &path, const QString &oracleHome)
{
    // A path other than the default name is tried alone, exactly as given.
    if (path != DefaultPath())
        return {path};
#ifdef _WIN32
    QStringList paths{path};
    if (!oracleHome.isEmpty())
        paths << QDir(oracleHome).filePath(QStringLiteral("bin/oci.dll"));
    return paths;
#else
    // An Instant Client unpacked without the unversioned link has only the
    // versioned names; Oracle's own drivers try them in this order.
    QStringList names{path};
    // Example: the default gives libclntsh.so, then libclntsh.so.23.1 down to libclntsh.so.11.1,
    // eight names; with ORACLE_HOME set, the same eight under its lib folder follow, sixteen
    // places in all.
    for (const char *version : {"23.1", "21.1", "20.1", "19.1", "18.1", "12.1", "11.1"})
        names << path + u'.' + QLatin1String(version);
    QStringList paths = names;
    if (!oracleHome.isEmpty())
        for (const QString &name : std::as_const(names))
            paths << QDir(oracleHome).filePath(QStringLiteral("lib/") + name);
    return paths;
#endif
}

const TOciApi &Load(const QString &path)
{
    // The mutex guards the cache, so concurrent first loads of one path open it once; map entries
    // are never removed, so returned references stay valid for the process.
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<TOciApi>> loaded;
    QMutexLocker lock(&mutex);
    // The cache key is the requested path, not the place that actually loaded.
    if (auto found = loaded.find(path); found != loaded.end())
        return *found->second;

    // ORACLE_HOME is read again on every cache miss.
    const QStringList places = SearchPaths(path, qEnvironmentVariable("ORACLE_HOME").trimmed());
    QStringList failures;
    QString firstError;
    for (const QString &place : places) {
        TLoadedLibrary library = OpenLibrary(place);
        if (library.Handle) {
            // The handle is left open, as the resolved pointers in the cached table point into it;
            // a missing function raises from here without trying the remaining places.
            auto api = std::make_unique<TOciApi>(ResolveApi(library.Handle, place));
            return *loaded.emplace(path, std::move(api)).first->second;
        }
        // The headline shows the first place's error; every place and its error are listed below
        // it.
        if (firstError.isEmpty())
            firstError = library.Error;
        failures << QStringLiteral("  %1: %2").arg(place, library.Error);
    }
    // A failed load caches nothing, so the next call tries every place again.
    throw EUniError(QStringLiteral(
                        "Cannot load the Oracle client library \"%1\": %2\n"
                        "Install the Oracle Instant Client (the \"Basic\" or \"Basic Light\" package from "
                        "oracle.com) and add its folder to %3, or set the environment variable %4 to the full "
                        "path of %5.\nPlaces tried:\n%6")
                        .arg(path, firstError,
#ifdef _WIN32
                             QStringLiteral("PATH"),
#else
                             QStringLiteral("LD_LIBRARY_PATH (or run ldconfig on it), or set ORACLE_HOME"),
#endif
                             QLatin1String(KEnvironmentVariable), DefaultPath(), failures.join(u'\n')));
}

QString ClientVersion(const TOciApi &api)
{
    if (!api.ClientVersion)
        return {};
    sword major = 0, minor = 0, update = 0, patch = 0, port = 0;
    api.ClientVersion(&major, &minor, &update, &patch, &port);
    // Five numbers joined by dots, such as "19.3.0.0.0".
    return QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(port);
}

} // namespace OciLibrary
