/*
 * TClock::Now reads the installed test clock when one is set; otherwise it reads a process-wide
 * QElapsedTimer whose zero point is its first use.
 */
#include "platform/UClock.h"

#include <QElapsedTimer>

namespace {

const TClock *InstalledClock = nullptr;

double SystemMonotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

double TClock::Now() { return InstalledClock ? InstalledClock->MonotonicMs() : SystemMonotonicMs(); }

void TClock::Install(const TClock *clock) { InstalledClock = clock; }
