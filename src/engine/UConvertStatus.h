#pragma once

#include <QString>
#include <functional>

// What the row loop of one item reports: counts, times, the reason it
// stopped early, the last error, and events that outputers listen to.
class TConvertStatus
{
public:
    using TEvent = std::function<void(TConvertStatus &)>;

    // Absent events are skipped.
    TEvent OnStart;
    TEvent OnEnd;
    TEvent OnError;
    TEvent OnMessage;
    TEvent OnProgress;

    int TotalRows = 0;
    int ProcessedRows = 0; // rows written, errors and unmatched rows left out
    int ErrorCount = 0;
    int UnmatchedRows = 0; // rows whose write matched no row of the target
    double StartTick = 0;  // milliseconds of a monotonic clock
    double EndTick = 0;
    QString Message;  // why the loop stopped early
    QString LastError;
    QString SourceDesc;
    QString DestDesc;

    // Zeroes the counts, clears the texts, notes the time, fires OnStart.
    void Start();
    // Notes the time and fires OnEnd.
    void End();
    void FireError() { Fire(OnError); }
    void FireMessage() { Fire(OnMessage); }
    void FireProgress() { Fire(OnProgress); }
    // After a run without errors, the rows processed become the total.
    void UpdateTotal();
    // Milliseconds since Start.
    double Elapsed() const { return Now() - StartTick; }

    static double Now();

private:
    void Fire(const TEvent &event)
    {
        if (event)
            event(*this);
    }
};
