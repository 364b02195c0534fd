#include "engine/ULogConvertOutputer.h"

#include "engine/UConvertStatus.h"
#include "engine/UProgressMonitor.h"

void TLogConvertOutputer::DoError(TConvertStatus &status) { WriteLine(status.LastError); }

void TLogConvertOutputer::DoMessage(TConvertStatus &status) { WriteLine(status.Message); }

void TLogConvertOutputer::DoEnd(TConvertStatus &status)
{
    if (!status.SourceDesc.isEmpty() && !status.DestDesc.isEmpty()) {
        WriteLine(status.SourceDesc);
        WriteLine(status.DestDesc);
    }
    QString line = QString::number(status.ProcessedRows) + QStringLiteral(" records") +
                   QStringLiteral("    Elapsed: ") + FormatElapsed(status.Elapsed());
    if (status.ErrorCount > 0)
        line += QStringLiteral(".  ") + QString::number(status.ErrorCount) + QStringLiteral(" rows can not convert.");
    WriteLine(line);
}
