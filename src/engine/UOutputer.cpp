/*
 * Each line goes to the output file if one is set, else to the console, else nowhere.
 */
#include "engine/UOutputer.h"

#include "platform/UConsole.h"
#include "platform/ULog.h"

void TOutputer::WriteLine(const QString &text)
{
    if (!FOutputFile.isEmpty())
        AppendLogLine(FOutputFile, text);
    else if (FConsole)
        FConsole->WriteLine(text);
}
