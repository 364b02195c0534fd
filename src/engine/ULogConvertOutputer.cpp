/*
 * Writes the command line's item reports through the base WriteLine and, on a terminal, keeps a
 * progress line that each item's start, progress and end drive. Row errors beyond the first few
 * are held back from the console, counted per item from DoStart.
 */
#include "engine/ULogConvertOutputer.h"

#include "engine/UConvertStatus.h"
#include "engine/UProgressMonitor.h"
#include "engine/UTerminalProgress.h"
#include "platform/UConsole.h"

TLogConvertOutputer::TLogConvertOutputer() = default;

TLogConvertOutputer::~TLogConvertOutputer() = default;

void TLogConvertOutputer::SetConsole(TConsole *console)
{
    TConvertOutputer::SetConsole(console);
    // Reset first, so a console that is not a terminal keeps no progress line from an earlier
    // console.
    FProgress.reset();
    if (console && console->IsTerminal())
        FProgress = std::make_unique<TTerminalProgress>(*console);
}

void TLogConvertOutputer::BeginItem(const QString &name, int index, int count)
{
    if (!FProgress)
        return;
    FProgress->End();  // what an item that failed half-way left on show
    FProgress->SetItem(name, index, count);
}

bool TLogConvertOutputer::ShowsError(const TConvertStatus &status)
{
    // A row error raises the error count before it is reported; a failure
    // of the item itself (or the bad-row file's notice) does not.
    const bool rowError = status.ErrorCount > FSeenRowErrors;
    FSeenRowErrors = status.ErrorCount;
    // Every message that is not a new row error is shown, and so is every error when lines go to a
    // file or there is no console.
    if (!rowError || !OutputFile().isEmpty() || !Console() || status.ErrorCount <= kConsoleRowErrors)
        return true;
    // With the limit at 5, errors 1 to 5 are shown, the sixth prints this notice in its place, and
    // later ones print nothing.
    if (status.ErrorCount == kConsoleRowErrors + 1)
        WriteLine(QStringLiteral("More row errors of this item are not shown here: the item's end line counts them, "
                                 "the bad-row file holds their rows, and a log file (logfile=) keeps every message."));
    return false;
}

void TLogConvertOutputer::DoError(TConvertStatus &status)
{
    if (ShowsError(status))
        WriteLine(status.LastError);
}

void TLogConvertOutputer::DoMessage(TConvertStatus &status) { WriteLine(status.Message); }

void TLogConvertOutputer::DoStart(TConvertStatus &status)
{
    // Each item counts its row errors from zero.
    FSeenRowErrors = 0;
    if (FProgress)
        FProgress->Start(status);
}

void TLogConvertOutputer::DoProgress(TConvertStatus &status)
{
    if (FProgress)
        FProgress->Progress(status);
}

void TLogConvertOutputer::DoEnd(TConvertStatus &status)
{
    if (FProgress)
        FProgress->End();
    if (!status.SourceDesc.isEmpty() && !status.DestDesc.isEmpty()) {
        WriteLine(status.SourceDesc);
        WriteLine(status.DestDesc);
    }
    QString line = QString::number(status.ProcessedRows) + QStringLiteral(" records") +
                   QStringLiteral("    Elapsed: ") + FormatElapsed(status.Elapsed());
    if (status.ErrorCount > 0)
        line += QStringLiteral(".  ") + QString::number(status.ErrorCount) + QStringLiteral(" rows can not convert.");
    WriteLine(line);
    if (status.UnmatchedRows > 0)
        WriteLine(QStringLiteral("%1 rows matched no row of the target").arg(status.UnmatchedRows));
}
