#pragma once

#include "engine/UProgressMonitor.h"

// A monitor that shows nothing, for runs without a display.
class TMockProgressMonitor : public TProgressMonitor
{
public:
    void SetTotal(int) override {}
    void Progress(int) override {}
    void Finish(int) override {}
    void Reset() override {}
    void SetMessage(const QString &) override {}
    void SetStatusText(const QString &) override {}
};
