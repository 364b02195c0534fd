#pragma once

class TMainForm;

// Opens the main window's dialogs; the start dialog opens by itself at most
// once per window.
class TDialogFactory
{
public:
    explicit TDialogFactory(TMainForm &owner) : FOwner(owner) {}

    void ShowStartTaskDialog();
    // Shows it when "Do not show on start" is off and it has not been shown
    // by this factory yet.
    void ShowStartTaskDialogOnce();
    bool StartTaskDialogShown() const { return FShown; }

private:
    TMainForm &FOwner;
    bool FShown = false;
};
