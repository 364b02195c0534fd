#pragma once

#include "batch/UBatchOptions.h"

class TLogonOption;

// A batch file whose session file carries the logons it runs with: the
// MongoDB logon in its "SourceDB" section and the target logon in its
// "TargetDB" section, passwords enciphered, so that neither the batch file
// nor the arguments of the process it starts hold a password.
class TLogonBatchOptions : public TBatchOptions
{
public:
    // Borrowed.
    TLogonOption *MongoLogon = nullptr;
    TLogonOption *DBLogon = nullptr;

    // Each logon's own validation first, then the file names.
    bool ValidateBatch() override;
    // The two logon sections into the session file, then the batch file.
    void WriteBatchFile() override;
};

// The command-line parameter text with the value of the first
// password="..." shown as six asterisks. Given the password, its whole
// value is masked even when it holds a double quote itself.
QString MaskPassword(const QString &params, const QString &password = QString());
