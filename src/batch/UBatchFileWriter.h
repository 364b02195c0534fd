#pragma once

#include <QByteArray>
#include <QString>

// The two forms of a batch file: the one-line Windows command file and, on
// Linux and macOS, a POSIX shell script. Both start the executable with the
// same two arguments, `key`="session file" and logfile="log file"; no
// password ever goes into either (the session file holds them enciphered).
enum class TBatchFileForm { WindowsCommand, PosixShell };

// The form of this platform.
TBatchFileForm NativeBatchFileForm();
// ".bat" on Windows, ".sh" elsewhere.
QString NativeBatchFileExtension();

struct TBatchCommand
{
    QString Executable;
    QString Key = QStringLiteral("session");
    QString SessionFile;
    QString LogFile;
};

// The whole content of the batch file.
// Windows: "exe"  session="file" logfile="file" + CR LF in the system code
// page; a path holding a double quote, a line break or a letter that code
// page cannot write raises EInOutError (the line would run something else),
// and "%" is doubled so that the command interpreter keeps it.
// POSIX: "#!/bin/sh", then exec with every word in single quotes.
QByteArray BatchFileText(TBatchFileForm form, const TBatchCommand &command);

// Writes the batch file (replacing it); the shell script gets mode 0700.
// Raises EInOutError when it cannot be written.
void WriteBatchFileText(const QString &path, TBatchFileForm form, const TBatchCommand &command);

// One word for /bin/sh that stands for `text` whatever it holds.
QString ShellQuote(const QString &text);
