/*
 * Opens and runs one libpq connection for the provider and turns libpq failures into EUniError
 * through PgError, classed as a lost connection, a server refusal or a general error. Connect
 * passes every option literally, forces the session into UTC and keeps a cancel handle that Cancel
 * uses. A batch may send COMMIT and the next BEGIN early and record the outcome with
 * CommitSentAhead; Commit then reports that outcome instead of sending COMMIT, and
 * StartTransaction takes over the transaction already opened. MetaDataSql supplies catalog queries
 * with named parameters for tables, columns, indexes and index columns.
 */
#include "platform/uni/UPostgreSQLUniProvider.h"

#include "platform/ULog.h"
#include "platform/uni/UPostgreSQLStatement.h"
#include "platform/uni/UUniError.h"

#include <poll.h>
#include <vector>

namespace {

// Installed as the notice processor in Connect, so server notices and warnings go to the debug log
// instead of stderr.
void LogNotice(void *, const char *message)
{
    GetLogger().Debug(QStringLiteral("PostgreSQL: ") + QString::fromUtf8(message).trimmed());
}

// Shared schema filter of the metadata queries: a null :TABLE_SCHEMA falls back to the session's
// current schema.
const char KSchema[] = "coalesce(:TABLE_SCHEMA::text, current_schema())";

} // namespace

// The message is taken from the result first, then from the connection, then a fixed text, so it
// is never empty. The category is ConnectionLost when the connection has gone bad or the SQLSTATE
// names a connection state, TargetRefused when the server sent some other SQLSTATE, and General
// when there is no SQLSTATE at all.
EUniError PgError(PGconn *connection, const PGresult *result)
{
    QString message;
    QString code;
    if (result) {
        message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    // A null result, as PQexec returns when it cannot even send, carries its text only on the
    // connection.
    if (message.isEmpty() && connection)
        message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("PostgreSQL request failed without a message");
    // A session ended from the server (pg_terminate_backend, a restart) or a
    // broken socket leaves the connection bad, with or without a SQLSTATE.
    const bool lost = (connection && PQstatus(connection) == CONNECTION_BAD) || IsPostgresConnectionState(code);
    return EUniError(message, code,
                     lost ? TErrorCategory::ConnectionLost
                          : (code.isEmpty() ? TErrorCategory::General : TErrorCategory::TargetRefused));
}

[[noreturn]] void ThrowPgError(PGconn *connection, const PGresult *result)
{
    throw PgError(connection, result);
}

TPostgreSQLUniProvider::~TPostgreSQLUniProvider()
{
    Disconnect();
}

// A failed connect throws ConnectionLost. The new handle replaces FConnection only after SET TIME
// ZONE succeeds, so a failure anywhere leaves the previous connection and its flags untouched.
void TPostgreSQLUniProvider::Connect(const TUniConnectSettings &settings)
{
    const QByteArray host = settings.Server.trimmed().toUtf8();
    // A port of zero or below falls back to 5432, and an empty ConnectionTimeout option to 15
    // seconds.
    const QByteArray port = settings.Port > 0 ? QByteArray::number(settings.Port) : QByteArray("5432");
    const QByteArray database = settings.Database.trimmed().toUtf8();
    const QByteArray user = settings.Username.toUtf8();
    QByteArray password = settings.Password.toUtf8();
    const QString timeoutOption = settings.Option(QStringLiteral("ConnectionTimeout")).trimmed();
    const QByteArray timeout = timeoutOption.isEmpty() ? QByteArray("15") : timeoutOption.toUtf8();

    // expand_dbname 0: every value is taken literally, so a database name
    // cannot smuggle in connection options.
    std::vector<const char *> keywords{"host", "port", "user", "password", "connect_timeout", "client_encoding",
                                       "application_name"};
    std::vector<const char *> values{host.constData(), port.constData(),    user.constData(), password.constData(),
                                     timeout.constData(), "UTF8", "Quillmere"};
    // With no database name, dbname is left out entirely and libpq applies its own default.
    if (!database.isEmpty()) {
        keywords.push_back("dbname");
        values.push_back(database.constData());
    }
    // PQconnectdbParams reads both arrays up to their null entries, so the two terminators must
    // stay in step.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    TPgConnection connection(PQconnectdbParams(keywords.data(), values.data(), 0));
    // The password copy is overwritten as soon as libpq has consumed it. The other arrays only
    // point into locals, which must outlive the PQconnectdbParams call.
    password.fill('\0');
    if (!connection)
        throw EUniError(QStringLiteral("libpq could not allocate a connection"));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw EUniError(QString::fromUtf8(PQerrorMessage(connection.get())).trimmed(), QString(),
                        TErrorCategory::ConnectionLost);
    PQsetNoticeProcessor(connection.get(), LogNotice, nullptr);
    // MongoDB dates are UTC. Under the role's own zone a timestamptz would be
    // shifted and a timestamp in a daylight-saving gap moved by an hour.
    TPgResult zone(PQexec(connection.get(), "SET TIME ZONE 'UTC'"));
    if (PQresultStatus(zone.get()) != PGRES_COMMAND_OK)
        throw EUniError(QString::fromUtf8(PQerrorMessage(connection.get())).trimmed());
    FConnection = std::move(connection);
    // A cancel handle belongs to one connection, so it is rebuilt on every connect and dropped in
    // Disconnect.
    FCancel.reset(PQgetCancel(FConnection.get()));
    FInTransaction = false;

    // Best effort: if the query fails, FVersionBanner keeps whatever it held before.
    TPgResult version(PQexec(FConnection.get(), "select version()"));
    if (PQresultStatus(version.get()) == PGRES_TUPLES_OK && PQntuples(version.get()) == 1)
        FVersionBanner = QString::fromUtf8(PQgetvalue(version.get(), 0, 0));
}

// Sent-ahead state is cleared too, so a new connection never inherits a recorded commit outcome or
// a transaction begun ahead.
void TPostgreSQLUniProvider::Disconnect() noexcept
{
    FCancel.reset();
    FConnection.reset();
    FInTransaction = false;
    ForgetSentAhead();
}

void TPostgreSQLUniProvider::ForgetSentAhead() noexcept
{
    FCommitAhead = false;
    FCommitAheadError.reset();
    FBegunAhead = false;
}

// The BEGIN sent ahead counts only if the COMMIT before it succeeded. For example, no error and
// begun true sets FBegunAhead, while a commit error clears it whatever begun says.
void TPostgreSQLUniProvider::CommitSentAhead(std::optional<EUniError> commitError, bool begun)
{
    FCommitAhead = true;
    FCommitAheadError = std::move(commitError);
    FBegunAhead = begun && !FCommitAheadError;
}

// Runs a statement without parameters. Both command and row results count as success; anything
// else throws through PgError.
void TPostgreSQLUniProvider::Exec(const char *sql)
{
    if (!FConnection)
        throw EUniError(QStringLiteral("The database connection is not open."), QString(),
                        TErrorCategory::ConnectionLost);
    TPgResult result(PQexec(FConnection.get(), sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        ThrowPgError(FConnection.get(), result.get());
}

// Example: a batch calls CommitSentAhead with no error and begun true; Commit then clears
// FCommitAhead and returns without sending COMMIT. Here FCommitAhead is false and FBegunAhead is
// true, so the server transaction is already open and is adopted without another BEGIN. In every
// other case, leftovers are dropped and BEGIN is sent.
void TPostgreSQLUniProvider::StartTransaction()
{
    if (FInTransaction)
        throw EUniError(QStringLiteral("A transaction is already active."));
    if (!FCommitAhead && FBegunAhead) {
        FBegunAhead = false;
        FInTransaction = true;
        return;
    }
    ForgetSentAhead();
    Exec("BEGIN");
    FInTransaction = true;
}

// FInTransaction is cleared first, so even a commit that throws leaves the provider outside a
// transaction.
void TPostgreSQLUniProvider::Commit()
{
    FInTransaction = false;
    if (FCommitAhead) {
        FCommitAhead = false;
        // The recorded error is moved out and reset before the throw, so it is raised only once.
        if (FCommitAheadError) {
            const EUniError error = std::move(*FCommitAheadError);
            FCommitAheadError.reset();
            throw error;
        }
        return;
    }
    ForgetSentAhead();
    Exec("COMMIT");
}

void TPostgreSQLUniProvider::Rollback()
{
    // Cleared before ROLLBACK is sent, so a failing ROLLBACK still leaves no transaction marked as
    // active.
    FInTransaction = false;
    // The caller promised a commit; a transaction begun ahead is the one open.
    ForgetSentAhead();
    Exec("ROLLBACK");
}

bool TPostgreSQLUniProvider::InputPending() const
{
    // Between statements the server sends nothing unasked but the end of
    // the session (a FATAL error before it closes the socket).
    if (!FConnection)
        return false;
    // With a zero timeout, poll only checks and never waits. Any reported event counts as pending,
    // a hang-up included; a negative socket gives false.
    pollfd socket{PQsocket(FConnection.get()), POLLIN, 0};
    return socket.fd >= 0 && ::poll(&socket, 1, 0) > 0;
}

QString TPostgreSQLUniProvider::ServerVersion() const
{
    // libpq keeps server_version from the startup exchange, so this needs no round trip.
    const char *version = FConnection ? PQparameterStatus(FConnection.get(), "server_version") : nullptr;
    // "15.4 (Debian 15.4-1)" gives "15.4".
    return version ? QString::fromUtf8(version).section(u' ', 0, 0) : QString();
}

// Each statement keeps a reference to this provider, which therefore has to outlive every
// statement it creates.
std::unique_ptr<TUniStatement> TPostgreSQLUniProvider::CreateStatement()
{
    return std::make_unique<TPostgreSQLStatement>(*this);
}

// Without a connection there is no handle, and the call does nothing. PQcancel asks the server to
// stop the running command and never throws; a failure is only logged. The zeroed buffer makes the
// message a valid string even when libpq writes nothing.
void TPostgreSQLUniProvider::Cancel() noexcept
{
    if (!FCancel)
        return;
    char message[256] = {};
    if (!PQcancel(FCancel.get(), message, sizeof message))
        GetLogger().Info(QStringLiteral("PostgreSQL: the cancel request failed: ") + QString::fromUtf8(message));
}

// The kind is matched without regard to case, and an unknown kind gives an empty string. In every
// query a null named parameter turns its filter off.
QString TPostgreSQLUniProvider::MetaDataSql(const QString &kind) const
{
    if (kind.compare(u"Tables", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select t.table_catalog::text as \"TABLE_CATALOG\", t.table_schema::text as \"TABLE_SCHEMA\",\n"
                   "       t.table_name::text as \"TABLE_NAME\",\n"
                   "       case t.table_type when 'BASE TABLE' then 'TABLE' else t.table_type::text end as "
                   "\"TABLE_TYPE\"\n"
                   "  from information_schema.tables t\n"
                   " where t.table_schema = %1\n"
                   "   and (:TABLE_NAME::text is null or t.table_name = :TABLE_NAME::text)\n"
                   "   and (:TABLE_TYPE::text is null\n"
                   "        or case t.table_type when 'BASE TABLE' then 'TABLE' else t.table_type::text end\n"
                   "           = upper(:TABLE_TYPE::text))\n"
                   " order by 2, 3")
            .arg(QLatin1String(KSchema));
    if (kind.compare(u"Columns", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select c.table_catalog::text as \"TABLE_CATALOG\", c.table_schema::text as \"TABLE_SCHEMA\",\n"
                   "       c.table_name::text as \"TABLE_NAME\", c.column_name::text as \"COLUMN_NAME\",\n"
                   "       c.ordinal_position::int as \"COLUMN_POSITION\",\n"
                   "       pg_catalog.format_type(a.atttypid, a.atttypmod) as \"DATA_TYPE\",\n"
                   "       c.character_maximum_length::int as \"DATA_LENGTH\",\n"
                   "       c.numeric_precision::int as \"DATA_PRECISION\", c.numeric_scale::int as \"DATA_SCALE\",\n"
                   "       case c.is_nullable when 'YES' then 1 else 0 end as \"NULLABLE\",\n"
                   "       c.column_default::text as \"DEFAULT_VALUE\"\n"
                   "  from information_schema.columns c\n"
                   "  join pg_catalog.pg_namespace n on n.nspname = c.table_schema\n"
                   "  join pg_catalog.pg_class r on r.relnamespace = n.oid and r.relname = c.table_name\n"
                   "  join pg_catalog.pg_attribute a on a.attrelid = r.oid and a.attname = c.column_name\n"
                   " where c.table_schema = %1\n"
                   "   and (:TABLE_NAME::text is null or c.table_name = :TABLE_NAME::text)\n"
                   "   and (:COLUMN_NAME::text is null or c.column_name = :COLUMN_NAME::text)\n"
                   " order by 2, 3, 5")
            .arg(QLatin1String(KSchema));
    if (kind.compare(u"Indexes", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select current_database()::text as \"TABLE_CATALOG\", n.nspname::text as \"TABLE_SCHEMA\",\n"
                   "       t.relname::text as \"TABLE_NAME\", current_database()::text as \"INDEX_CATALOG\",\n"
                   "       n.nspname::text as \"INDEX_SCHEMA\", i.relname::text as \"INDEX_NAME\",\n"
                   "       case when x.indisunique then 1 else 0 end as \"UNIQUE\"\n"
                   "  from pg_catalog.pg_index x\n"
                   "  join pg_catalog.pg_class t on t.oid = x.indrelid\n"
                   "  join pg_catalog.pg_class i on i.oid = x.indexrelid\n"
                   "  join pg_catalog.pg_namespace n on n.oid = t.relnamespace\n"
                   " where n.nspname = %1\n"
                   "   and (:TABLE_NAME::text is null or t.relname = :TABLE_NAME::text)\n"
                   "   and (:INDEX_NAME::text is null or i.relname = :INDEX_NAME::text)\n"
                   " order by 2, 3, 6")
            .arg(QLatin1String(KSchema));
    if (kind.compare(u"IndexColumns", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "select current_database()::text as \"TABLE_CATALOG\", n.nspname::text as \"TABLE_SCHEMA\",\n"
                   "       t.relname::text as \"TABLE_NAME\", current_database()::text as \"INDEX_CATALOG\",\n"
                   "       n.nspname::text as \"INDEX_SCHEMA\", i.relname::text as \"INDEX_NAME\",\n"
                   "       a.attname::text as \"COLUMN_NAME\", k.position::int as \"COLUMN_POSITION\",\n"
                   "       case when (x.indoption[k.position - 1] & 1) = 1 then 'DESC' else 'ASC' end as "
                   "\"SORT_ORDER\"\n"
                   "  from pg_catalog.pg_index x\n"
                   "  join pg_catalog.pg_class t on t.oid = x.indrelid\n"
                   "  join pg_catalog.pg_class i on i.oid = x.indexrelid\n"
                   "  join pg_catalog.pg_namespace n on n.oid = t.relnamespace\n"
                   "  cross join lateral unnest(x.indkey::int2[]) with ordinality as k(attnum, position)\n"
                   "  join pg_catalog.pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum\n"
                   " where n.nspname = %1 and k.position <= x.indnkeyatts\n"
                   "   and (:TABLE_NAME::text is null or t.relname = :TABLE_NAME::text)\n"
                   "   and (:INDEX_NAME::text is null or i.relname = :INDEX_NAME::text)\n"
                   " order by 2, 3, 6, 8")
            .arg(QLatin1String(KSchema));
    return QString();
}
