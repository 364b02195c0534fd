/*
 * Writes rows into a database table through a query the writer owns and an executor it builds for
 * each run. BeforeWork resets the row count, checks fields, connection and destination, empties
 * the table for "Replace", then builds and opens the executor that the row calls and AfterWork
 * need. Each row goes NewRecord, then SetValue or SetNull per field, then Write. Pending, held and
 * unmatched counts and flushing are passed on to the executor.
 */
#include "targetdb/UUniDBWriter.h"

#include "platform/UExceptions.h"
#include "targetdb/UBatchExecutor.h"
#include "targetdb/UOneByOneExecutor.h"
#include "targetdb/UTableStruct.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

namespace
{
const QString kOneByOne = QStringLiteral("one_by_one");
const QString kBatch = QStringLiteral("batch");
}

TUniDBWriter::TUniDBWriter() : FQuery(std::make_unique<TUniQuery>()) {}

// The executor goes first: it borrows the query.
TUniDBWriter::~TUniDBWriter()
{
    FExecutor.reset();
}

void TUniDBWriter::SetUniConnection(TUniConnection *connection)
{
    FQuery->SetConnection(connection);
}

TUniConnection *TUniDBWriter::UniConnection() const
{
    return FQuery->Connection();
}

// Subclasses may set "batch" through SetExecutorName; CreateExecutor still falls back to one by
// one unless held rows are sent.
void TUniDBWriter::ChooseExecutor()
{
    FExecutorName = kOneByOne;
}

void TUniDBWriter::Refuse(const QString &message)
{
    // Flagged before throwing, so IsRefused still tells a refusal apart from other errors once it
    // has been raised.
    FRefused = true;
    throw ETargetRefused(message);
}

void TUniDBWriter::BeforeWork()
{
    FRowIndex = 0;
    FRefused = false;
    FExecutor.reset();
    if (GetFields().isEmpty())
        throw Exception(QStringLiteral("FieldNames is not init."));
    if (!UniConnection())
        throw Exception(QStringLiteral("TUniDBWriter: the target connection is not set."));
    // The destination is checked before the table is emptied, so a refused destination keeps its
    // rows.
    CheckDestination();
    // Lowercasing lets the mode match in any case, e.g. "REPLACE".
    if (Struct().WriteMode.toLower() == u"replace")
        EmptyTable();
    AfterPrepareTable();

    std::unique_ptr<TDBWriteExecutor> executor = CreateExecutor();
    executor->SetQuery(FQuery.get());
    executor->BeginWrite();
    // Stored only after BeginWrite returns, so a failing start leaves no executor and the row
    // calls raise "BeforeWork has not run."
    FExecutor = std::move(executor);
}

void TUniDBWriter::EmptyTable()
{
    TUniConnection &connection = *UniConnection();
    try {
        connection.ExecSQL(Creator().GetTruncateSql());
        return;
    } catch (const std::exception &) {
        // Truncating is refused for tables that others reference, or
        // without the right to; deleting the rows may still be allowed.
    }
    const QString sql = Creator().GetDeleteSql();
    try {
        connection.ExecSQL(sql);
    } catch (const std::exception &e) {
        // Only the delete failure is reported: the statement, CR LF, then the error's message.
        RaiseWrapped(e, sql + QStringLiteral("\r\n") + ExceptionMessage(e));
    }
}

int TUniDBWriter::PendingRows() const { return FExecutor ? FExecutor->PendingRows() : 0; }

void TUniDBWriter::CommitWork()
{
    if (FExecutor)
        FExecutor->Commit();
}

int TUniDBWriter::UnmatchedRows() const { return FExecutor ? FExecutor->UnmatchedRows() : 0; }

int TUniDBWriter::HeldRows() const { return FExecutor ? FExecutor->HeldRows() : 0; }

bool TUniDBWriter::WantsFlush() const { return FExecutor && FExecutor->WantsFlush(); }

void TUniDBWriter::FlushRows(int failuresToStop, TRowOutcomes &outcomes)
{
    if (!FExecutor) {
        // Without a run, the outcomes are reset to no rows.
        outcomes.Reset(0);
        return;
    }
    FExecutor->Flush(failuresToStop, outcomes);
}

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::CreateExecutor()
{
    ChooseExecutor();
    // Example: a subclass picks "batch" but SetHeldRowsSent was never given true, so the run gets
    // the one-by-one executor.
    if (FExecutorName == kBatch && !FHeldRowsSent)
        FExecutorName = kOneByOne;
    std::unique_ptr<TOneByOneExecutor> executor;
    // The pointer type is TOneByOneExecutor, so the batch executor derives from it and takes the
    // same LOB setting below.
    if (FExecutorName == kOneByOne)
        executor = std::make_unique<TOneByOneExecutor>(Creator(), GetFields());
    else if (FExecutorName == kBatch)
        executor = std::make_unique<TBatchExecutor>(Creator(), GetFields());
    else
        throw Exception(QStringLiteral("TUniDBWriter: unknown executor: ") + FExecutorName);
    executor->SetPrepareWithLobs(PreparesWithLobs());
    return executor;
}

TDBWriteExecutor &TUniDBWriter::Executor() const
{
    if (!FExecutor)
        throw Exception(QStringLiteral("TUniDBWriter: BeforeWork has not run."));
    return *FExecutor;
}

void TUniDBWriter::AfterWork()
{
    if (FExecutor) {
        // Freed even when the final commit fails, so that a later
        // BeforeWork starts clean.
        std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
        executor->EndWrite();
    }
    // AfterWriteDone runs with or without an executor, but is not reached when EndWrite raises.
    AfterWriteDone();
}

void TUniDBWriter::NewRecord()
{
    // Unlike SetValue and Write, a new record without a run is ignored rather than raised.
    if (FExecutor)
        FExecutor->NewRow();
}

void TUniDBWriter::SetValue(int index, const QString &value)
{
    Executor().SetParamValue(FRowIndex, index, value);
}

void TUniDBWriter::SetNull(int index)
{
    Executor().SetParamNull(FRowIndex, index);
}

void TUniDBWriter::Write()
{
    Executor().ExecuteRow(FRowIndex);
    ++FRowIndex;
}

bool TUniDBWriter::HasErrorRow() const
{
    // The one-by-one executor cannot give the failed row; the row loop
    // writes the source row instead.
    return FExecutorName != kOneByOne && FExecutor && !FExecutor->ErrorRow().isEmpty();
}

QString TUniDBWriter::GetErrorRow() const
{
    return FExecutor ? FExecutor->ErrorRow() : QString();
}

QString TUniDBWriter::GetDesc() const
{
    const TTableStruct *table = TableStruct();
    if (!table)
        return QStringLiteral("To Table: ");
    // A structure whose kind is not known yet has no dialect to quote with.
    if (table->DBType().isEmpty())
        return QStringLiteral("To Table: ") + (table->SchemaName.isEmpty() ? QString() : table->SchemaName + u'.') +
               table->TableName;
    return QStringLiteral("To Table: ") + Creator().GetQualifiedTableName();
}
