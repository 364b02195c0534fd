/*
 * Draws a window run on a progress monitor and copies every written line into the text view before
 * the base outputer writes it to its file or console. DoStart sizes the bar from the status total,
 * progress moves it by processed rows, and DoEnd fills in the status text and the message.
 */
#include "engine/UProgressConvertOutputer.h"

#include "engine/UConvertStatus.h"
#include "engine/UGUIProgressMonitor.h"
#include "engine/UProgressDisplay.h"

TProgressConvertOutputer::TProgressConvertOutputer() : FMonitor(std::make_unique<TGUIProgressMonitor>()) {}

TProgressConvertOutputer::~TProgressConvertOutputer() = default;

void TProgressConvertOutputer::SetControls(TProgressDisplay *display, TOutputLineList *outputList)
{
    FMonitor->SetControls(display);
    FOutputList = outputList;
}

void TProgressConvertOutputer::Start()
{
    if (FOutputList)
        FOutputList->Clear();
    FMonitor->Reset();
}

void TProgressConvertOutputer::WriteLine(const QString &text)
{
    if (FOutputList)
        FOutputList->Add(text);
    TConvertOutputer::WriteLine(text);
}

void TProgressConvertOutputer::DoError(TConvertStatus &status) { WriteLine(status.LastError); }

void TProgressConvertOutputer::DoStart(TConvertStatus &status)
{
    FMonitor->SetStartTick(TConvertStatus::Now());
    FMonitor->SetTotal(status.TotalRows);
    // The step comes from the total: 1 below 100 rows, 3 for 250, and at most 100.
    FMonitor->SetUpdateStep(ProgressUpdateStep(status.TotalRows));
    FMonitor->Progress(0);
}

void TProgressConvertOutputer::DoEnd(TConvertStatus &status)
{
    FMonitor->SetTotal(status.TotalRows);
    FMonitor->Finish(status.ProcessedRows);
    QString text = QString::number(status.ProcessedRows) + QStringLiteral(" records") +
                   QStringLiteral(",    Elapsed: ") + FormatElapsed(status.Elapsed());
    if (!status.SourceDesc.isEmpty() && !status.DestDesc.isEmpty())
        text += QStringLiteral(".    ") + status.SourceDesc + QStringLiteral(",    ") + status.DestDesc;
    text += QStringLiteral(".    ");
    // The status text always ends in a period and spaces, with the error count after them only
    // when there were errors.
    if (status.ErrorCount > 0)
        text += QString::number(status.ErrorCount) + QStringLiteral(" rows can not convert.");
    FMonitor->SetStatusText(text);
    WriteLine(text);
    if (status.UnmatchedRows > 0)
        WriteLine(QStringLiteral("%1 rows matched no row of the target").arg(status.UnmatchedRows));

    QString message;
    // A run with any LastError gets this prefix, followed by Message, such as the error-limit
    // text; DoMessage does nothing, so Message reaches the display only here.
    if (!status.LastError.isEmpty())
        message = QStringLiteral("Error, please see log.    ");
    message += status.Message;
    if (!message.isEmpty())
        FMonitor->SetMessage(message);
}

void TProgressConvertOutputer::DoProgress(TConvertStatus &status) { FMonitor->Progress(status.ProcessedRows); }
