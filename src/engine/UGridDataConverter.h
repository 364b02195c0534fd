#pragma once

#include "engine/UIterativeConverter.h"
#include "engine/UPendingRows.h"
#include "engine/URowOutcomes.h"

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

// The row loop of one convert item: reads each row from the item's reader,
// hands its values to the item's writer, and counts read, set-value and
// write errors, sending failed rows to the bad-row file.
//
// Every row read is accounted for: written and kept, in the bad-row file
// (with the rows of a transaction whose commit failed), matched by no row of
// the target, or, when a connection is lost, reported as not kept. A lost
// connection stops the item: it is not a bad row, and no row after it could
// succeed.
class TGridDataConverter : public TIterativeConverter
{
public:
    // The item is the session's (not owned); it is reused for every index.
    void SetItem(TConvertItem *item) { FItem = item; }
    TConvertItem *Item() const { return FItem; }

    // Ends the work of a writer whose AfterWork has not run yet: the shared
    // destination of a run that stopped or failed before its last item.
    // Failures are logged, not raised.
    void FinishPendingWork();

    // Rows of the last item known to be in the target, also when the item
    // failed part-way (a connection lost after some commits).
    int KeptRows() const { return FKeptRows; }
    // The last item's source does not exist: it read nothing, and the run
    // must not end as a plain success.
    bool SourceMissing() const { return FSourceMissing; }

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void CloseConvert() override;
    bool HasNext() override;
    bool Next() override;
    void ConvertOneRecord() override;
    bool IsTotalUnknown() override;
    int CalcTotalRows() override;
    int CurrentRecNo() const override;

private:
    bool IsSharedDest() const;
    bool IsLastOfDest() const;
    void RecordReadError(const std::exception &e);
    void RecordSetValueError(int column, const QString &value, const std::exception &e);
    void RecordWriteError(const std::exception &e);
    // A write error of a row that is no longer the reader's current one.
    void RecordHeldWriteError(const QString *values, int recNo, const std::exception &e);
    void LogWriteError(const QString &position, const std::exception &e);

    // Sends the rows the writer holds back and accounts for each of them as
    // if it had been written on its own. Returns false when the error limit
    // was reached among them: the row loop stops there, and the rows after
    // that row were not written.
    bool FlushHeldRows();
    // After a row was written: the rows the writer no longer holds pending
    // were committed.
    void AfterRowWritten();
    // After a failed write or commit: the rows the writer no longer holds
    // pending went with their transaction; they go to the bad-row file.
    void TakeLostRows(const std::exception &e);
    // A connection is gone: the item stops with a message that says which
    // rows were kept and which were not.
    [[noreturn]] void StopOnLostTarget(const std::exception &e);
    void NoteLostSource(const std::exception &e);
    [[noreturn]] void RaiseLostSource();

    TConvertItem *FItem = nullptr;
    int FColumnCount = 0;
    TDataReader *FReader = nullptr;
    TDataWriter *FWriter = nullptr;
    TBadFileCreator *FBadFileCreator = nullptr;
    // The writer between its BeforeWork and its AfterWork.
    TDataWriter *FWriterInWork = nullptr;

    std::vector<QString> FRowValues; // the current row, as handed to the writer
    TPendingRows FPending;           // written rows the writer has not committed
    TPendingRows FHeld;              // rows the writer holds back, not sent yet
    TRowOutcomes FOutcomes;
    int FStopRecNo = 0;   // the row at which the error limit was reached among held rows
    bool FLoopEnded = false;    int FCommittedRows = 0;
    int FKeptRows = 0;
    int FWriterUnmatched = 0; // the writer's count of unmatched rows after the last row
    int FLastRowRead = 0;
    bool FSourceLost = false;
    bool FSourceMissing = false;
    QString FSourceLostAt;
    QString FSourceLostMessage;
    QString FSourceLostCode;
};
