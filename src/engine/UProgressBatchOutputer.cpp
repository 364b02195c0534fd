/*
 * Counts finished items that did not fail and shows that count on a progress monitor whose total
 * is the item count. The monitor is redrawn only once an item's source and destination are both
 * set.
 */
#include "engine/UProgressBatchOutputer.h"

#include "engine/UConvertStatus.h"
#include "engine/UGUIProgressMonitor.h"

TProgressBatchOutputer::TProgressBatchOutputer(const QString &unitText)
    : FMonitor(std::make_unique<TGUIProgressMonitor>()), FUnitText(unitText)
{
    FMonitor->UnitText = unitText;
    FMonitor->SetUpdateStep(1);
}

TProgressBatchOutputer::~TProgressBatchOutputer() = default;

void TProgressBatchOutputer::SetControls(TProgressDisplay *display)
{
    FMonitor->SetControls(display);
    FMonitor->UnitText = FUnitText;  // SetControls resets it to "records"
}

void TProgressBatchOutputer::SetItemSource(const QString &name)
{
    FSource = name;
    FDest.clear();
    FRows = 0;
}

void TProgressBatchOutputer::SetItemStatus(const QString &status)
{
    // Any other status text, including an empty one, counts the item.
    if (status != QLatin1String("Failed"))
        ++FCount;
    Refresh();
}

void TProgressBatchOutputer::SetItemRows(int rows)
{
    FRows = rows;
    Refresh();
}

void TProgressBatchOutputer::SetItemDest(const QString &name)
{
    FDest = name;
    Refresh();
}

void TProgressBatchOutputer::BeginBatch()
{
    FMonitor->Reset();
    FMonitor->SetStartTick(TConvertStatus::Now());
    // Clearing source and destination keeps Refresh silent until the first item names both.
    FSource.clear();
    FDest.clear();
    FCount = 0;
    FRows = 0;
}

void TProgressBatchOutputer::SetItemCount(int count)
{
    // The bar's total is the number of items, not rows.
    FMonitor->SetTotal(count);
    FItemCount = count;
}

void TProgressBatchOutputer::EndBatch(int totalRecords)
{
    FMonitor->AppendStatusText(QStringLiteral("Total Records: ") + QString::number(totalRecords));
}

void TProgressBatchOutputer::ShowBatchMessage(const QString &text) { FMonitor->SetMessage(text); }

void TProgressBatchOutputer::Refresh()
{
    if (!FSource.isEmpty() && !FDest.isEmpty())
        FMonitor->Progress(FCount);
}
