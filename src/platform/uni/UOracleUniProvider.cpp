/*
 * Opens and closes one Oracle session through the OCI client library loaded at run time and hands
 * its handles to the statements. Connect loads the library, creates a UTF-8 environment, allocates
 * the error, server, service context and session handles, attaches, logs on and then sets the
 * session's formats; any failure on the way runs Disconnect, which undoes only the steps the flags
 * record as done. The transaction flags are kept here and the statements report their changes
 * through them. MetaDataSql gives the catalog queries that list tables, columns, indexes and index
 * columns.
 */
#include "platform/uni/UOracleUniProvider.h"

#include <cstring>

#include "platform/ULog.h"
#include "platform/uni/UOciConnectString.h"
#include "platform/uni/UOracleStatement.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniQuery.h"

#include <QRegularExpression>
#include <cstring>

namespace {

// Accepts "true", "1", "-1" and "yes" in any case, after trimming; anything else, the empty text
// included, is false.
bool IsTrue(const QString &text)
{
    const QString value = text.trimmed().toLower();
    return value == u"true" || value == u"1" || value == u"-1" || value == u"yes";
}

// Maps the ConnectMode option, with or without its "cm" prefix, to the OCI session mode; an
// unknown or empty mode logs on normally.
ub4 SessionMode(const QString &connectMode)
{
    const QString mode = connectMode.trimmed().toLower();
    if (mode == u"cmsysdba" || mode == u"sysdba")
        return OCI_SYSDBA;
    if (mode == u"cmsysoper" || mode == u"sysoper")
        return OCI_SYSOPER;
    return OCI_DEFAULT;
}

// The values of the session that the statements rely on when they send and
// read dates and numbers as text. MongoDB dates are UTC: a date-time
// without a zone is taken as UTC, whatever zone the client runs in.
const char KSessionSetUp[] =
    "ALTER SESSION SET NLS_DATE_FORMAT='YYYY-MM-DD HH24:MI:SS' NLS_TIMESTAMP_FORMAT='YYYY-MM-DD HH24:MI:SS.FF' "
    "NLS_TIMESTAMP_TZ_FORMAT='YYYY-MM-DD HH24:MI:SS.FF TZH:TZM' NLS_NUMERIC_CHARACTERS='.,' TIME_ZONE='+00:00'";

// The SQL expression for the session's current schema, which the catalog queries use when no
// schema is given.
const char KCurrentSchema[] = "sys_context('USERENV', 'CURRENT_SCHEMA')";

} // namespace

TOracleUniProvider::~TOracleUniProvider()
{
    // Ends the session and frees every handle, so a provider never outlives its OCI objects.
    Disconnect();
}

template <typename T>
TOciHandle<T> TOracleUniProvider::AllocateHandle(ub4 type)
{
    void *handle = nullptr;
    // The handle is a child of the environment, so FEnvironment must exist before any call.
    const sword status = FApi->HandleAlloc(FEnvironment.get(), &handle, type, 0, nullptr);
    if (status != OCI_SUCCESS || !handle)
        throw EUniError(QStringLiteral("OCIHandleAlloc failed for handle type %1 (status %2)").arg(type).arg(status));
    // The owner frees the handle with the same type it was allocated with.
    return TOciHandle<T>(static_cast<T *>(handle), TOciHandleFree{FApi, type});
}

void TOracleUniProvider::Connect(const TUniConnectSettings &settings)
{
    // Loaded first: Disconnect returns at once while FApi is null, so a failed load leaves nothing
    // to undo.
    FApi = &OciLibrary::Load(OciLibrary::ResolvePath(settings.Option(QStringLiteral("ClientLibrary"))));
    FUseUnicode = IsTrue(settings.Option(QStringLiteral("UseUnicode")));
    const QByteArray connectString =
        OracleConnectString(settings.Server, settings.Port, settings.Database,
                            IsTrue(settings.Option(QStringLiteral("Direct"))))
            .toUtf8();
    try {
        OCIEnv *environment = nullptr;
        // Both character set ids are AL32UTF8, so texts and national texts cross the client in
        // UTF-8.
        const sword status = FApi->EnvNlsCreate(&environment, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                                nullptr, OCI_AL32UTF8_ID, OCI_AL32UTF8_ID);
        // Owned before the status is checked, so the catch below frees an environment even when
        // its creation failed.
        FEnvironment = TOciHandle<OCIEnv>(environment, TOciHandleFree{FApi, OCI_HTYPE_ENV});
        // Success with information leaves a usable environment; its text
        // (and an error's) is read from the environment handle.
        if (status == OCI_SUCCESS_WITH_INFO && environment)
            GetLogger().Log(LogLevel::Warn, QStringLiteral("Oracle client: ") + EnvironmentDiagnostic());
        else if (status != OCI_SUCCESS || !environment) {
            // With no environment there is nothing to read a diagnostic from, and the message
            // falls back to the raw status.
            const QString diagnostic = environment ? EnvironmentDiagnostic() : QString();
            throw EUniError(QStringLiteral("The Oracle client could not create its environment (%1); check the "
                                           "Instant Client installation and ORACLE_HOME.")
                                .arg(diagnostic.isEmpty() ? QStringLiteral("OCIEnvNlsCreate status %1").arg(status)
                                                          : diagnostic));
        }
        // FBreakError is a second error handle so that Cancel, running on another thread, never
        // shares FError with the interrupted call.
        FError = AllocateHandle<OCIError>(OCI_HTYPE_ERROR);
        FBreakError = AllocateHandle<OCIError>(OCI_HTYPE_ERROR);
        FServer = AllocateHandle<OCIServer>(OCI_HTYPE_SERVER);
        FServiceContext = AllocateHandle<OCISvcCtx>(OCI_HTYPE_SVCCTX);
        FSession = AllocateHandle<OCISession>(OCI_HTYPE_SESSION);

        FApi->Check(FApi->ServerAttach(FServer.get(), FError.get(),
                                       reinterpret_cast<const OraText *>(connectString.constData()),
                                       static_cast<sb4>(connectString.size()), OCI_DEFAULT),
                    FError.get(), "OCIServerAttach");
        // Set only after the attach succeeds, so Disconnect detaches only a server that was
        // attached.
        FAttached = true;
        FApi->Check(FApi->AttrSet(FServiceContext.get(), OCI_HTYPE_SVCCTX, FServer.get(), 0, OCI_ATTR_SERVER,
                                  FError.get()),
                    FError.get(), "OCIAttrSet(server)");

        QByteArray username = settings.Username.toUtf8();
        QByteArray password = settings.Password.toUtf8();
        FApi->Check(FApi->AttrSet(FSession.get(), OCI_HTYPE_SESSION, username.data(), static_cast<ub4>(username.size()),
                                  OCI_ATTR_USERNAME, FError.get()),
                    FError.get(), "OCIAttrSet(username)");
        FApi->Check(FApi->AttrSet(FSession.get(), OCI_HTYPE_SESSION, password.data(), static_cast<ub4>(password.size()),
                                  OCI_ATTR_PASSWORD, FError.get()),
                    FError.get(), "OCIAttrSet(password)");
        // The status is kept and checked after the password copy has been overwritten, so the copy
        // is wiped whether logon succeeds or not.
        const sword begun = FApi->SessionBegin(FServiceContext.get(), FError.get(), FSession.get(), OCI_CRED_RDBMS,
                                               SessionMode(settings.Option(QStringLiteral("ConnectMode"))));
        password.fill('\0');
        FApi->Check(begun, FError.get(), "OCISessionBegin");
        // Set before the session is put on the service context: a failure there still ends the
        // begun session in Disconnect.
        FSessionBegun = true;
        FApi->Check(FApi->AttrSet(FServiceContext.get(), OCI_HTYPE_SVCCTX, FSession.get(), 0, OCI_ATTR_SESSION,
                                  FError.get()),
                    FError.get(), "OCIAttrSet(session)");
        // Runs last, on a complete service context, because it executes a statement through it.
        SetUpSession();
    } catch (...) {
        // Undoes the partial connection, then rethrows the original error.
        Disconnect();
        throw;
    }
}

QString TOracleUniProvider::EnvironmentDiagnostic() const
{
    // Zero-filled, so the text is terminated even when OCI writes less than the buffer.
    OraText text[3072] = {};
    sb4 code = 0;
    // Reads the first error record of the environment handle; any failure to read it gives an
    // empty text.
    if (FApi->ErrorGet(FEnvironment.get(), 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ENV) != OCI_SUCCESS)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(text)).trimmed();
}

void TOracleUniProvider::SetUpSession()
{
    OraText banner[512] = {};
    FApi->Check(FApi->ServerVersion(FServiceContext.get(), FError.get(), banner, sizeof banner, OCI_HTYPE_SVCCTX),
                FError.get(), "OCIServerVersion");
    // Kept whole for ServerVersionFull; ServerVersion extracts the numbers from it.
    FVersionBanner = QString::fromUtf8(reinterpret_cast<const char *>(banner)).trimmed();

    std::unique_ptr<TUniStatement> statement = CreateStatement();
    // Not reusable and without parameters: the ALTER SESSION runs once.
    statement->Prepare(TParsedSql{QString::fromLatin1(KSessionSetUp), {}}, false);
    statement->Execute({});
}

void TOracleUniProvider::Disconnect() noexcept
{
    // Without a loaded library no handle can exist, so there is nothing to free.
    if (!FApi)
        return;
    if (FSessionBegun)
        FApi->SessionEnd(FServiceContext.get(), FError.get(), FSession.get(), OCI_DEFAULT);
    if (FAttached)
        FApi->ServerDetach(FServer.get(), FError.get(), OCI_DEFAULT);
    // Cleared together, so a second call ends and detaches nothing and only resets empty handles.
    FSessionBegun = false;
    FAttached = false;
    FInTransaction = false;
    // Freed in the reverse order of creation, the environment last, since every other handle
    // belongs to it.
    FSession.reset();
    FServiceContext.reset();
    FServer.reset();
    FBreakError.reset();
    FError.reset();
    FEnvironment.reset();
}

void TOracleUniProvider::StartTransaction()
{
    // Nested transactions are refused; only Commit or Rollback clear the flag.
    if (FInTransaction)
        throw EUniError(QStringLiteral("A transaction is already active."));
    FInTransaction = true;
    FChanged = false;
}

void TOracleUniProvider::ExecuteText(const char *sql)
{
    OCIStmt *statement = nullptr;
    // A prepared statement of its own, separate from any TOracleStatement, with no binds.
    FApi->Check(FApi->StmtPrepare2(FServiceContext.get(), &statement, FError.get(),
                                   reinterpret_cast<const OraText *>(sql), static_cast<ub4>(std::strlen(sql)), nullptr,
                                   0, OCI_NTV_SYNTAX, OCI_DEFAULT),
                FError.get(), "OCIStmtPrepare2");
    // Releases the statement on every way out, an exception from the execution included.
    TOciStatement owner(statement, TOciStatementRelease{FApi, FError.get()});
    // One iteration and no defines: suited to statements that return no rows.
    FApi->Check(FApi->StmtExecute(FServiceContext.get(), statement, FError.get(), 1, 0, nullptr, nullptr, OCI_DEFAULT),
                FError.get(), "OCIStmtExecute");
}

void TOracleUniProvider::Commit()
{
    // Check throws on failure before the flags are cleared, so a failed commit leaves the
    // transaction marked open.
    FApi->Check(FApi->TransCommit(FServiceContext.get(), FError.get(), OCI_DEFAULT), FError.get(), "OCITransCommit");
    FInTransaction = false;
    FChanged = false;
}

void TOracleUniProvider::Rollback()
{
    // Cleared before the call, so even a failing rollback leaves the provider out of its
    // transaction.
    FInTransaction = false;
    FChanged = false;
    FApi->Check(FApi->TransRollback(FServiceContext.get(), FError.get(), OCI_DEFAULT), FError.get(),
                "OCITransRollback");
}

QString TOracleUniProvider::ServerVersion() const
{
    // The first run of dot-separated numbers in the banner; a word like "12c" has no dot and is
    // skipped, so "X 12c Release 1.2.3" gives "1.2.3", and a banner without one gives an empty
    // text.
    static const QRegularExpression version(QStringLiteral("\\d+(\\.\\d+)+"));
    return version.match(FVersionBanner).captured();
}

void TOracleUniProvider::Cancel() noexcept
{
    // A break is sent only on a live session, through the handle kept for Cancel.
    if (FApi && FServiceContext && FBreakError && FSessionBegun)
        FApi->Break(FServiceContext.get(), FBreakError.get());
}

std::unique_ptr<TUniStatement> TOracleUniProvider::CreateStatement()
{
    return std::make_unique<TOracleStatement>(*this);
}

QString TOracleUniProvider::MetaDataSql(const QString &kind) const
{
    // A null :TABLE_SCHEMA falls back to the current schema; every other filter parameter, when
    // null, matches all rows.
    const QString schema = QStringLiteral("nvl(:TABLE_SCHEMA, %1)").arg(QLatin1String(KCurrentSchema));
    // Kinds are matched without regard to case; arg fills both %1 markers with the schema
    // expression.
    if (kind.compare(u"Tables", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select cast(null as varchar2(1)) TABLE_CATALOG, owner TABLE_SCHEMA, table_name TABLE_NAME, "
                   "'TABLE' TABLE_TYPE\n"
                   "  from all_tables\n"
                   " where owner = %1 and (:TABLE_NAME is null or table_name = :TABLE_NAME)\n"
                   "   and (:TABLE_TYPE is null or upper(:TABLE_TYPE) = 'TABLE')\n"
                   "union all\n"
                   "select null, owner, view_name, 'VIEW'\n"
                   "  from all_views\n"
                   " where owner = %1 and (:TABLE_NAME is null or view_name = :TABLE_NAME)\n"
                   "   and (:TABLE_TYPE is null or upper(:TABLE_TYPE) = 'VIEW')\n"
                   " order by 2, 3")
            .arg(schema);
    // DATA_LENGTH is the length in characters where the column has one, otherwise in bytes.
    if (kind.compare(u"Columns", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select cast(null as varchar2(1)) TABLE_CATALOG, owner TABLE_SCHEMA, table_name TABLE_NAME, "
                   "column_name COLUMN_NAME, column_id COLUMN_POSITION, data_type DATA_TYPE,\n"
                   "       case when char_length > 0 then char_length else data_length end DATA_LENGTH, "
                   "data_precision DATA_PRECISION, data_scale DATA_SCALE,\n"
                   "       decode(nullable, 'Y', 1, 0) NULLABLE, data_default DEFAULT_VALUE\n"
                   "  from all_tab_columns\n"
                   " where owner = %1 and (:TABLE_NAME is null or table_name = :TABLE_NAME)\n"
                   "   and (:COLUMN_NAME is null or column_name = :COLUMN_NAME)\n"
                   " order by owner, table_name, column_id")
            .arg(schema);
    // The alias is quoted because UNIQUE is a reserved word.
    if (kind.compare(u"Indexes", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select cast(null as varchar2(1)) TABLE_CATALOG, table_owner TABLE_SCHEMA, table_name TABLE_NAME, "
                   "cast(null as varchar2(1)) INDEX_CATALOG, owner INDEX_SCHEMA, index_name INDEX_NAME,\n"
                   "       decode(uniqueness, 'UNIQUE', 1, 0) \"UNIQUE\"\n"
                   "  from all_indexes\n"
                   " where table_owner = %1 and (:TABLE_NAME is null or table_name = :TABLE_NAME)\n"
                   "   and (:INDEX_NAME is null or index_name = :INDEX_NAME)\n"
                   " order by table_owner, table_name, index_name")
            .arg(schema);
    if (kind.compare(u"IndexColumns", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select cast(null as varchar2(1)) TABLE_CATALOG, table_owner TABLE_SCHEMA, table_name TABLE_NAME, "
                   "cast(null as varchar2(1)) INDEX_CATALOG, index_owner INDEX_SCHEMA, index_name INDEX_NAME,\n"
                   "       column_name COLUMN_NAME, column_position COLUMN_POSITION, descend SORT_ORDER\n"
                   "  from all_ind_columns\n"
                   " where table_owner = %1 and (:TABLE_NAME is null or table_name = :TABLE_NAME)\n"
                   "   and (:INDEX_NAME is null or index_name = :INDEX_NAME)\n"
                   " order by table_owner, table_name, index_name, column_position")
            .arg(schema);
    // An unknown kind gives an empty query.
    return QString();
}
