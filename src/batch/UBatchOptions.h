#pragma once

#include "batch/UBatchFileWriter.h"

#include <QString>

// A batch file that runs a session file unattended, writing a log file.
class TBatchOptions
{
public:
    virtual ~TBatchOptions() = default;

    QString Key = QStringLiteral("session");
    QString SessionFile;
    QString LogFile;
    QString BatchFile;
    // The message of the last failed validation.
    QString ErrorMessage;
    // The program the batch file starts: this executable unless set.
    QString Executable;
    TBatchFileForm Form = NativeBatchFileForm();

    // The three file names must be there; false with ErrorMessage set.
    virtual bool ValidateBatch();
    // Writes the batch file, replacing it.
    virtual void WriteBatchFile();

protected:
    TBatchCommand Command() const;
};

// The log file and batch file proposed for a session file: its name with
// the extension replaced by ".log" and by the batch file extension of this
// platform (".bat" or ".sh").
QString ProposedLogFile(const QString &sessionFile);
QString ProposedBatchFile(const QString &sessionFile);
// The file name with its last extension replaced by `extension` (added when
// it has none); folders are left alone whatever they are called.
QString ReplaceExtension(const QString &fileName, const QString &extension);
