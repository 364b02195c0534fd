#pragma once

#include <QApplication>

// The window application's message loop. An error that escapes an event
// handler (a failed logon, a lost connection while filling a tree) is
// logged and shown in the error box instead of ending the process.
class TQuillmereApplication : public QApplication
{
    Q_OBJECT
public:
    TQuillmereApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Logs the error and shows it: through the application object's error
// display in window mode, else straight in an error box.
void HandleUIException(const std::exception &e);
