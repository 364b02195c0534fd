#pragma once

#include <QMainWindow>

// The main window of the window application.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
};

// Installs the window application as the GUI runner of the application
// object: title "Quillmere", the main window, the message loop until the
// main window closes.
void InstallWindowApplication();
