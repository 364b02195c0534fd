/*
 * Formats elapsed time, estimates remaining time and picks a progress update step.
 */
#include "engine/UProgressMonitor.h"

#include <cmath>

QString FormatElapsed(double milliseconds)
{
    // 3,725,400 ms gives 1 hour, 2 minutes and 5.4 seconds, shown as 01:02:05.
    const double hours = std::floor(milliseconds / 3600000.0);
    double rest = milliseconds - hours * 3600000.0;
    const double minutes = std::floor(rest / 60000.0);
    rest -= minutes * 60000.0;
    // nearbyint rounds to even in the default rounding mode.
    const double seconds = std::nearbyint(rest / 1000.0);
    return QString::asprintf("%.2d:%.2d:%.2d", static_cast<int>(hours), static_cast<int>(minutes),
                             static_cast<int>(seconds));
}

double EstimateRemaining(double done, double total, double elapsed)
{
    if (done == 0 || total <= 0)
        return 0;
    // Scales elapsed time to the whole: 25 of 100 done after 10,000 ms leaves 30,000 ms.
    return elapsed / (done / total) - elapsed;
}

int ProgressUpdateStep(int total)
{
    if (total < 100)
        return 1;
    // Rounds up to a hundredth of the total: 250 gives 3.
    if (total <= 10000)
        return (total + 99) / 100;
    return 100;
}
