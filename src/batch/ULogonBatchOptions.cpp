#include "batch/ULogonBatchOptions.h"

#include "targetdb/ULogonOption.h"

#include <QFile>

bool TLogonBatchOptions::ValidateBatch()
{
    for (TLogonOption *logon : {MongoLogon, DBLogon}) {
        if (logon && !logon->Validate()) {
            ErrorMessage = logon->ErrorMessage;
            return false;
        }
    }
    return TBatchOptions::ValidateBatch();
}

void TLogonBatchOptions::WriteBatchFile()
{
    if (MongoLogon)
        MongoLogon->SaveToIni(SessionFile, QStringLiteral("SourceDB"));
    if (DBLogon)
        DBLogon->SaveToIni(SessionFile, QStringLiteral("TargetDB"));
#ifndef Q_OS_WIN
    // The stored passwords can be deciphered by anyone who can read them:
    // the session file is for its owner only, like the batch file.
    QFile::setPermissions(SessionFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    TBatchOptions::WriteBatchFile();
}

QString MaskPassword(const QString &params, const QString &password)
{
    static const QString marker = QStringLiteral("password=\"");
    const qsizetype start = params.indexOf(marker);
    if (start < 0)
        return params;
    const qsizetype valueStart = start + marker.size();
    // The parameter text does not escape the password's own quotes.
    const bool whole = !password.isEmpty() && QStringView(params).mid(valueStart).startsWith(password + u'"');
    const qsizetype end = whole ? valueStart + password.size() : params.indexOf(u'"', valueStart);
    return params.left(valueStart) + QStringLiteral("******") + (end < 0 ? QString() : params.mid(end));
}
