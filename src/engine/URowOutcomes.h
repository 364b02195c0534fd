#pragma once

#include "platform/UExceptions.h"

#include <utility>
#include <vector>

// What became of the rows a writer held back and then sent together, in the
// order they were written: written, written without changing anything (an
// update whose key matched no row), failed with the target's error, or not
// written at all because the error limit was reached before them.
class TRowOutcomes
{
public:
    enum class TOutcome : quint8 { NotWritten, Written, Unmatched, Failed };

    // count rows, none written yet.
    void Reset(int count);
    int Count() const noexcept { return int(FOutcomes.size()); }
    TOutcome Outcome(int row) const { return FOutcomes[std::size_t(row)]; }
    // The error of a failed row.
    const Exception &Error(int row) const;

    void Set(int row, TOutcome outcome) { FOutcomes[std::size_t(row)] = outcome; }
    void SetFailed(int row, Exception error);

private:
    std::vector<TOutcome> FOutcomes;
    std::vector<std::pair<int, Exception>> FErrors; // in row order
};
