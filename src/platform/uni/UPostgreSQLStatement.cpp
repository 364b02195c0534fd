#include "platform/uni/UPostgreSQLStatement.h"

#include "platform/uni/UPostgreSQLUniProvider.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniParam.h"
#include "platform/uni/UUtf8.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Type identifiers of the built-in PostgreSQL types (pg_type.oid).
enum : Oid {
    KBool = 16, KBytea = 17, KChar = 18, KName = 19, KInt8 = 20, KInt2 = 21, KInt4 = 23, KText = 25, KOid = 26,
    KJson = 114, KXml = 142, KFloat4 = 700, KFloat8 = 701, KBpchar = 1042, KVarchar = 1043, KDate = 1082,
    KTime = 1083, KTimestamp = 1114, KTimestamptz = 1184, KInterval = 1186, KTimetz = 1266, KNumeric = 1700,
    KUuid = 2950, KJsonb = 3802,
};

struct TTypeInfo
{
    Oid Type;
    const char *Name;
    TFieldType FieldType;
};

constexpr TTypeInfo KTypes[] = {
    {KBool, "bool", ftBoolean},         {KBytea, "bytea", ftBlob},         {KChar, "char", ftFixedChar},
    {KName, "name", ftString},          {KInt8, "int8", ftLargeint},       {KInt2, "int2", ftSmallint},
    {KInt4, "int4", ftInteger},         {KText, "text", ftMemo},           {KOid, "oid", ftLargeint},
    {KJson, "json", ftMemo},            {KXml, "xml", ftMemo},             {KFloat4, "float4", ftFloat},
    {KFloat8, "float8", ftFloat},       {KBpchar, "bpchar", ftFixedChar},  {KVarchar, "varchar", ftString},
    {KDate, "date", ftDate},            {KTime, "time", ftTime},           {KTimestamp, "timestamp", ftDateTime},
    {KTimestamptz, "timestamptz", ftTimeStampOffset}, {KInterval, "interval", ftString},
    {KTimetz, "timetz", ftTime},        {KNumeric, "numeric", ftFloat},    {KUuid, "uuid", ftGuid},
    {KJsonb, "jsonb", ftMemo},
};

TUniColumnInfo DescribeColumn(const PGresult *result, int column)
{
    TUniColumnInfo info;
    info.Name = QString::fromUtf8(PQfname(result, column));
    const Oid type = PQftype(result, column);
    const int modifier = PQfmod(result, column);
    info.DataType = ftString;
    info.DatabaseType = QStringLiteral("oid %1").arg(type);
    for (const TTypeInfo &known : KTypes)
        if (known.Type == type) {
            info.DataType = known.FieldType;
            info.DatabaseType = QString::fromLatin1(known.Name);
        }
    if ((type == KVarchar || type == KBpchar) && modifier >= 4)
        info.Size = modifier - 4;
    if (type == KName)
        info.Size = 63;
    if (type == KNumeric && modifier >= 4) {
        info.Precision = ((modifier - 4) >> 16) & 0xffff;
        info.Scale = (modifier - 4) & 0xffff;
        if (info.Scale == 0)
            info.DataType = info.Precision <= 9 ? ftInteger : info.Precision <= 18 ? ftLargeint : ftFMTBcd;
        else if (info.Precision > 15)
            info.DataType = ftFMTBcd;
    }
    return info;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// bytea text output is "\x" followed by hexadecimal digits.
void DecodeBytea(const char *text, int length, QByteArray &out)
{
    if (length < 2 || text[0] != '\\' || text[1] != 'x') {
        out = QByteArray(text, length); // the old escape format: not produced by servers since 9.0
        return;
    }
    out.resize((length - 2) / 2);
    for (int i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(HexDigit(text[2 + 2 * i]) * 16 + HexDigit(text[3 + 2 * i]));
}

template <typename T>
void WriteNumber(T value, QByteArray &out)
{
    out.resize(32);
    const auto result = std::to_chars(out.data(), out.data() + out.size(), value);
    out.resize(result.ptr - out.constData());
}

const char KSavepoint[] = "SAVEPOINT quillmere_statement";
const char KRelease[] = "RELEASE SAVEPOINT quillmere_statement";
const char KUndo[] = "ROLLBACK TO SAVEPOINT quillmere_statement; RELEASE SAVEPOINT quillmere_statement";
const char KBatchSavepoint[] = "SAVEPOINT quillmere_batch";
const char KBatchRelease[] = "RELEASE SAVEPOINT quillmere_batch";
const char KBatchUndo[] = "ROLLBACK TO SAVEPOINT quillmere_batch";

const char KCommit[] = "COMMIT";
const char KBegin[] = "BEGIN";

// One command of a pipeline and what came back for it.
struct TPipelineCommand
{
    enum class TKind : quint8 { Savepoint, Row, Commit, Begin };
    TKind Kind = TKind::Savepoint;
    int Row = -1; // the batch row it runs; -1 for the other commands
    bool Replay = false;
    bool Ok = false;
    qint64 Affected = 0;
    std::optional<EUniError> Error;
};

bool SendPlain(PGconn *connection, const char *sql)
{
    return PQsendQueryParams(connection, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

} // namespace

TPostgreSQLStatement::~TPostgreSQLStatement()
{
    Unprepare();
}

void TPostgreSQLStatement::Prepare(const TParsedSql &sql, bool reusable)
{
    Unprepare();
    FSql = sql.Sql.toUtf8();
    const size_t count = sql.ParamNames.size();
    FBuffers.assign(count, QByteArray());
    FValues.assign(count, nullptr);
    FLengths.assign(count, 0);
    FFormats.assign(count, 0);
    if (!reusable)
        return;
    PGconn *connection = FProvider.Handle();
    QByteArray name = FProvider.NewStatementName();
    TPgResult result(PQprepare(connection, name.constData(), FSql.constData(), static_cast<int>(count), nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        ThrowPgError(connection, result.get());
    FName = std::move(name);
}

void TPostgreSQLStatement::Unprepare() noexcept
{
    CloseCursor();
    if (!FName.isEmpty() && FProvider.Handle()) {
        const QByteArray deallocate = "DEALLOCATE \"" + FName + '"';
        TPgResult result(PQexec(FProvider.Handle(), deallocate.constData()));
    }
    FName.clear();
}

void TPostgreSQLStatement::SetValue(int index, const TUniParam &param)
{
    QByteArray &buffer = FBuffers[index];
    FFormats[index] = 0;
    switch (param.Kind()) {
    case TParamValueKind::Null:
        FValues[index] = nullptr;
        FLengths[index] = 0;
        return;
    case TParamValueKind::Integer: WriteNumber(param.Int(), buffer); break;
    case TParamValueKind::Float: WriteNumber(param.Float(), buffer); break;
    case TParamValueKind::Binary:
        buffer = param.Bytes(); // shares the parameter's bytes
        FFormats[index] = 1;
        break;
    case TParamValueKind::Date:
    case TParamValueKind::Time:
    case TParamValueKind::DateTime:
    case TParamValueKind::TimeStamp: param.WriteDateText(buffer, false); break;
    default: EncodeUtf8Into(param.Text(), buffer); break;
    }
    FValues[index] = buffer.constData(); // text values end in NUL, as QByteArray keeps one
    FLengths[index] = static_cast<int>(buffer.size());
}

bool TPostgreSQLStatement::SendStatement()
{
    PGconn *connection = FProvider.Handle();
    const int count = static_cast<int>(FValues.size());
    if (FName.isEmpty())
        return PQsendQueryParams(connection, FSql.constData(), count, nullptr, FValues.data(), FLengths.data(),
                                 FFormats.data(), 0);
    return PQsendQueryPrepared(connection, FName.constData(), count, FValues.data(), FLengths.data(),
                               FFormats.data(), 0);
}

TPgResult TPostgreSQLStatement::ExecutePlain()
{
    PGconn *connection = FProvider.Handle();
    const int count = static_cast<int>(FValues.size());
    if (FName.isEmpty())
        return TPgResult(PQexecParams(connection, FSql.constData(), count, nullptr, FValues.data(), FLengths.data(),
                                      FFormats.data(), 0));
    return TPgResult(
        PQexecPrepared(connection, FName.constData(), count, FValues.data(), FLengths.data(), FFormats.data(), 0));
}

TPgResult TPostgreSQLStatement::ExecuteProtected()
{
    // One round trip in pipeline mode: SAVEPOINT, the statement, RELEASE, sync.
    PGconn *connection = FProvider.Handle();
    if (!PQenterPipelineMode(connection))
        ThrowPgError(connection, nullptr);
    const bool sent = PQsendQueryParams(connection, KSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0)
                      && SendStatement()
                      && PQsendQueryParams(connection, KRelease, 0, nullptr, nullptr, nullptr, nullptr, 0)
                      && PQpipelineSync(connection);
    TPgResult statementResult;
    TPgResult firstError;
    int command = 0; // 0 savepoint, 1 statement, 2 release
    bool synced = !sent;
    while (!synced) {
        TPgResult result(PQgetResult(connection));
        if (!result) {
            // A connection that broke (the server ended the session) sends
            // no sync: without this the loop would wait forever.
            if (PQstatus(connection) == CONNECTION_BAD)
                break;
            ++command; // the end of one command's results
            continue;
        }
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_PIPELINE_SYNC) {
            synced = true;
        } else if (status == PGRES_FATAL_ERROR && !firstError) {
            firstError = std::move(result);
        } else if (command == 1 && !statementResult) {
            statementResult = std::move(result);
        }
    }
    PQexitPipelineMode(connection);
    if (!sent || (!synced && !firstError))
        ThrowPgError(connection, nullptr);
    if (firstError) {
        TPgResult undo(PQexec(connection, KUndo));
        ThrowPgError(connection, firstError.get());
    }
    return statementResult;
}

TPgResult TPostgreSQLStatement::ExecuteStreaming()
{
    PGconn *connection = FProvider.Handle();
    if (!SendStatement() || !PQsetSingleRowMode(connection)) {
        DrainStream(false);
        ThrowPgError(connection, nullptr);
    }
    FStreaming = true;
    TPgResult first(PQgetResult(connection));
    const ExecStatusType status = PQresultStatus(first.get());
    if (status != PGRES_SINGLE_TUPLE) {
        // No rows (TUPLES_OK with the columns), a command or an error: the
        // statement has ended, only its closing null result is left.
        DrainStream(false);
        if (!first)
            ThrowPgError(connection, nullptr);
    }
    return first;
}

void TPostgreSQLStatement::DrainStream(bool cancel) noexcept
{
    if (!FStreaming)
        return;
    FStreaming = false;
    PGconn *connection = FProvider.Handle();
    if (!connection)
        return;
    // Rows left unread: ask the server to stop rather than reading them all.
    if (cancel)
        FProvider.Cancel();
    while (TPgResult rest{PQgetResult(connection)}) {
        if (PQstatus(connection) == CONNECTION_BAD)
            break;
    }
}

void TPostgreSQLStatement::DecodeRow()
{
    for (size_t i = 0; i < FByteaColumns.size(); ++i)
        if (FByteaColumns[i] && !PQgetisnull(FResult.get(), FRow, static_cast<int>(i)))
            DecodeBytea(PQgetvalue(FResult.get(), FRow, static_cast<int>(i)),
                        PQgetlength(FResult.get(), FRow, static_cast<int>(i)), FByteaValues[i]);
}

void TPostgreSQLStatement::SetValues(const TUniParamRow &params)
{
    for (size_t i = 0; i < FValues.size() && i < params.size(); ++i)
        SetValue(static_cast<int>(i), *params[i]);
}

// A round trip sends, in pipeline mode: after a failed round, ROLLBACK TO the
// batch savepoint, the rows that ran well before the failure (replayed) and
// RELEASE; then SAVEPOINT, the next rows to try, RELEASE; then the sync.
// PostgreSQL skips everything after a failure up to the sync, so a round
// reports at most one failed row: the rows tried before it are replayed in
// the next round, the rows after it are tried again. The rows tried per round
// halve after a failure and double after a clean round, so one bad row costs
// a few round trips and a batch of bad rows one round trip a row, like the
// row-by-row way. Every row ends up run once for good or failed with its own
// error, as if run alone under a savepoint of its own.
//
// With commitWhenClean, a round that runs the last rows of a batch in which
// no row has failed yet ends with COMMIT and BEGIN: when the round goes
// through, every row ran and the caller commits next, so the commit it asks
// for has happened already (the provider keeps its outcome for it). A row
// failing in that round makes PostgreSQL skip the COMMIT with the rest, and
// the caller, having lost a row, does not commit after this batch.
void TPostgreSQLStatement::ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                                        TUniBatchResult &result, bool commitWhenClean)
{
    // A server that is talking unasked is ending the session: row by row,
    // its reason reaches the first statement's error as it does one by one.
    if (FName.isEmpty() || !FProvider.InTransaction() || count <= 1 || FProvider.InputPending()) {
        TUniStatement::ExecuteBatch(rows, count, maxFailures, result, false);
        return;
    }
    using TKind = TPipelineCommand::TKind;
    CloseCursor();
    result.Reset(count);
    PGconn *connection = FProvider.Handle();
    std::vector<int> replay; // ran well, then rolled back with the failure after them
    int next = 0;            // the first row not tried yet
    int window = count;
    bool undo = false;
    std::vector<TPipelineCommand> sent;
    const int paramCount = static_cast<int>(FValues.size());
    while (undo || next < count) {
        sent.clear();
        if (!PQenterPipelineMode(connection))
            ThrowPgError(connection, nullptr);
        bool ok = true;
        const auto sendPlain = [&](const char *sql, TKind kind = TKind::Savepoint) {
            ok = ok && SendPlain(connection, sql);
            sent.emplace_back().Kind = kind;
        };
        const auto sendRow = [&](int row, bool isReplay) {
            SetValues(rows[std::size_t(row)]);
            ok = ok && PQsendQueryPrepared(connection, FName.constData(), paramCount, FValues.data(), FLengths.data(),
                                           FFormats.data(), 0);
            TPipelineCommand &command = sent.emplace_back();
            command.Kind = TKind::Row;
            command.Row = row;
            command.Replay = isReplay;
        };
        if (undo) {
            sendPlain(KBatchUndo);
            for (int row : replay)
                sendRow(row, true);
            sendPlain(KBatchRelease);
        }
        const int last = std::min(count, next + window);
        if (next < last) {
            sendPlain(KBatchSavepoint);
            for (int row = next; row < last; ++row)
                sendRow(row, false);
            sendPlain(KBatchRelease);
        }
        const bool commitSent = commitWhenClean && last >= count && result.Failures() == 0;
        if (commitSent) {
            sendPlain(KCommit, TKind::Commit);
            sendPlain(KBegin, TKind::Begin);
        }
        ok = ok && PQpipelineSync(connection);
        bool synced = !ok;
        std::size_t command = 0;
        while (!synced) {
            TPgResult answer(PQgetResult(connection));
            if (!answer) {
                if (PQstatus(connection) == CONNECTION_BAD)
                    break;
                ++command; // the end of one command's results
                continue;
            }
            const ExecStatusType status = PQresultStatus(answer.get());
            if (status == PGRES_PIPELINE_SYNC) {
                synced = true;
            } else if (command < sent.size()) {
                TPipelineCommand &c = sent[command];
                if (status == PGRES_FATAL_ERROR) {
                    c.Error = PgError(connection, answer.get());
                } else if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                    c.Ok = true;
                    const char *affected = PQcmdTuples(answer.get());
                    c.Affected = affected && *affected ? QByteArray(affected).toLongLong() : 0;
                }
            }
        }
        PQexitPipelineMode(connection);
        const auto commit =
            std::find_if(sent.begin(), sent.end(), [](const auto &c) { return c.Kind == TKind::Commit; });
        // Every row of the round ran: what went wrong after them belongs to
        // the commit, which reports it as it would have on its own.
        const bool rowsThrough = commitSent && std::all_of(sent.begin(), commit, [](const auto &c) { return c.Ok; });
        if (!ok || !synced) {
            if (ok && rowsThrough) {
                const auto begin = std::next(commit);
                if (commit->Ok)
                    FProvider.CommitSentAhead(std::nullopt, begin->Ok);
                else
                    FProvider.CommitSentAhead(commit->Error ? *commit->Error : PgError(connection, nullptr), false);
                for (const TPipelineCommand &c : sent)
                    if (c.Kind == TKind::Row)
                        result.SetDone(c.Row, c.Affected);
                return;
            }
            // A session the server ended says why before it closes.
            for (const TPipelineCommand &c : sent)
                if (c.Error)
                    throw *c.Error;
            ThrowPgError(connection, nullptr);
        }
        if (rowsThrough) {
            const auto begin = std::next(commit);
            FProvider.CommitSentAhead(commit->Error, begin->Ok);
            for (const TPipelineCommand &c : sent)
                if (c.Kind == TKind::Row)
                    result.SetDone(c.Row, c.Affected);
            return;
        }

        const auto failed = std::find_if(sent.begin(), sent.end(), [](const auto &c) { return c.Error.has_value(); });
        if (failed != sent.end() && (failed->Kind != TKind::Row || IsConnectionLost(*failed->Error)))
            throw *failed->Error; // not a row's fault: the batch cannot go on
        undo = failed != sent.end();
        if (!undo) {
            for (const TPipelineCommand &c : sent)
                if (c.Row >= 0)
                    result.SetDone(c.Row, c.Affected);
            replay.clear();
            next = std::max(next, last);
            window = std::min(count, window * 2);
        } else {
            result.SetFailed(failed->Row, *failed->Error);
            window = std::max(1, window / 2);
            if (failed->Replay) {
                // Rows that ran well once failed now: unexpected, but they
                // are reported like any other; the rows tried after them did
                // not run.
                replay.erase(std::find(replay.begin(), replay.end(), failed->Row));
            } else {
                // A tried row failed: the replayed rows before it were
                // released and stay; the tried rows before it are undone.
                replay.clear();
                for (auto c = sent.begin(); c != failed; ++c) {
                    if (c->Row >= 0 && c->Replay)
                        result.SetDone(c->Row, c->Affected);
                    else if (c->Row >= 0)
                        replay.push_back(c->Row);
                }
                next = failed->Row + 1;
            }
        }
        if (maxFailures > 0 && result.Failures() >= maxFailures) {
            // The rows after that failure must not run: keep only what came before.
            const int stop = result.NthFailure(maxFailures);
            replay.erase(std::remove_if(replay.begin(), replay.end(), [stop](int row) { return row > stop; }),
                         replay.end());
            result.SetNotRunFrom(stop + 1);
            next = count;
        }
    }
}

bool TPostgreSQLStatement::Execute(const std::vector<std::unique_ptr<TUniParam>> &params)
{
    CloseCursor();
    for (size_t i = 0; i < FValues.size() && i < params.size(); ++i)
        SetValue(static_cast<int>(i), *params[i]);
    const bool streaming = !FFetchAll && !FProvider.InTransaction();
    TPgResult result = FProvider.InTransaction() ? ExecuteProtected() : streaming ? ExecuteStreaming() : ExecutePlain();
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE) {
        FRowPending = status == PGRES_SINGLE_TUPLE;
        FResult = std::move(result);
        FRowsAffected = 0;
        FRow = -1;
        return true;
    }
    if (status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        ThrowPgError(FProvider.Handle(), result.get());
    const char *rows = PQcmdTuples(result.get());
    FRowsAffected = rows && *rows ? QByteArray(rows).toLongLong() : 0;
    return false;
}

std::vector<TUniColumnInfo> TPostgreSQLStatement::Columns()
{
    std::vector<TUniColumnInfo> columns;
    if (!FResult)
        return columns;
    const int count = PQnfields(FResult.get());
    columns.reserve(count);
    FByteaColumns.assign(count, false);
    FByteaValues.assign(count, QByteArray());
    for (int i = 0; i < count; ++i) {
        columns.push_back(DescribeColumn(FResult.get(), i));
        FByteaColumns[i] = PQftype(FResult.get(), i) == KBytea;
    }
    return columns;
}

bool TPostgreSQLStatement::Fetch()
{
    if (FStreaming) {
        if (FRowPending) {
            FRowPending = false;
            FRow = 0;
            DecodeRow();
            return true;
        }
        PGconn *connection = FProvider.Handle();
        TPgResult next(PQgetResult(connection));
        const ExecStatusType status = PQresultStatus(next.get());
        if (status == PGRES_SINGLE_TUPLE) {
            FResult = std::move(next);
            FRow = 0;
            DecodeRow();
            return true;
        }
        DrainStream(false);
        FRow = -1;
        if (status != PGRES_TUPLES_OK)
            ThrowPgError(connection, next.get());
        return false;
    }
    if (!FResult || FRow + 1 >= PQntuples(FResult.get()))
        return false;
    ++FRow;
    DecodeRow();
    return true;
}

TUniRawValue TPostgreSQLStatement::Value(int column) const
{
    if (!FResult || FRow < 0 || PQgetisnull(FResult.get(), FRow, column))
        return TUniRawValue{};
    if (FByteaColumns.at(column))
        return TUniRawValue{false, QByteArrayView(FByteaValues[column])};
    return TUniRawValue{false, QByteArrayView(PQgetvalue(FResult.get(), FRow, column),
                                              PQgetlength(FResult.get(), FRow, column))};
}

void TPostgreSQLStatement::CloseCursor() noexcept
{
    DrainStream(true);
    FRowPending = false;
    FResult.reset();
    FRow = -1;
}
