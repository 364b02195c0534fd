#pragma once

#include "engine/UConvertOutputer.h"

#include <memory>

class TGUIProgressMonitor;
class TOutputLineList;
class TProgressDisplay;

// The outputer of a window run: drives a progress display, fills the run's
// text view and appends the same lines to the session's log file.
class TProgressConvertOutputer : public TConvertOutputer
{
public:
    TProgressConvertOutputer();
    ~TProgressConvertOutputer() override;

    // Both borrowed; the output list may be absent.
    void SetControls(TProgressDisplay *display, TOutputLineList *outputList);

    // Clears the text view and the display.
    void Start() override;
    void WriteLine(const QString &text) override;

    TGUIProgressMonitor &Monitor() const { return *FMonitor; }

protected:
    void DoError(TConvertStatus &status) override;
    void DoMessage(TConvertStatus &) override {}
    void DoStart(TConvertStatus &status) override;
    void DoEnd(TConvertStatus &status) override;
    void DoProgress(TConvertStatus &status) override;

private:
    std::unique_ptr<TGUIProgressMonitor> FMonitor;
    TOutputLineList *FOutputList = nullptr;
};
