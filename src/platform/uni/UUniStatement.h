#pragma once

#include "platform/uni/UUniBatch.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/USqlParams.h"

#include <memory>
#include <vector>

class TUniParam;

// One statement of a provider: its driver handle, the buffers its
// parameters travel in, and the cursor of its last execution. TUniQuery
// drives it; nothing else uses it.
class TUniStatement
{
public:
    virtual ~TUniStatement() = default;

    // Parses and prepares the text. Reusable means the statement will run
    // many times (a server-side prepared statement is worth making).
    virtual void Prepare(const TParsedSql &sql, bool reusable) = 0;
    // Releases the prepared statement and any open cursor; never throws.
    virtual void Unprepare() noexcept = 0;

    // Runs the prepared statement with one value per name of the parsed
    // ParamNames, in that order. Returns true when it produced rows to fetch.
    virtual bool Execute(const std::vector<std::unique_ptr<TUniParam>> &params) = 0;
    // Rows inserted, updated or deleted by the last Execute.
    virtual qint64 RowsAffected() const = 0;
    // Runs the prepared statement (not a query) once for each of the first
    // `count` rows, each on its own: a row that fails leaves nothing behind
    // and does not stop the others. With maxFailures > 0 the rows after the
    // row of the maxFailures-th failure are not run, or are undone. Raises
    // only what ends the whole batch (a lost connection). This one runs the
    // rows one by one; providers send many rows per round trip.
    //
    // commitWhenClean promises that the caller commits and starts the next
    // transaction (Commit, then StartTransaction) right after the batch when
    // every row ran. A provider may then send the COMMIT and the next BEGIN
    // with the batch's last round trip; that Commit raises the COMMIT's error
    // if it had one, and neither sends anything more.
    virtual void ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                              TUniBatchResult &result, bool commitWhenClean);

    // After an Execute that produced rows: the columns, then row by row.
    virtual std::vector<TUniColumnInfo> Columns() = 0;
    virtual bool Fetch() = 0; // false after the last row
    virtual TUniRawValue Value(int column) const = 0;
    virtual void CloseCursor() noexcept = 0;

    // False: rows are read from the server as they are fetched rather than
    // all at once by the execution (a result larger than memory).
    virtual void SetFetchAll(bool) {}
};
