#pragma once

#include "platform/UExceptions.h"

#include <QString>
#include <memory>
#include <vector>

class TUniParam;

// One row of parameter values, in the order of the statement's parameters.
using TUniParamRow = std::vector<std::unique_ptr<TUniParam>>;

// What became of each row of a statement run for many rows at once. A row
// that ran changed RowsAffected rows; a failed row left nothing behind and
// keeps the database's error; a row that did not run was never tried (it
// came after the failure that ended the batch early).
class TUniBatchResult
{
public:
    enum class TState : quint8 { NotRun, Done, Failed };

    // count rows, none run yet.
    void Reset(int count);
    int Count() const noexcept { return int(FStates.size()); }
    TState State(int row) const { return FStates[std::size_t(row)]; }
    qint64 RowsAffected(int row) const { return FAffected[std::size_t(row)]; }
    // The error of a failed row.
    const Exception &Error(int row) const;
    int Failures() const noexcept { return int(FErrors.size()); }

    void SetDone(int row, qint64 rowsAffected);
    void SetFailed(int row, Exception error);
    // The row and every row after it did not run (again): their earlier
    // outcome was undone.
    void SetNotRunFrom(int row);
    // The row whose failure was the n-th in row order (n from 1); -1 when
    // fewer rows failed.
    int NthFailure(int n) const;

private:
    std::vector<TState> FStates;
    std::vector<qint64> FAffected;
    std::vector<std::pair<int, Exception>> FErrors; // by row
};
