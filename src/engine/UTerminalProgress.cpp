/*
 * Builds and redraws the one-line progress display: SetItem fixes the item label, Start draws at
 * once, Progress redraws only when enough time has passed, and End clears the line and forgets the
 * last drawing, so the next report draws at once. LineText is static and depends only on its
 * arguments, so the text can be built without a console.
 */
#include "engine/UTerminalProgress.h"

#include "engine/UConvertStatus.h"
#include "engine/UProgressMonitor.h"
#include "platform/UConsole.h"

#include <cmath>

namespace {

// A long query text as the item would crowd out the figures.
constexpr int kMaxItemLength = 40;

// Whitespace is collapsed first; a name over 40 characters keeps 37 of them and gains "...", so it
// ends at exactly 40.
QString ShortItem(const QString &name)
{
    QString text = name.simplified();
    if (text.size() > kMaxItemLength)
        text = text.left(kMaxItemLength - 3) + QStringLiteral("...");
    return text;
}

} // namespace

void TTerminalProgress::SetItem(const QString &name, int index, int count)
{
    FItem = ShortItem(name);
    if (count > 1)
        FItem = QStringLiteral("[%1/%2] ").arg(index + 1).arg(count) + FItem;
}

void TTerminalProgress::Start(const TConvertStatus &status) { Draw(status, TConvertStatus::Now()); }

void TTerminalProgress::Progress(const TConvertStatus &status)
{
    const double now = TConvertStatus::Now();
    if (FDrawn && now - FLastDraw < kRedrawInterval)
        return;
    Draw(status, now);
}

void TTerminalProgress::End()
{
    FConsole.ClearProgress();
    FDrawn = false;
}

void TTerminalProgress::Draw(const TConvertStatus &status, double now)
{
    FConsole.ShowProgress(LineText(FItem, status, now - status.StartTick));
    FLastDraw = now;
    FDrawn = true;
}

QString TTerminalProgress::LineText(const QString &item, const TConvertStatus &status, double elapsed)
{
    const int written = status.ProcessedRows;
    const int bad = status.ErrorCount;
    // Rows read count both written and bad rows; a total of 0 or less is treated as unknown.
    const int read = written + bad;
    const bool totalKnown = status.TotalRows > 0;

    QString text = item.isEmpty() ? QString() : item + QStringLiteral(": ");
    text += QString::number(read);
    if (totalKnown)
        text += u'/' + QString::number(status.TotalRows);
    text += QStringLiteral(" read, %1 written, %2 bad").arg(written).arg(bad);
    const double seconds = elapsed / 1000.0;
    // E.g. 1500 rows read in 2000 ms gives 750 rows/s; no elapsed time gives 0 rather than a
    // division by zero.
    const long long rate = seconds > 0 ? std::llround(read / seconds) : 0;
    text += QStringLiteral(", %1 rows/s, ").arg(rate) + FormatElapsed(elapsed) + QStringLiteral(" elapsed");
    if (totalKnown)
        text += QStringLiteral(", ") + FormatElapsed(EstimateRemaining(read, status.TotalRows, elapsed)) +
                QStringLiteral(" left");
    return text;
}
