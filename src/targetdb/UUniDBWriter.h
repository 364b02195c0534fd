#pragma once

#include "targetdb/UDBConvertObjectFactory.h"
#include "targetdb/UDBWriter.h"

#include <memory>

class TDBWriteExecutor;
class TUniConnection;
class TUniQuery;

// The database writer over a data-access connection. BeforeWork checks the
// destination, empties the table for "Replace" and hands the rows to a
// write executor (the one-by-one strategy, which runs the write statement
// once per row, or the batch strategy, which sends many rows at once);
// AfterWork commits and ends it. Subclasses per database kind
// ("T" + kind + "Writer") choose the executor and check the destination.
class TUniDBWriter : public TDBWriter, public IUniConnectionClient
{
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    QString ClassName() const override { return QStringLiteral("TUniDBWriter"); }

    // Borrowed; the writer's query runs on it.
    void SetUniConnection(TUniConnection *connection) override;
    TUniConnection *UniConnection() const;

    // Raises "FieldNames is not init." without fields, the refusal of
    // CheckDestination, the statement text + CR LF + the error when the
    // table cannot be emptied for "Replace" or the statement not prepared.
    void BeforeWork() override;
    // Commits and frees the executor.
    void AfterWork() override;
    void NewRecord() override;
    void SetValue(int index, const QString &value) override;
    void SetNull(int index) override;
    // RowIndex counts written rows only: a failed row does not move it.
    void Write() override;
    bool HasErrorRow() const override;
    QString GetErrorRow() const override;
    // "To Table: " + the qualified table name.
    QString GetDesc() const override;
    int PendingRows() const override;
    void CommitWork() override;
    int UnmatchedRows() const override;
    // Without it the writer runs one by one whatever ChooseExecutor says:
    // only a caller that sends held rows may get a batch executor.
    void SetHeldRowsSent(bool sent) override { FHeldRowsSent = sent; }
    int HeldRows() const override;
    bool WantsFlush() const override;
    void FlushRows(int failuresToStop, TRowOutcomes &outcomes) override;

    const QString &ExecutorName() const { return FExecutorName; }
    int RowIndex() const { return FRowIndex; }
    // The destination was refused by CheckDestination.
    bool IsRefused() const { return FRefused; }

protected:
    // Sets ExecutorName: "one_by_one" here; "batch" sends many rows at once
    // (TBatchExecutor).
    virtual void ChooseExecutor();
    // Raises (through Refuse) when the destination cannot be written.
    virtual void CheckDestination() {}
    virtual void AfterPrepareTable() {}
    virtual void AfterWriteDone() {}
    // Whether a statement with LOB parameters is prepared once as well.
    virtual bool PreparesWithLobs() const { return false; }

    void SetExecutorName(const QString &name) { FExecutorName = name; }
    [[noreturn]] void Refuse(const QString &message);

private:
    // "truncate table", and "delete from" when truncating is refused.
    void EmptyTable();
    std::unique_ptr<TDBWriteExecutor> CreateExecutor();
    TDBWriteExecutor &Executor() const;

    std::unique_ptr<TUniQuery> FQuery;
    std::unique_ptr<TDBWriteExecutor> FExecutor; // while a write runs
    QString FExecutorName;
    int FRowIndex = 0;
    bool FRefused = false;
    bool FHeldRowsSent = false;
};
