/*
 * Finds the installed help pages and opens one in the system's browser. HelpFolder tries, in
 * order, a folder named by an environment variable, a help folder beside the executable, a shared
 * documentation folder above it and, when the build defines one, the source folder. It takes the
 * first candidate that holds index.html. OpenHelpTopic builds the page path inside that folder.
 */
#include "ui/UHelp.h"

#include "ui/UDialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString HelpFolder()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("QUILLMERE_HELP_DIR");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    const QString appDir = QCoreApplication::applicationDirPath();
    candidates << appDir + QStringLiteral("/help") << appDir + QStringLiteral("/../share/doc/quillmere/help");
#ifdef QM_HELP_SOURCE_DIR
    // A build that is run from its build folder reads the pages of its sources.
    candidates << QStringLiteral(QM_HELP_SOURCE_DIR);
#endif
    for (const QString &folder : candidates)
        if (QFileInfo::exists(folder + QStringLiteral("/index.html")))
            return QDir(folder).absolutePath();
    return {};
}

void OpenHelpTopic(const QString &topic)
{
    const QString folder = HelpFolder();
    if (folder.isEmpty()) {
        TDialogService::Information(nullptr, QStringLiteral("The help pages are not installed."));
        return;
    }
    const QString page = topic.isEmpty() ? QStringLiteral("index.html") : topic;
    QString file = folder + u'/' + page;
    // An unknown topic falls back to the index instead of opening a file that does not exist.
    if (!QFileInfo::exists(file))
        file = folder + QStringLiteral("/index.html");
    TDialogService::OpenUrl(QUrl::fromLocalFile(file));
}
