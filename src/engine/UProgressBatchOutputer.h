#pragma once

#include "engine/UBatchOutputer.h"

#include <memory>

class TGUIProgressMonitor;
class TProgressDisplay;

// Shows a many-item run as a bar over its items: an item advances it once
// its source and destination are known, unless it failed.
class TProgressBatchOutputer : public TBatchOutputer
{
public:
    // unitText: the plural noun of the items ("collections").
    explicit TProgressBatchOutputer(const QString &unitText);
    ~TProgressBatchOutputer() override;

    void SetControls(TProgressDisplay *display);

    void SetItemSource(const QString &name) override;
    void SetItemStatus(const QString &status) override;
    void SetItemRows(int rows) override;
    void SetItemDest(const QString &name) override;
    void BeginBatch() override;
    void SetItemCount(int count) override;
    void EndBatch(int totalRecords) override;
    void ShowBatchMessage(const QString &text) override;

    TGUIProgressMonitor &Monitor() const { return *FMonitor; }
    int Count() const { return FCount; }

private:
    void Refresh();

    std::unique_ptr<TGUIProgressMonitor> FMonitor;
    QString FUnitText;
    QString FSource;
    QString FDest;
    int FRows = 0;
    int FCount = 0;  // items not "Failed"
    int FItemCount = 0;
};
