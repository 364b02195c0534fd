#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class TConvertStatus;

// The skeleton of a row loop: Init, StartConvert, the loop, EndConvert, and
// CloseConvert always. Subclasses say what a row is. The loop stops when
// asked to, when the errors exceed MaxErrors, or when the total is reached.
class TIterativeConverter
{
public:
    // Runs between rows so that the window can draw and see a Stop click;
    // the window application installs it, the command line leaves it empty.
    using TProcessEventsHook = std::function<void()>;
    static void SetProcessEventsHook(TProcessEventsHook hook);

    TIterativeConverter();
    virtual ~TIterativeConverter();
    TIterativeConverter(const TIterativeConverter &) = delete;
    TIterativeConverter &operator=(const TIterativeConverter &) = delete;

    // Converts one item; false is never returned, failures are raised after
    // CloseConvert has run.
    bool Execute();
    // May be called from another thread while Execute runs. A stop holds
    // until ResetStop, also when it comes while the item is still opening.
    void Stop() { FStopped = true; }
    bool IsStopped() const { return FStopped; }
    void ResetStop() { FStopped = false; }

    // Row errors allowed (0 or less: no limit).
    int MaxErrors = 0;
    // The item's row errors went beyond MaxErrors.
    bool ErrorLimitExceeded() const;
    TConvertStatus &Status() const { return *FStatus; }
    int DataIndex() const { return FDataIndex; }
    const QString &CurrentStep() const { return FCurrentStep; }

protected:
    virtual void Init() = 0;
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void CloseConvert() = 0;
    virtual bool HasNext() = 0;
    // Moves to the next row; false when the loop cannot go on.
    virtual bool Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalUnknown() = 0;
    virtual int CalcTotalRows() = 0;
    virtual int CurrentRecNo() const = 0;

    // The error text plus the exception's message becomes LastError and
    // OnError fires; the first five of a run also go to the error log.
    void RecordRowError(const QString &text, const std::exception &e);
    // "On record index " + the current row + ", " + message.
    void RecordFatalError(const std::exception &e);

    // Message := "Maxinum error count (MaxErrors) exceeded. ", logged, and
    // OnMessage fires: what the loop does when it stops at the error limit.
    void ReportErrorLimit();

    bool DebugOnRecordLevel() const { return FDebugOnRecordLevel; }
    void SetDebugOnRecordLevel(bool on) { FDebugOnRecordLevel = on; }

private:
    void RunLoop();
    bool ShouldStop();

    std::atomic<bool> FStopped{false};
    std::unique_ptr<TConvertStatus> FStatus;
    int FLoggedErrors = 0;
    bool FDebugOnRecordLevel = false;
    int FDataIndex = 0;
    QString FCurrentStep;
};
