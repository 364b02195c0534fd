#pragma once

#include <QString>

// Reports one result per item of a many-item run.
class TBatchOutputer
{
public:
    virtual ~TBatchOutputer() = default;

    virtual void SetItemSource(const QString &name) = 0;
    virtual void SetItemStatus(const QString &status) = 0;  // "Success", "Partly", "Failed"
    virtual void SetItemRows(int rows) = 0;
    virtual void SetItemDest(const QString &name) = 0;
    virtual void BeginBatch() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void EndBatch(int totalRecords) = 0;
    virtual void ShowBatchMessage(const QString &text) = 0;
};
