/*
 * Records each row's outcome in a vector indexed by row, and the failed rows' errors in a separate
 * list kept sorted by row, which Error searches; Reset sizes the outcomes (a negative count gives
 * 0) and must come before Set or SetFailed.
 */
#include "engine/URowOutcomes.h"

#include <algorithm>

void TRowOutcomes::Reset(int count)
{
    FOutcomes.assign(std::size_t(std::max(count, 0)), TOutcome::NotWritten);
    FErrors.clear();
}

const Exception &TRowOutcomes::Error(int row) const
{
    const auto found = std::find_if(FErrors.begin(), FErrors.end(), [row](const auto &e) { return e.first == row; });
    if (found == FErrors.end())
        throw Exception(QStringLiteral("Row %1 of the batch did not fail.").arg(row));
    return found->second;
}

void TRowOutcomes::SetFailed(int row, Exception error)
{
    FOutcomes[std::size_t(row)] = TOutcome::Failed;
    // Rows fail in row order; anything else goes to its place.
    auto at = FErrors.end();
    // Appending is the usual case; a row at or before the last failure goes to its place in order,
    // or replaces that row's error.
    if (!FErrors.empty() && FErrors.back().first >= row)
        at = std::find_if(FErrors.begin(), FErrors.end(), [row](const auto &e) { return e.first >= row; });
    if (at != FErrors.end() && at->first == row)
        at->second = std::move(error);
    else
        FErrors.emplace(at, row, std::move(error));
}
