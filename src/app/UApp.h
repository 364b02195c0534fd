#pragma once

#include "platform/URunMode.h"

#include <QString>
#include <QStringList>
#include <exception>

// The single application object of the process. Started without arguments
// it runs the window application; with any argument it runs the command
// line and shows no window.
class TApp
{
public:
    virtual ~TApp();
    TApp(const TApp &) = delete;
    TApp &operator=(const TApp &) = delete;

    // The existing application object; raises "TApp not create." when none.
    static TApp &Instance();
    static bool HasInstance();
    // Frees the application object (and with it the factories it owns).
    static void FreeInstance();

    virtual bool IsCmdLineMode() const { return !FArguments.isEmpty(); }
    // The process exit code: the command line's (TExitCode), 0 after the window.
    virtual int Run();
    // The exit code of the command-line run.
    virtual int RunCmdLine();
    virtual void RunGUI() = 0;
    virtual QString GetSystemInfo() const;

    // Logs an exception that reached the window message loop and reports it.
    void HandleException(const std::exception &e);
    // The error-report dialog, shown only in window mode.
    void ShowError(const QString &message);

    bool GUIMode() const { return IsGUIMode(); }
    const QString &AppName() const { return FAppName; }
    const QStringList &Arguments() const { return FArguments; }

protected:
    // arguments: the command-line arguments without the program itself.
    TApp(QString executablePath, QStringList arguments);

    static void RegisterInstance(TApp *app);

private:
    QString FAppName;
    QStringList FArguments;
};

