#include "UOutputer.h"

#include "ULog.h"

void TOutputer::WriteLine(const QString &text)
{
    if (!FOutputFile.isEmpty())
        AppendLogLine(FOutputFile, text);
}
