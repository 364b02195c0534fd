#pragma once

#include <QString>

class TConsole;
class TConvertStatus;

// The live progress line of a command-line run on a terminal: the current
// item, rows read, written and bad, rows per second, elapsed and estimated
// remaining time. The row loop reports every row; the line is redrawn at
// most four times a second by the clock the status times with.
class TTerminalProgress
{
public:
    // The console is borrowed.
    explicit TTerminalProgress(TConsole &console) : FConsole(console) {}

    // The item about to run; index counts from 0.
    void SetItem(const QString &name, int index, int count);
    // Draws at once.
    void Start(const TConvertStatus &status);
    // Draws when a quarter of a second has passed since the last drawing.
    void Progress(const TConvertStatus &status);
    // Takes the line away, so that the item's end line stands alone.
    void End();

    // "[2/5] orders: 1500/4000 read, 1497 written, 3 bad, 750 rows/s,
    // 00:00:02 elapsed, 00:00:03 left" (without the item number for a run of
    // one item, without the total and the time left when the total is not
    // known).
    static QString LineText(const QString &item, const TConvertStatus &status, double elapsed);

    static constexpr double kRedrawInterval = 250;  // milliseconds

private:
    void Draw(const TConvertStatus &status, double now);

    TConsole &FConsole;
    QString FItem;
    double FLastDraw = 0;
    bool FDrawn = false;
};
