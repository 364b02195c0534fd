/*
 * Records the outcome of each batch row in two parallel vectors indexed by row. FErrors is kept
 * sorted by row, which NthFailure and SetNotRunFrom rely on.
 */
#include "platform/uni/UUniBatch.h"

#include <algorithm>

void TUniBatchResult::Reset(int count)
{
    // A negative count gives an empty result.
    FStates.assign(std::size_t(std::max(count, 0)), TState::NotRun);
    FAffected.assign(FStates.size(), 0);
    FErrors.clear();
}

const Exception &TUniBatchResult::Error(int row) const
{
    for (const auto &[index, error] : FErrors)
        if (index == row)
            return error;
    // Asking for the error of a row that did not fail raises instead of returning a default.
    throw Exception(QStringLiteral("Row %1 of the batch did not fail.").arg(row));
}

void TUniBatchResult::SetDone(int row, qint64 rowsAffected)
{
    // row must be in 0..Count()-1; it is not checked.
    FStates[std::size_t(row)] = TState::Done;
    FAffected[std::size_t(row)] = rowsAffected;
}

void TUniBatchResult::SetFailed(int row, Exception error)
{
    FStates[std::size_t(row)] = TState::Failed;
    FAffected[std::size_t(row)] = 0;
    // Inserts before the first entry whose row is not below this one, which keeps FErrors sorted.
    // A second failure of the same row replaces the first error.
    const auto at = std::find_if(FErrors.begin(), FErrors.end(), [row](const auto &e) { return e.first >= row; });
    if (at != FErrors.end() && at->first == row)
        at->second = std::move(error);
    else
        FErrors.emplace(at, row, std::move(error));
}

void TUniBatchResult::SetNotRunFrom(int row)
{
    for (std::size_t i = std::size_t(std::max(row, 0)); i < FStates.size(); ++i) {
        FStates[i] = TState::NotRun;
        FAffected[i] = 0;
    }
    // Because FErrors is sorted, the errors of rows at or after row form its tail.
    FErrors.erase(std::find_if(FErrors.begin(), FErrors.end(), [row](const auto &e) { return e.first >= row; }),
                  FErrors.end());
}

int TUniBatchResult::NthFailure(int n) const
{
    return n >= 1 && n <= int(FErrors.size()) ? FErrors[std::size_t(n - 1)].first : -1;
}
