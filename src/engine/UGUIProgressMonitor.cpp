/*
 * Turns row counts into display updates. SetTotal records whether the total is known. Progress
 * redraws the bar, percent and status line with elapsed and remaining time, but only on every
 * UpdateStep-th count. Finish leaves the bar at the final count. Calls that draw skip their work
 * when no display is set.
 */
#include "engine/UGUIProgressMonitor.h"

#include "engine/UConvertStatus.h"
#include "engine/UProgressDisplay.h"

#include <algorithm>

void TGUIProgressMonitor::SetControls(TProgressDisplay *display)
{
    FDisplay = display;
    UnitText = QStringLiteral("records");
    Reset();
}

void TGUIProgressMonitor::SetTotal(int total)
{
    // -1 means an unknown total; the bar maximum is then 0 until SetBarPosition grows it.
    FIndeterminate = total == -1;
    if (FDisplay)
        FDisplay->SetBarMaximum(FIndeterminate ? 0 : total);
    FTotal = total;
}

void TGUIProgressMonitor::SetBarPosition(int position)
{
    if (!FDisplay)
        return;
    // With an unknown total the maximum stays one past the position, so the bar keeps growing; for
    // example, position 500 sets maximum 501.
    if (FIndeterminate)
        FDisplay->SetBarMaximum(position + 1);
    // Clamped into 0..maximum, so a count past a known total does not run the bar past its end.
    FDisplay->SetBarPosition(std::clamp(position, 0, std::max(FDisplay->BarMaximum(), 0)));
    FDisplay->Repaint();
}

void TGUIProgressMonitor::ShowPercent(int done)
{
    if (FDisplay)
        FDisplay->SetPercentText(QString::asprintf("%.0f %%", done * 100.0 / FTotal));
}

void TGUIProgressMonitor::Progress(int done)
{
    // Only multiples of the step redraw: with step 100, counts 100 and 200 draw, while 150 does
    // not.
    if (done % FUpdateStep != 0)
        return;
    SetBarPosition(done);
    QString totalText;
    // A total of 0 or less shows "> done" instead of a percent, which also keeps ShowPercent from
    // dividing by zero.
    if (FTotal <= 0) {
        totalText = QStringLiteral("> ") + QString::number(done);
    } else {
        ShowPercent(done);
        totalText = QString::number(FTotal);
    }
    const double elapsed = TConvertStatus::Now() - FStartTick;
    const double remaining = EstimateRemaining(done, FTotal, elapsed);
    SetStatusText(QString::number(done) + u' ' + UnitText + QStringLiteral(" / ") + totalText + u' ' + UnitText +
                  QStringLiteral("    Elapsed: ") + FormatElapsed(elapsed) + QStringLiteral("    Remaining: ") +
                  FormatElapsed(remaining));
}

void TGUIProgressMonitor::Finish(int done)
{
    SetBarPosition(done);
    if (FIndeterminate && FDisplay)
        FDisplay->SetBarMaximum(done);
    if (FTotal > 0)
        ShowPercent(done);
}

void TGUIProgressMonitor::Reset()
{
    if (!FDisplay)
        return;
    FDisplay->SetBarPosition(0);
    FDisplay->SetStatusText(QString());
    FDisplay->SetPercentText(QString());
    FDisplay->SetMessageText(QString());
}

void TGUIProgressMonitor::SetMessage(const QString &text)
{
    if (!FDisplay)
        return;
    FDisplay->SetMessageText(text);
    FDisplay->Repaint();
}

void TGUIProgressMonitor::SetStatusText(const QString &text)
{
    if (!FDisplay)
        return;
    FDisplay->SetStatusText(text);
    FDisplay->Repaint();
}

void TGUIProgressMonitor::AppendStatusText(const QString &text)
{
    SetStatusText((FDisplay ? FDisplay->StatusText() : QString()) + QStringLiteral("    ") + text);
}
