#pragma once

#include "platform/uni/UPgHandles.h"
#include "platform/uni/UUniStatement.h"

#include <QByteArray>

class TPostgreSQLUniProvider;

// One statement of a PostgreSQL connection. A reusable statement is prepared
// on the server once (PQprepare) and run with PQexecPrepared; a one-off one
// goes with PQexecParams. Values travel as text, bytes in binary form; the
// text buffers of the parameters are reused from run to run. Rows are read
// from the whole result of the execution, or, with fetch-all off and outside
// a transaction, one by one in libpq's single-row mode as they are fetched.
class TPostgreSQLStatement : public TUniStatement
{
public:
    explicit TPostgreSQLStatement(TPostgreSQLUniProvider &provider) : FProvider(provider) {}
    ~TPostgreSQLStatement() override;

    void Prepare(const TParsedSql &sql, bool reusable) override;
    void Unprepare() noexcept override;
    bool Execute(const std::vector<std::unique_ptr<TUniParam>> &params) override;
    // Inside a transaction, many rows per round trip (pipeline mode) under a
    // savepoint; see the source for how failed rows are found. With
    // commitWhenClean, the round trip that runs the last rows carries the
    // COMMIT and the next BEGIN as long as no row has failed.
    void ExecuteBatch(const std::vector<TUniParamRow> &rows, int count, int maxFailures,
                      TUniBatchResult &result, bool commitWhenClean) override;
    qint64 RowsAffected() const override { return FRowsAffected; }
    std::vector<TUniColumnInfo> Columns() override;
    bool Fetch() override;
    TUniRawValue Value(int column) const override;
    void CloseCursor() noexcept override;
    void SetFetchAll(bool fetchAll) override { FFetchAll = fetchAll; }

private:
    void SetValue(int index, const TUniParam &param);
    void SetValues(const TUniParamRow &params);
    bool SendStatement();
    TPgResult ExecuteProtected();
    TPgResult ExecutePlain();
    // Single-row mode: sends the statement and reads its first result.
    TPgResult ExecuteStreaming();
    // Reads what the server still sends for a streamed statement; cancel
    // first when rows are left that nobody will read.
    void DrainStream(bool cancel) noexcept;
    void DecodeRow();

    TPostgreSQLUniProvider &FProvider;
    QByteArray FSql;
    QByteArray FName; // the server-side statement; empty for a one-off statement
    std::vector<QByteArray> FBuffers;
    std::vector<const char *> FValues;
    std::vector<int> FLengths;
    std::vector<int> FFormats;
    TPgResult FResult;
    int FRow = -1;
    std::vector<bool> FByteaColumns;
    std::vector<QByteArray> FByteaValues; // bytea values of the current row, decoded
    qint64 FRowsAffected = 0;
    bool FFetchAll = true;
    bool FStreaming = false;   // a single-row-mode result is being read
    bool FRowPending = false;  // FResult holds a row not yet handed out
};
