#include "targetdb/UBatchExecutor.h"

#include "engine/URowOutcomes.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>
#include <optional>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");
}

void TBatchExecutor::BeginWrite()
{
    TOneByOneExecutor::BeginWrite();
    Query().ClearBatch();
    FDateLogs.clear();
    FRowIndexes.clear();
}

void TBatchExecutor::EndWrite()
{
    // The row loop sends every row before the work ends; rows still kept
    // here come from a caller that wrote rows without sending them (or from
    // an item that failed half-way): they are written as one by one would
    // have written them, and the first failure among them is raised after
    // the commit.
    std::optional<Exception> failure;
    if (Query().BatchRows() > 0) {
        TRowOutcomes outcomes;
        try {
            Flush(0, outcomes);
        } catch (...) {
            Query().ClearBatch();
            try {
                TOneByOneExecutor::EndWrite();
            } catch (const std::exception &) {
                // The send's failure is the one to report.
            }
            throw;
        }
        for (int i = 0; i < outcomes.Count() && !failure; ++i)
            if (outcomes.Outcome(i) == TRowOutcomes::TOutcome::Failed)
                failure = outcomes.Error(i);
    }
    TOneByOneExecutor::EndWrite();
    if (failure)
        throw *failure;
}

void TBatchExecutor::ExecuteRow(int rowIndex)
{
    FRowIndex = rowIndex;
    Query().AddBatchRow();
    FRowIndexes.push_back(rowIndex);
    if (rowIndex <= kDateLogRows)
        FDateLogs.append(FDateLog);
    FDateLog.resize(0);
}

int TBatchExecutor::HeldRows() const { return Query().BatchRows(); }

bool TBatchExecutor::WantsFlush() const
{
    const int held = Query().BatchRows();
    if (held == 0)
        return false;
    const int due = FCommitCount > 0 ? std::max(FCommitCount - FPending, 1) : 1000;
    return held >= due || Query().Connection()->InputPending();
}

void TBatchExecutor::Flush(int failuresToStop, TRowOutcomes &outcomes)
{
    TUniQuery &query = Query();
    const int count = query.BatchRows();
    outcomes.Reset(count);
    if (count == 0)
        return;
    // Every row kept makes a commit due below: the provider may send it with
    // the rows.
    const bool commitWhenClean = UsesTransactions() && FCommitCount > 0 && FPending + count >= FCommitCount;
    try {
        query.ExecuteBatch(failuresToStop, FResult, commitWhenClean);
    } catch (const std::exception &e) {
        FDateLogs.clear();
        FRowIndexes.clear();
        RaiseWithSql(e);
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        switch (FResult.State(i)) {
        case TUniBatchResult::TState::Done: {
            const bool unmatched = FResult.RowsAffected(i) == 0;
            FUnmatched += unmatched ? 1 : 0;
            outcomes.Set(i, unmatched ? TRowOutcomes::TOutcome::Unmatched : TRowOutcomes::TOutcome::Written);
            ++kept;
            break;
        }
        case TUniBatchResult::TState::Failed: {
            const Exception &error = FResult.Error(i);
            if (i < FDateLogs.size() && FRowIndexes[std::size_t(i)] <= kDateLogRows && !FDateLogs[i].isEmpty())
                GetLogger().Error(QStringLiteral("In TUniDBWriter.Write, All Date: ") + FDateLogs[i]);
            outcomes.SetFailed(i, Exception(query.SQL() + kCrLf + error.Message(), error.Category(), error.Code()));
            break;
        }
        case TUniBatchResult::TState::NotRun:
            break;
        }
    }
    FDateLogs.clear();
    FRowIndexes.clear();
    if (!UsesTransactions())
        return;
    // Counted in rows kept, as one by one: the batch held no more rows than
    // were missing to the commit.
    FPending += kept;
    if (FCommitCount > 0 && FPending >= FCommitCount)
        CommitAndContinue();
}
