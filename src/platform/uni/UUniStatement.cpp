/*
 * Default batch execution: each of the first count rows goes through Execute, and the row's rows
 * affected or its error is recorded under its index. After the maxFailures-th failure the
 * remaining rows are not run.
 */
#include "platform/uni/UUniStatement.h"

void TUniStatement::ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                                 TUniBatchResult &result, bool /*commitWhenClean*/)
{
    result.Reset(count);
    for (int i = 0; i < count; ++i) {
        try {
            Execute(rows[std::size_t(i)]);
            result.SetDone(i, RowsAffected());
        } catch (const Exception &e) {
            // A lost connection is rethrown instead of recorded, so it ends the whole batch.
            if (IsConnectionLost(e))
                throw;
            result.SetFailed(i, e);
            if (maxFailures > 0 && result.Failures() >= maxFailures)
                return;
        }
    }
}
