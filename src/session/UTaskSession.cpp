/*
 * Save and Load remember the file name and add it to the recent list, Save first copying an
 * existing file to a ".bak"; ApplyFileSetting ties the recent list, filter, extension and section
 * to one session kind.
 */
#include "session/UTaskSession.h"

#include "platform/ULog.h"

#include <QFile>

void TTaskSession::Save(const QString &fileName)
{
    FFileName = fileName;
    if (QFile::exists(fileName)) {
        const QString backup = fileName + QStringLiteral(".bak");
        // A failed backup does not stop the save.
        QFile::remove(backup);
        if (!QFile::copy(fileName, backup))
            GetLogger().Debug(QStringLiteral("TTaskSession.Save could not copy backup ") + backup);
    }
    FRecentFiles.Add(fileName);
}

void TTaskSession::Load(const QString &fileName)
{
    FFileName = fileName;
    FRecentFiles.Add(fileName);
}

void TTaskSession::ApplyFileSetting(const TSessionFileSetting &setting)
{
    FRecentFiles.SetKeyPath(setting.RecentKey.isEmpty() ? QString() : ProductRegistryKey() + setting.RecentKey);
    FFilter = setting.Filter;
    FDefaultExt = setting.DefaultExt;
    FSection = setting.Section;
}

QString TTaskSession::Section() const { return FSection.isEmpty() ? QStringLiteral("Convert") : FSection; }
