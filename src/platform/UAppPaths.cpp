#include "platform/UAppPaths.h"

#include "platform/UExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString RoamingRoot()
{
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return appData;
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString EnsureFolder(const QString &root, const QString &name)
{
    const QString path = QDir::cleanPath(root + u'/' + name) + u'/';
    QDir dir(path);
    // One level only: the parent folder is the user's own and must exist.
    if (!dir.exists() && !QDir(root).mkdir(name))
        throw Exception(QStringLiteral("Cannot create \"%1\"").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace

namespace AppPaths {

QString AppDataFolder(const QString &name)
{
    const QString root = RoamingRoot();
    // Some minimal systems have no ~/.local/share yet; create it like a
    // desktop session would.
    QDir().mkpath(root);
    return EnsureFolder(root, name);
}

QString DocumentsFolder(const QString &name)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(root);
    return EnsureFolder(root, name);
}

QString AppNameFromPath(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const int at = name.indexOf(QLatin1String(".exe"), 0, Qt::CaseSensitive);
    if (at >= 0)
        name.remove(at, 4);
    return name;
}

} // namespace AppPaths
