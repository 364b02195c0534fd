/*
 * Runs one item through a fixed sequence: Init, StartConvert, a row loop of HasNext,
 * ConvertOneRecord and Next, then EndConvert, with CloseConvert run both on success and after a
 * failure. Before each row the loop checks for a stop request, the error limit and the known
 * total. After each row it refreshes ProcessedRows and fires progress. Row errors and fatal errors
 * both go into the shared TConvertStatus as LastError and fire OnError.
 */
#include "engine/UIterativeConverter.h"

#include "engine/UConvertStatus.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"

#include <algorithm>

namespace {

// Only this many row errors per StartConvert reach the error log; every one of them still fires
// OnError.
constexpr int kLoggedRowErrors = 5;

// A function-local static, so one hook serves every converter and is built on first use.
TIterativeConverter::TProcessEventsHook &ProcessEventsHook()
{
    static TIterativeConverter::TProcessEventsHook hook;
    return hook;
}

} // namespace

void TIterativeConverter::SetProcessEventsHook(TProcessEventsHook hook) { ProcessEventsHook() = std::move(hook); }

TIterativeConverter::TIterativeConverter() : FStatus(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() = default;

bool TIterativeConverter::Execute()
{
    FCurrentStep.clear();
    try {
        Init();
        StartConvert();
        RunLoop();
        EndConvert();
    } catch (...) {
        // CloseConvert runs also after a failure, which then goes on; a
        // second failure while closing must not hide the first.
        try {
            CloseConvert();
        } catch (const std::exception &e) {
            GetLogger().Debug(QStringLiteral("TIterativeConverter.CloseConvert: ") + ExceptionMessage(e));
        }
        // The first failure goes on to the caller once closing is done.
        throw;
    }
    CloseConvert();
    return true;
}

void TIterativeConverter::StartConvert()
{
    FLoggedErrors = 0;
    FStatus->TotalRows = CalcTotalRows();
    GetLogger().Debug(QStringLiteral("CalcTotalRows: ") + QString::number(FStatus->TotalRows));
    FStatus->Start();
}

void TIterativeConverter::EndConvert()
{
    if (!FStopped)
        FStatus->UpdateTotal();
    FStatus->End();
}

// The hot path: nothing here allocates or formats text for a row that
// converts without error.
void TIterativeConverter::RunLoop()
{
    const TProcessEventsHook &processEvents = ProcessEventsHook();
    TConvertStatus &status = *FStatus;
    FDataIndex = 0;
    FCurrentStep = QStringLiteral("HasNext");
    while (HasNext() && !ShouldStop()) {
        FCurrentStep = QStringLiteral("ConvertOneRecord");
        ConvertOneRecord();
        FCurrentStep = QStringLiteral("DoAfterConvertOneRecord");
        // Processed rows leave out errors and unmatched rows: at row 50 with 3 errors and 2
        // unmatched this is 45, and it never goes below 0.
        status.ProcessedRows = std::max(CurrentRecNo() - status.ErrorCount - status.UnmatchedRows, 0);
        status.FireProgress();
        if (processEvents)
            processEvents();
        FCurrentStep = QStringLiteral("Next");
        const bool canGoOn = Next();
        // The index advances also when Next ends the loop, so it counts every row that went
        // through ConvertOneRecord.
        ++FDataIndex;
        if (!canGoOn)
            break;
    }
}

// Strictly greater: with MaxErrors 10 the loop stops only once an eleventh error is counted.
bool TIterativeConverter::ErrorLimitExceeded() const { return MaxErrors > 0 && FStatus->ErrorCount > MaxErrors; }

void TIterativeConverter::ReportErrorLimit()
{
    TConvertStatus &status = *FStatus;
    status.Message = QStringLiteral("Maxinum error count (%1) exceeded. ").arg(MaxErrors);
    GetLogger().Info(status.Message);
    status.FireMessage();
}

bool TIterativeConverter::ShouldStop()
{
    if (FStopped)
        return true;
    TConvertStatus &status = *FStatus;
    if (ErrorLimitExceeded()) {
        ReportErrorLimit();
        return true;
    }
    // Without a known total, only HasNext, a stop or the error limit can end the loop.
    if (IsTotalUnknown())
        return false;
    // A total of 0 converts nothing, also for a row window that starts
    // after row 1 (whose row numbers are not positive before its start).
    return status.TotalRows == 0 || CurrentRecNo() > status.TotalRows;
}

void TIterativeConverter::RecordRowError(const QString &text, const std::exception &e)
{
    const QString message = ExceptionMessage(e);
    FStatus->LastError = text + QStringLiteral("\r\n") + message;
    FStatus->FireError();
    if (FLoggedErrors < kLoggedRowErrors) {
        ++FLoggedErrors;
        GetLogger().Error(message);
    }
}

void TIterativeConverter::RecordFatalError(const std::exception &e)
{
    const QString message = ExceptionMessage(e);
    FStatus->LastError = QStringLiteral("On record index ") + QString::number(CurrentRecNo()) + QStringLiteral(", ") +
                         message;
    FStatus->FireError();
    GetLogger().Error(message);
}
