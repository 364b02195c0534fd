#pragma once

#include "engine/UProgressMonitor.h"

class TProgressDisplay;

// Draws progress on a display: bar, percent, and a status line of done and
// total rows (or items) with elapsed and remaining time. Redraws only every
// UpdateStep rows; an unknown total shows "> n" and a bar that grows.
class TGUIProgressMonitor : public TProgressMonitor
{
public:
    // The display is borrowed; Reset is applied to it.
    void SetControls(TProgressDisplay *display);

    void SetTotal(int total) override;
    void Progress(int done) override;
    void Finish(int done) override;
    void Reset() override;
    void SetMessage(const QString &text) override;
    void SetStatusText(const QString &text) override;
    // The current status text + four blanks + text.
    void AppendStatusText(const QString &text);

    // 0 means 1.
    void SetUpdateStep(int step) { FUpdateStep = step > 0 ? step : 1; }
    int UpdateStep() const { return FUpdateStep; }
    void SetStartTick(double tick) { FStartTick = tick; }
    int Total() const { return FTotal; }
    bool IsIndeterminate() const { return FIndeterminate; }

    QString UnitText = QStringLiteral("records");

private:
    void SetBarPosition(int position);
    void ShowPercent(int done);

    double FStartTick = 0;
    int FUpdateStep = 1;
    TProgressDisplay *FDisplay = nullptr;
    int FTotal = -1;
    bool FIndeterminate = false;
};
