/*
 * Creates, runs and frees the one application object. The object is registered before Initialize
 * runs. If Initialize throws, the message goes to the logger, to an error report and to standard
 * error, and the instance is freed. QuillmereMain then sees null and returns RunFailed without
 * running anything.
 */
#include "app/UQuillmere.h"

#include "app/UExitCode.h"
#include "app/USessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"

#include <cstdio>

TApp *TQuillmere::Instance(const QString &executablePath, const QStringList &arguments)
{
    if (TApp::HasInstance())
        return &TApp::Instance();
    auto *app = new TQuillmere(executablePath, arguments);
    RegisterInstance(app);
    try {
        app->Initialize();
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        GetLogger().Error(message);
        ShowErrorReport(message);
        std::fprintf(stderr, "%s\n", qPrintable(message));
        FreeInstance();
        return nullptr;
    }
    return app;
}

int QuillmereMain(const QString &executablePath, const QStringList &arguments)
{
    TApp *app = TQuillmere::Instance(executablePath, arguments);
    if (!app)
        return static_cast<int>(TExitCode::RunFailed);
    const int exitCode = app->Run();
    TApp::FreeInstance();
    return exitCode;
}
