#include "engine/UGridDataConverter.h"

#include "engine/UBadFileCreator.h"
#include "session/UConvertItem.h"
#include "engine/UConvertStatus.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/UDestOptions.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"

#include <algorithm>

namespace {
void Step(const char *text) { GetLogger().Debug(QString::fromLatin1(text)); }
constexpr int kWriteErrorDebugLines = 20;
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

bool TGridDataConverter::IsSharedDest() const { return FItem->DestOptions()->SharedDest; }
bool TGridDataConverter::IsLastOfDest() const { return !IsSharedDest() || FItem->DestOptions()->LastItem; }

void TGridDataConverter::Init()
{
    // Nothing of the previous item may be used if this one fails early.
    FReader = nullptr;
    FWriter = nullptr;
    FBadFileCreator = nullptr;
    FColumnCount = 0;
    FCommittedRows = 0;
    FKeptRows = 0;
    FLastRowRead = 0;
    FStopRecNo = 0;
    FLoopEnded = false;
    FSourceLost = false;
    FSourceMissing = false;
    FSourceLostAt.clear();
    FSourceLostMessage.clear();
    FSourceLostCode.clear();

    Step("TGridDataConverter.Init ConvertItem.Prepare");
    FItem->Prepare();
    Step("TGridDataConverter.Init DataReader");
    FReader = FItem->DataReader();
    Step("TGridDataConverter.Init DataWriter");
    FWriter = FItem->DataWriter();
    FWriter->SetHeldRowsSent(true); // FlushHeldRows sends them
    Step("TGridDataConverter.Init BadFileCreator");
    FBadFileCreator = &FItem->BadFileCreator();

    MaxErrors = FItem->GetMaxErrors();
    Status().SourceDesc = FReader->GetDesc();
    Status().DestDesc = FWriter->GetDesc();

    SetDebugOnRecordLevel(GetLogger().IsDebugEnabled());
    GetLogger().Debug(QStringLiteral("TGridDataConverter.SetupNeedDebugOnRecordLevel: ") +
                      (DebugOnRecordLevel() ? QStringLiteral("-1") : QStringLiteral("0")));

    Step("TGridDataConverter.Init DataReader.Open");
    FReader->Open();
    FSourceMissing = FReader->SourceMissing();
    Step("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FItem->DoAfterDataReaderOpen();
    Step("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFileCreator->StartCreate();
    FColumnCount = FReader->ColumnCount();
    FRowValues.assign(std::size_t(FColumnCount), QString());
    FPending.Reset(FColumnCount);
    FHeld.Reset(FColumnCount);
}

void TGridDataConverter::StartConvert()
{
    TIterativeConverter::StartConvert();
    try {
        // A shared writer begins once; also when its first item failed
        // before beginning it.
        if (!IsSharedDest() || FWriterInWork != FWriter) {
            Step("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            FWriter->BeforeWork();
            FWriterInWork = FWriter;
        }
        FWriterUnmatched = FWriter->UnmatchedRows();
        Step("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // A total of -1 is unknown, not empty: a row window over such a
        // source must still be moved to its first row.
        if (!FReader->IsOpenEnded() && FReader->CalcTotalRows() != 0)
            FReader->GotoIndex(1);
        Step("TGridDataConverter.StartConvert Done");
    } catch (const std::exception &e) {
        RecordFatalError(e);
        RaiseWrapped(e, ExceptionMessage(e));
    }
}

void TGridDataConverter::EndConvert()
{
    FLoopEnded = true;
    try {
        // Held rows go before the work ends or commits, whatever ended the
        // loop (a stop, the error limit, the end of the rows). When they
        // reach the error limit, the item stops there as the loop would
        // have: unless the stop came at that very row, which it would have
        // seen first.
        const bool limitBefore = ErrorLimitExceeded();
        FlushHeldRows();
        if (!limitBefore && ErrorLimitExceeded() && !(IsStopped() && FStopRecNo >= FLastRowRead))
            ReportErrorLimit();
        if (IsLastOfDest()) {
            Step("TGridDataConverter.EndConvert DataWriter.AfterWork");
            FWriterInWork = nullptr;
            FWriter->AfterWork();
        } else {
            // The next item goes on with the same transaction otherwise, and
            // a failure there would take this item's rows with it.
            Step("TGridDataConverter.EndConvert DataWriter.CommitWork");
            FWriter->CommitWork();
        }
        Step("TGridDataConverter.EndConvert Done");
        const TPendingRows::TTaken committed = FPending.TakeOldest(FWriter->PendingRows());
        FCommittedRows += committed.Rows - committed.Unmatched;
    } catch (const std::exception &e) {
        if (IsConnectionLost(e))
            StopOnLostTarget(e);
        if (FPending.Count() <= FWriter->PendingRows()) {
            // Reported through LastError only; the item's rows stay counted.
            RecordFatalError(e);
            return;
        }
        TakeLostRows(e);
    }
    if (FBadFileCreator->HasBadRows())
        RecordFatalError(Exception(QStringLiteral("Please see the Bad File: ") + FBadFileCreator->FilePath() +
                                   QStringLiteral(".")));
    TIterativeConverter::EndConvert();
    FKeptRows = FCommittedRows;
    if (FSourceLost)
        RaiseLostSource();
}

void TGridDataConverter::CloseConvert()
{
    // A writer of its own that the item began must also be ended when the
    // item failed half-way; a shared one is ended by its last item or by the
    // executor.
    if (FWriterInWork && IsLastOfDest())
        FinishPendingWork();
    if (FBadFileCreator)
        FBadFileCreator->FinishCreate();
    if (FReader)
        FReader->Close();
}

void TGridDataConverter::FinishPendingWork()
{
    TDataWriter *writer = FWriterInWork;
    FWriterInWork = nullptr;
    if (!writer)
        return;
    try {
        writer->AfterWork();
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("In TGridDataConverter.AfterWork, ") + ExceptionMessage(e));
    }
}

bool TGridDataConverter::HasNext() { return !FSourceLost && FReader->HasNext(); }

bool TGridDataConverter::Next()
{
    if (FSourceLost)
        return false;
    const int before = FReader->RecNo();
    try {
        FReader->Next();
    } catch (const std::exception &e) {
        // A stop may end a wait on a slow source by breaking its
        // connection: that is the stop, not a lost source.
        if (IsStopped())
            return false;
        if (IsConnectionLost(e)) {
            NoteLostSource(e);
            return false;
        }
        // The rows held before this one come first; when they reach the
        // error limit, this row is not one of the rows converted.
        if (!FlushHeldRows())
            return true;
        RecordReadError(e);
        // A reader that cannot move past the failing row would fail forever.
        return FReader->RecNo() != before;
    }
    return true;
}

int TGridDataConverter::CalcTotalRows() { return FReader->CalcTotalRows(); }

int TGridDataConverter::CurrentRecNo() const
{
    // Where a row-by-row loop would stand had it stopped at that row: on it,
    // and past it once the loop has ended.
    if (FStopRecNo > 0)
        return FLoopEnded ? FStopRecNo + 1 : FStopRecNo;
    return FReader ? FReader->RecNo() : 0;
}

bool TGridDataConverter::IsTotalUnknown() { return FReader->IsOpenEnded() || Status().TotalRows == -1; }

void TGridDataConverter::ConvertOneRecord()
{
    FLastRowRead = FReader->RecNo();
    FWriter->NewRecord();
    for (int i = 0; i < FColumnCount; ++i) {
        const QString *value;
        bool isNull;
        try {
            // A missing value is NULL, never a word that a text could equal.
            isNull = FReader->ColumnIsNull(i);
            value = &FReader->FilteredValue(i);
        } catch (const std::exception &e) {
            if (IsConnectionLost(e)) {
                NoteLostSource(e);
                return;
            }
            if (!FlushHeldRows())
                return;
            if (DebugOnRecordLevel())
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(%1)").arg(i));
            RecordReadError(e);
            return;
        }
        // Kept (shared, not copied) until the row's transaction commits.
        FRowValues[std::size_t(i)] = *value;
        try {
            if (isNull)
                FWriter->SetNull(i);
            else
                FWriter->SetValue(i, *value);
        } catch (const std::exception &e) {
            if (IsConnectionLost(e))
                StopOnLostTarget(e);
            if (!FlushHeldRows())
                return;
            if (DebugOnRecordLevel())
                GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(%1)").arg(i));
            RecordSetValueError(i, *value, e);
            return;
        }
    }
    try {
        FWriter->Write();
    } catch (const std::exception &e) {
        if (IsConnectionLost(e))
            StopOnLostTarget(e);
        LogWriteError(FReader->GetPositionText(), e);
        if (FPending.Count() > FWriter->PendingRows()) {
            // The row's transaction is gone (its commit failed): the row goes
            // with the rows before it, under the one error.
            FPending.Add(FRowValues.data(), FReader->RecNo(), false);
            TakeLostRows(e);
            return;
        }
        RecordWriteError(e);
        return;
    }
    if (FWriter->HeldRows() > 0) {
        FHeld.Add(FRowValues.data(), FReader->RecNo(), false);
        if (FWriter->WantsFlush())
            FlushHeldRows();
        return;
    }
    AfterRowWritten();
}

void TGridDataConverter::LogWriteError(const QString &position, const std::exception &e)
{
    if (!DebugOnRecordLevel())
        return;
    const int errors = Status().ErrorCount;
    if (errors < kWriteErrorDebugLines)
        GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write ") + position +
                          QStringLiteral(": ") + ExceptionMessage(e));
    else if (errors == kWriteErrorDebugLines)
        GetLogger().Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"));
}

bool TGridDataConverter::FlushHeldRows()
{
    if (FHeld.IsEmpty())
        return !ErrorLimitExceeded();
    TConvertStatus &status = Status();
    // The failure that takes the error count past the limit is the last one
    // the writer may report; the rows after it must not be written.
    const int failuresToStop = MaxErrors > 0 ? std::max(MaxErrors - status.ErrorCount + 1, 1) : 0;
    std::exception_ptr commitFailure;
    try {
        FWriter->FlushRows(failuresToStop, FOutcomes);
    } catch (const std::exception &e) {
        if (IsConnectionLost(e))
            StopOnLostTarget(e);
        if (FOutcomes.Count() != FHeld.Count())
            throw;
        commitFailure = std::current_exception();
    }
    int row = 0;
    int stopRecNo = 0;
    FHeld.TakeOldest(0, [&](const QString *values, int recNo) {
        switch (FOutcomes.Outcome(row)) {
        case TRowOutcomes::TOutcome::Written:
            FPending.Add(values, recNo, false);
            break;
        case TRowOutcomes::TOutcome::Unmatched:
            ++status.UnmatchedRows;
            FPending.Add(values, recNo, true);
            break;
        case TRowOutcomes::TOutcome::Failed:
            RecordHeldWriteError(values, recNo, FOutcomes.Error(row));
            if (stopRecNo == 0 && ErrorLimitExceeded())
                stopRecNo = recNo;
            break;
        case TRowOutcomes::TOutcome::NotWritten:
            break;
        }
        ++row;
    });
    FWriterUnmatched = FWriter->UnmatchedRows();
    if (commitFailure) {
        try {
            std::rethrow_exception(commitFailure);
        } catch (const std::exception &e) {
            TakeLostRows(e);
        }
    } else {
        const TPendingRows::TTaken committed = FPending.TakeOldest(FWriter->PendingRows());
        FCommittedRows += committed.Rows - committed.Unmatched;
    }
    if (stopRecNo > 0)
        FStopRecNo = stopRecNo;
    status.ProcessedRows = std::max((FStopRecNo > 0 ? FStopRecNo : FLastRowRead) - status.ErrorCount -
                                        status.UnmatchedRows,
                                    0);
    return !ErrorLimitExceeded();
}

void TGridDataConverter::AfterRowWritten()
{
    const int unmatchedNow = FWriter->UnmatchedRows();
    const bool unmatched = unmatchedNow != FWriterUnmatched;
    FWriterUnmatched = unmatchedNow;
    if (unmatched)
        ++Status().UnmatchedRows;
    const int pending = FWriter->PendingRows();
    if (pending == 0 && FPending.IsEmpty()) {
        // A writer that keeps every row at once.
        if (!unmatched)
            ++FCommittedRows;
        return;
    }
    FPending.Add(FRowValues.data(), FReader->RecNo(), unmatched);
    const TPendingRows::TTaken committed = FPending.TakeOldest(pending);
    FCommittedRows += committed.Rows - committed.Unmatched;
}

void TGridDataConverter::TakeLostRows(const std::exception &e)
{
    const int pending = FWriter->PendingRows();
    if (FPending.Count() <= pending)
        return;
    const TPendingRows::TTaken lost = FPending.TakeOldest(
        pending, [this](const QString *values, int) { FBadFileCreator->AddValues(values, FColumnCount); });
    TConvertStatus &status = Status();
    status.ErrorCount += lost.Rows;
    status.UnmatchedRows -= lost.Unmatched;
    status.ProcessedRows = std::max(status.ProcessedRows - (lost.Rows - lost.Unmatched), 0);
    RecordRowError(QStringLiteral("Commit Error, rows %1 to %2: their transaction could not be committed; its %3 "
                                  "rows are in the bad-row file.")
                       .arg(lost.FirstRecNo)
                       .arg(lost.LastRecNo)
                       .arg(lost.Rows),
                   e);
}

void TGridDataConverter::StopOnLostTarget(const std::exception &e)
{
    // Read up to here, and kept only up to the last commit: the rows in
    // between are not bad rows and must not be reported as such.
    const int current = FLastRowRead;
    const TPendingRows::TTaken notKept = FPending.TakeOldest(0);
    const TPendingRows::TTaken notSent = FHeld.TakeOldest(0);
    const int first = notKept.Rows > 0 ? notKept.FirstRecNo : notSent.Rows > 0 ? notSent.FirstRecNo : current;
    // Nothing is left to commit or end on a connection that is gone.
    FWriterInWork = nullptr;
    FKeptRows = FCommittedRows;
    TConvertStatus &status = Status();
    status.UnmatchedRows -= notKept.Unmatched;
    status.ProcessedRows = FCommittedRows;
    QString text = QStringLiteral("Connection Lost, at:") + FReader->GetPositionText() + kCrLf +
                   QStringLiteral("The connection to the target database was lost; the item stops. %1 rows of the "
                                  "item are kept in the target.")
                       .arg(FCommittedRows);
    if (first <= current)
        text += QStringLiteral(" Rows %1 to %2 were read but not kept; they are not in the bad-row file.")
                    .arg(first)
                    .arg(current);
    throw EConnectionLost(text + kCrLf + ExceptionMessage(e), ExceptionCode(e));
}

void TGridDataConverter::NoteLostSource(const std::exception &e)
{
    FSourceLost = true;
    FSourceLostAt = FReader->GetPositionText();
    FSourceLostMessage = ExceptionMessage(e);
    FSourceLostCode = ExceptionCode(e);
}

void TGridDataConverter::RaiseLostSource()
{
    // The rows read before the loss were written and committed as usual.
    throw EConnectionLost(QStringLiteral("Connection Lost, at:") + FSourceLostAt + kCrLf +
                              QStringLiteral("The connection to the source was lost; the item stops and the rows "
                                             "after this one were not read. %1 rows of the item are kept in the "
                                             "target.")
                                  .arg(FCommittedRows) +
                              kCrLf + FSourceLostMessage,
                          FSourceLostCode);
}

void TGridDataConverter::RecordReadError(const std::exception &e)
{
    ++Status().ErrorCount;
    // A row whose values cannot be read is kept as the reader can give it
    // (a document's JSON and the reason), so that nothing read is lost.
    const QStringList row = FReader->UnreadableRow();
    if (!row.isEmpty())
        FBadFileCreator->AddRow(row);
    RecordRowError(QStringLiteral("Read Data Error, at: ") + FReader->GetPositionText(), e);
}

void TGridDataConverter::RecordSetValueError(int column, const QString &value, const std::exception &e)
{
    ++Status().ErrorCount;
    const QString text = QStringLiteral("Set Value Error, at ") + FReader->GetPositionText() +
                         QStringLiteral(", Col: ") + QString::number(column) + QStringLiteral(" [") +
                         FReader->ColumnName(column) + QStringLiteral("], Value: ") + value;
    FBadFileCreator->AddCurrentRow();
    RecordRowError(text, e);
}

void TGridDataConverter::RecordHeldWriteError(const QString *values, int recNo, const std::exception &e)
{
    const QString position = TDataReader::PositionText(recNo);
    LogWriteError(position, e);
    ++Status().ErrorCount;
    QString text = QStringLiteral("Write Data Error, at: ") + position + kCrLf;
    for (int j = 0; j < FColumnCount; ++j) {
        const QString value = values[j].trimmed();
        text += QStringLiteral("Col: ") + QString::number(j) + QStringLiteral("  Value: ") + value +
                QStringLiteral("  Length: ") + QString::number(value.size()) + kCrLf;
    }
    FBadFileCreator->AddValues(values, FColumnCount);
    RecordRowError(text, e);
}

void TGridDataConverter::RecordWriteError(const std::exception &e)
{
    ++Status().ErrorCount;
    QString text = QStringLiteral("Write Data Error, at: ") + FReader->GetPositionText() + kCrLf;
    for (int j = 0; j < FColumnCount; ++j) {
        const QString value = FReader->ColumnValue(j).trimmed();
        text += QStringLiteral("Col: ") + QString::number(j) + QStringLiteral("  Value: ") + value +
                QStringLiteral("  Length: ") + QString::number(value.size()) + kCrLf;
    }
    if (FWriter->HasErrorRow())
        FBadFileCreator->AddLine(FWriter->GetErrorRow());
    else
        FBadFileCreator->AddCurrentRow();
    RecordRowError(text, e);
}
