/*
 * Validates the batch options a user enters, fills in defaults and absolute paths, and writes the
 * batch file. It also proposes log and batch file names beside the session file by swapping the
 * file's extension.
 */
#include "batch/UBatchOptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

bool TBatchOptions::ValidateBatch()
{
    // Fields are checked in order, so only the first empty one is reported. ErrorMessage is left
    // untouched when all fields are filled.
    if (SessionFile.isEmpty())
        ErrorMessage = QStringLiteral("Please enter sessoin file name.");
    else if (LogFile.isEmpty())
        ErrorMessage = QStringLiteral("Please enter log file name.");
    else if (BatchFile.isEmpty())
        ErrorMessage = QStringLiteral("Please enter batch file name.");
    else
        return true;
    return false;
}

void TBatchOptions::WriteBatchFile() { WriteBatchFileText(BatchFile, Form, Command()); }

TBatchCommand TBatchOptions::Command() const
{
    TBatchCommand command;
    // An empty Executable means the running program's own path.
    command.Executable = Executable.isEmpty() ? QCoreApplication::applicationFilePath() : Executable;
    command.Key = Key;
    // The scheduler starts the file in a folder of its own choosing.
    command.SessionFile = QFileInfo(SessionFile).absoluteFilePath();
    command.LogFile = QFileInfo(LogFile).absoluteFilePath();
    return command;
}

QString ReplaceExtension(const QString &fileName, const QString &extension)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts as an extension only when it lies after the last separator and not at the start
    // of the file name. For example, "dir/a.txt" becomes "dir/a.log", while "dir/.cfg" becomes
    // "dir/.cfg.log".
    return (dot > slash + 1 ? fileName.left(dot) : fileName) + extension;
}

QString ProposedLogFile(const QString &sessionFile) { return ReplaceExtension(sessionFile, QStringLiteral(".log")); }

QString ProposedBatchFile(const QString &sessionFile)
{
    return ReplaceExtension(sessionFile, NativeBatchFileExtension());
}
