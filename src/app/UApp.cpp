/*
 * Keeps the process's application object in a function-local static owner: RegisterInstance hands
 * it over, Instance returns it or throws when none is registered, and FreeInstance destroys it.
 * Run logs the start and then takes one of two paths. The command-line path turns any
 * std::exception into the RunFailed exit code. The window path sets GUI mode and starts logging
 * around RunGUI, and undoes both whether RunGUI returns or throws.
 */
#include "app/UApp.h"

#include "app/UExitCode.h"
#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"

#include <QLocale>
#include <QSysInfo>
#include <memory>

namespace {
std::unique_ptr<TApp> &InstanceSlot()
{
    static std::unique_ptr<TApp> instance;
    return instance;
}
} // namespace

TApp::TApp(QString executablePath, QStringList arguments)
    : FAppName(AppPaths::AppNameFromPath(executablePath)), FArguments(std::move(arguments))
{
}

TApp::~TApp() = default;

TApp &TApp::Instance()
{
    if (!InstanceSlot())
        throw Exception(QStringLiteral("TApp not create."));
    return *InstanceSlot();
}

bool TApp::HasInstance() { return InstanceSlot() != nullptr; }

// reset deletes any object registered before.
void TApp::RegisterInstance(TApp *app) { InstanceSlot().reset(app); }

void TApp::FreeInstance() { InstanceSlot().reset(); }

// Unless RunCmdLine is overridden, a command-line run reports failure.
int TApp::RunCmdLine() { return static_cast<int>(TExitCode::RunFailed); }

int TApp::Run()
{
    GetLogger().Debug(QStringLiteral("Start ") + FAppName);
    if (IsCmdLineMode()) {
        try {
            return RunCmdLine();
        } catch (const std::exception &e) {
            GetLogger().Debug(ExceptionMessage(e));
            return static_cast<int>(TExitCode::RunFailed);
        }
    }
    SetGUIMode(true);
    StartLogging(FAppName);
    // On any exception, logging and GUI mode are undone before rethrowing, so the caller gets the
    // original exception with the mode restored.
    try {
        RunGUI();
    } catch (...) {
        StopLogging();
        SetGUIMode(false);
        throw;
    }
    StopLogging();
    SetGUIMode(false);
    return 0;
}

QString TApp::GetSystemInfo() const
{
    const QLocale locale = QLocale::system();
    return QSysInfo::prettyProductName() + QStringLiteral("\r\nSystem Language: ") +
           QLocale::languageToString(locale.language()) + QStringLiteral("\r\nSystem Decimal Separator: ") +
           locale.decimalPoint();
}

void TApp::HandleException(const std::exception &e)
{
    const QString message = ExceptionMessage(e);
    GetLogger().Error(message);
    ShowError(message);
    if (TMemoryLogAppender *errors = ErrorMemoryLog())
        errors->Clear();
}

void TApp::ShowError(const QString &message)
{
    if (IsGUIMode())
        ShowErrorReport(message);
}

