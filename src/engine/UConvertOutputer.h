#pragma once

#include "engine/UOutputer.h"

class TConvertStatus;

// An outputer that listens to the row loop's status: Attach installs the
// Do handlers as the status's events. The status belongs to the converter
// and must outlive the runs this outputer reports.
class TConvertOutputer : public TOutputer
{
public:
    void Attach() override;

    void SetStatus(TConvertStatus *status) { FStatus = status; }
    TConvertStatus *Status() const { return FStatus; }

    // The executor names each item before its rows run; index counts from 0.
    virtual void BeginItem(const QString &name, int index, int count) {}

protected:
    virtual void DoError(TConvertStatus &status) = 0;
    virtual void DoMessage(TConvertStatus &status) = 0;
    virtual void DoStart(TConvertStatus &status) = 0;
    virtual void DoEnd(TConvertStatus &status) = 0;
    virtual void DoProgress(TConvertStatus &status) = 0;

private:
    TConvertStatus *FStatus = nullptr;
};
