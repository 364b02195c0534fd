#pragma once

// The monotonic clock that run times and rates are measured with. Tests
// install a clock they set by hand, so elapsed-time texts are exact.
class TClock
{
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary fixed point.
    virtual double MonotonicMs() const = 0;

    // The installed clock, else the system's monotonic clock.
    static double Now();
    // Borrows clock until it is uninstalled with nullptr.
    static void Install(const TClock *clock);
};
