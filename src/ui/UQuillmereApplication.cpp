#include "ui/UQuillmereApplication.h"

#include "app/UApp.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/URunMode.h"
#include "ui/UDialogService.h"

// A QApplication whose notify turns exceptions escaping event handlers into an error report
// instead of letting them end the process.
TQuillmereApplication::TQuillmereApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQuillmereApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Only std::exception is caught. After a catch the event counts as unhandled and false is
        // returned.
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleUIException(e);
    }
    return false;
}

void HandleUIException(const std::exception &e)
{
    if (TApp::HasInstance() && IsGUIMode()) {
        TApp::Instance().HandleException(e);
        return;
    }
    GetLogger().Error(ExceptionMessage(e));
    // activeWindow may be null, in which case the box has no parent window.
    TDialogService::Error(QApplication::activeWindow(), ExceptionMessage(e));
}
