/*
 * Turns one batch command into file bytes in either the Windows or the shell form, then writes
 * them to disk. The Windows form double-quotes each path for the command interpreter and encodes
 * the line in the system code page. It throws instead of writing anything that would change the
 * command. The shell form single-quotes every word and encodes as UTF-8. QSaveFile replaces the
 * target only when the whole text has been committed.
 */
#include "batch/UBatchFileWriter.h"

#include "platform/UExceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

TBatchFileForm NativeBatchFileForm()
{
#ifdef Q_OS_WIN
    return TBatchFileForm::WindowsCommand;
#else
    return TBatchFileForm::PosixShell;
#endif
}

QString NativeBatchFileExtension()
{
    return NativeBatchFileForm() == TBatchFileForm::WindowsCommand ? QStringLiteral(".bat") : QStringLiteral(".sh");
}

QString ShellQuote(const QString &text)
{
    // Inside single quotes the shell takes every character as it is except
    // the single quote itself, which is closed, escaped and reopened.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

namespace {

QString CommandFileWord(const QString &path)
{
    // A Windows path cannot hold a double quote; one here would end the
    // quoted word and let the rest of the path run as commands.
    if (path.contains(u'"') || path.contains(u'\r') || path.contains(u'\n'))
        throw EInOutError(QStringLiteral("The path \"%1\" cannot be written into a batch file.").arg(path));
    // For example, C:\50%\a.exe becomes "C:\50%%\a.exe".
    return u'"' + QString(path).replace(u'%', QStringLiteral("%%")) + u'"';
}

QByteArray WindowsCommandText(const TBatchCommand &command)
{
    const QString line = CommandFileWord(command.Executable) + QStringLiteral("  ") + command.Key + u'=' +
                         CommandFileWord(command.SessionFile) + QStringLiteral(" logfile=") +
                         CommandFileWord(command.LogFile) + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes = encoder.encode(line);
    // hasError is set when some character has no form in the system code page.
    if (encoder.hasError())
        throw EInOutError(QStringLiteral("The batch file line \"%1\" cannot be written in the system code page.")
                              .arg(line.trimmed()));
    return bytes;
}

QByteArray PosixShellText(const TBatchCommand &command)
{
    // The key and the session path are quoted together as one word. For example, session and /a b
    // give 'session=/a b'. exec replaces the shell, so the exit code is the program's own.
    return (QStringLiteral("#!/bin/sh\nexec ") + ShellQuote(command.Executable) + u' ' +
            ShellQuote(command.Key + u'=' + command.SessionFile) + u' ' +
            ShellQuote(QStringLiteral("logfile=") + command.LogFile) + u'\n')
        .toUtf8();
}

} // namespace

QByteArray BatchFileText(TBatchFileForm form, const TBatchCommand &command)
{
    return form == TBatchFileForm::WindowsCommand ? WindowsCommandText(command) : PosixShellText(command);
}

void WriteBatchFileText(const QString &path, TBatchFileForm form, const TBatchCommand &command)
{
    const QByteArray text = BatchFileText(form, command);
    QSaveFile file(path);
    // A short write counts as failure. Without a commit, QSaveFile discards its temporary file and
    // the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    // Permissions are set after the commit, so they apply to the final file: owner read, write and
    // execute only.
    if (form == TBatchFileForm::PosixShell &&
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw EInOutError(QStringLiteral("Cannot make \"%1\" executable.").arg(path));
}
