#pragma once

#include <QString>

// A display of progress through rows or items.
class TProgressMonitor
{
public:
    virtual ~TProgressMonitor() = default;

    // -1: the total is unknown.
    virtual void SetTotal(int total) = 0;
    virtual void Progress(int done) = 0;
    virtual void Finish(int done) = 0;
    virtual void Reset() = 0;
    virtual void SetMessage(const QString &text) = 0;
    virtual void SetStatusText(const QString &text) = 0;
};

// Milliseconds as "hh:mm:ss": whole hours and minutes, the seconds rounded
// to the nearest whole number, ties to even (59.6 s shows as 60).
QString FormatElapsed(double milliseconds);
// Time still needed at the pace so far; 0 when nothing is done or the total
// is not known.
double EstimateRemaining(double done, double total, double elapsed);
// Rows between two redraws: 1 below 100 rows, a hundredth of the total
// (rounded up) up to 10,000, 100 above.
int ProgressUpdateStep(int total);
