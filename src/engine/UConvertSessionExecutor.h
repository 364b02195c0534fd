#pragma once

#include "engine/USessionExecutor.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <memory>

class TBatchOutputer;
class TConvertOutputer;
class TConvertSession;
class TGridDataConverter;

// Runs a convert session item by item through one row loop, classifies each
// item ("Success", "Partly", "Failed") and writes the start, item and total
// lines to the outputer. Used alike by the command line and the window.
class TConvertSessionExecutor : public TSessionExecutor
{
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // Also hands the session's item to the row loop.
    void SetSession(TTaskSession *session) override;
    // True when the run ended without an uncaught failure.
    bool Execute() override;
    // Stops at the next row and attempts no further item. May be called
    // from another thread while Execute runs.
    void Stop() override;

    // Window mode, many-item sessions: one result per item (not owned).
    void SetBatchOutputer(TBatchOutputer *outputer) { FBatchOutputer = outputer; }

    TGridDataConverter &Converter() const { return *FConverter; }
    // Rows of the last run in the target ("Total Convert Records").
    int TotalRecords() const { return FTotalRecords; }

protected:
    // The item loop.
    virtual void Convert();

private:
    void DumpRecentSession();
    void AttachOutputer();
    void Output(const QString &text);
    void WriteLine(const QString &text);
    void ReportItemFailure(const std::exception &e, const QString &context);
    void AddBatchRow(const QString &status, int rows);
    // Keeps the worse of the outcome so far and this one.
    void NoteOutcome(TRunOutcome outcome);

    std::atomic<bool> FStopped{false};
    int FItemCount = 0;
    int FTotalRecords = 0;
    TConvertSession *FConvertSession = nullptr;
    std::unique_ptr<TGridDataConverter> FConverter;
    TBatchOutputer *FBatchOutputer = nullptr;
};
