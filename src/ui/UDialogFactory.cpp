/*
 * Opens the start dialog, whose choice opens a session in the main window's wizard; FShown stops
 * ShowStartTaskDialogOnce from reopening it.
 */
#include "ui/UDialogFactory.h"

#include "ui/UMainForm.h"
#include "ui/UStartTaskDlg.h"

void TDialogFactory::ShowStartTaskDialog()
{
    // FShown is set before exec, so an explicit showing also counts.
    FShown = true;
    TStartTaskDlg dialog(
        FOwner.ConvertActions(), FOwner.SessionActions(),
        [this](TConvertKind kind, const QString &file) { FOwner.OpenSessionInWizard(static_cast<int>(kind), file); },
        &FOwner);
    dialog.exec();
}

void TDialogFactory::ShowStartTaskDialogOnce()
{
    if (FShown || !ShowLaunchDialog())
        return;
    ShowStartTaskDialog();
}
