#pragma once

#include <QString>
#include <QStringList>

class TRowOutcomes;
class TSqlCreator;
class TUniQuery;

// A way of running the write statement for the rows of one item: binds each
// value of a row to the statement and runs it. The writer owns the executor
// for the length of one write (BeforeWork to AfterWork); the query and the
// creator are the writer's and only borrowed here.
class TDBWriteExecutor
{
public:
    TDBWriteExecutor(TSqlCreator &creator, QStringList fields);
    virtual ~TDBWriteExecutor();
    TDBWriteExecutor(const TDBWriteExecutor &) = delete;
    TDBWriteExecutor &operator=(const TDBWriteExecutor &) = delete;

    // Prepares the statement and opens the work (a transaction).
    virtual void BeginWrite() = 0;
    // Finishes the work: commits what is left.
    virtual void EndWrite() = 0;
    // Runs the statement for the row whose values were set.
    virtual void ExecuteRow(int rowIndex) = 0;
    // Binds one value of the row to the field's parameter.
    virtual void SetParamValue(int rowIndex, int fieldIndex, const QString &text) = 0;
    // Binds NULL: the row holds no value for the field.
    virtual void SetParamNull(int rowIndex, int fieldIndex) = 0;
    // Borrowed; the query the statement runs on.
    virtual void SetQuery(TUniQuery *query) { FQuery = query; }
    // A new row starts: values of an abandoned row are forgotten.
    virtual void NewRow() {}
    // Commits the rows executed so far and goes on in a new transaction.
    virtual void Commit() {}
    // Rows executed since the last commit; a failed commit takes them.
    virtual int PendingRows() const { return 0; }
    // Rows whose statement changed no row (an update of a missing key).
    virtual int UnmatchedRows() const { return 0; }

    // Executors that send many rows at once (see TDataWriter::HeldRows).
    virtual int HeldRows() const { return 0; }
    virtual bool WantsFlush() const { return false; }
    virtual void Flush(int failuresToStop, TRowOutcomes &outcomes);

    int CommitCount() const { return FCommitCount; }
    // The failed row as one line for the bad-row file; empty when the
    // executor cannot give it.
    const QString &ErrorRow() const { return FErrorRow; }

protected:
    TUniQuery &Query() const;
    TSqlCreator &Creator() const { return FCreator; }
    const QStringList &Fields() const { return FFields; }

    int FCommitCount = 1000;
    int FRowIndex = 0; // the row being executed
    QString FErrorRow;

private:
    TSqlCreator &FCreator;
    QStringList FFields; // the writer's fields, in write order
    TUniQuery *FQuery = nullptr;
};
