/*
 * Runs a convert session. Execute resets the stop flag and the outcome, dumps the session in
 * window mode, attaches the outputer to the converter's status and then calls Convert, which loops
 * over the items. Each item is configured by ConfigOne, run by the grid converter when it has rows
 * to convert, finished by AfterConvertOne and classified. The run outcome only worsens, through
 * NoteOutcome. After the loop, pending shared work is finished, and the totals and failed names go
 * to the outputer and the batch outputer.
 */
#include "engine/UConvertSessionExecutor.h"

#include "platform/URunMode.h"
#include "platform/UAppPaths.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertOutputer.h"
#include "session/UConvertSession.h"
#include "engine/UConvertStatus.h"
#include "session/UConvertTypeOptions.h"
#include "platform/UExceptions.h"
#include "engine/UGridDataConverter.h"
#include "platform/ULog.h"
#include "session/USourceSetOptions.h"

#include <QFile>

TConvertSessionExecutor::TConvertSessionExecutor() : FConverter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession *session)
{
    TSessionExecutor::SetSession(session);
    // A session of another kind leaves FConvertSession null; the converter then gets no item, and
    // Execute throws before any item runs.
    FConvertSession = dynamic_cast<TConvertSession *>(session);
    FConverter->SetItem(FConvertSession ? &FConvertSession->Item() : nullptr);
}

bool TConvertSessionExecutor::Execute()
{
    // Runs before the try, so the session as configured reaches the debug log even when the run
    // then fails.
    DumpRecentSession();
    bool result = false;
    // NoteOutcome can only raise the outcome, so each run must start again from Success.
    SetOutcome(TRunOutcome::Success);
    // A Stop left over from an earlier run would otherwise end this one before its first item.
    FStopped = false;
    FConverter->ResetStop();
    try {
        if (!FConvertSession)
            throw Exception(QStringLiteral("TConvertSessionExecutor.Execute: no convert session to run"));
        FItemCount = FConvertSession->ItemCount();
        if (FBatchOutputer) {
            FBatchOutputer->BeginBatch();
            FBatchOutputer->SetItemCount(FItemCount);
        }
        // Attached before Convert, so the status events of the first item already reach the
        // outputer.
        AttachOutputer();
        Convert();
        result = true;
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        // Writing to the outputer can throw too; the inner catch keeps that second failure from
        // leaving Execute.
        try {
            WriteLine(message);
        } catch (const std::exception &) {
            // The outputer's file failed too; the log below keeps the message.
        }
        GetLogger().Error(QStringLiteral("In TConvertSessionExecutor.Execute, ") + message);
        SetOutcome(TRunOutcome::Failed);
    }
    ReportLoggedErrors(QStringLiteral("Convert Has Exception."));
    return result;
}

void TConvertSessionExecutor::Stop()
{
    // Atomic because Stop may come from another thread. The loop checks the flag before each item,
    // and the converter stops at its next row.
    FStopped = true;
    FConverter->Stop();
    WriteLine(QStringLiteral("Stopped"));
}

void TConvertSessionExecutor::DumpRecentSession()
{
    if (!IsGUIMode() || !FConvertSession)
        return;
    QString path;
    try {
        path = AppPaths::AppDataFolder() + QStringLiteral("recent.") + FConvertSession->DefaultExt();
        QFile file(path);
        // Writing a two-byte line first tests that the file can be created and written; when it
        // cannot, the session is not saved and only a debug line records it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("\r\n") != 2)
            throw EInOutError(file.errorString());
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Cannot create template session file \"") + path + QStringLiteral("\": ") +
                          ExceptionMessage(e));
        return;
    }
    try {
        FConvertSession->SaveToFile(path);
        QFile file(path);
        // The saved session is read back whole and written to the debug log.
        if (file.open(QIODevice::ReadOnly))
            GetLogger().Debug(QString::fromUtf8(file.readAll()));
    } catch (const std::exception &e) {
        GetLogger().Debug(QStringLiteral("Cannot dump session file: ") + ExceptionMessage(e));
    }
}

void TConvertSessionExecutor::AttachOutputer()
{
    // Only convert outputers listen to the status; any other outputer gets just the lines passed
    // to WriteLine.
    if (auto *outputer = dynamic_cast<TConvertOutputer *>(Outputer())) {
        outputer->SetStatus(&FConverter->Status());
        outputer->Attach();
    }
}

void TConvertSessionExecutor::WriteLine(const QString &text)
{
    // Without an outputer the line is dropped here; Output still sends it to the debug log.
    if (Outputer())
        Outputer()->WriteLine(text);
}

void TConvertSessionExecutor::Output(const QString &text)
{
    WriteLine(text);
    GetLogger().Debug(text);
}

void TConvertSessionExecutor::Convert()
{
    TConvertSession &session = *FConvertSession;
    const QString noun = TConvertTypeOptions::ItemNoun(session.ConvertTypeOptions().SourceType);
    FTotalRecords = 0;
    QStringList failed;
    QStringList succeeded;
    int attempted = 0;

    Output(QStringLiteral("Start Convert"));
    // The stop flag is checked before each item, so a Stop ends the loop after the current item;
    // attempted counts the items begun, and the summary reports it.
    for (int i = 0; i < FItemCount && !FStopped; ++i) {
        ++attempted;
        QString name;
        try {
            session.ConfigOne(i);
            name = TConvertSession::ShortenSourceText(session.GetSourceItemText().trimmed());
        } catch (const std::exception &e) {
            ReportItemFailure(e, QStringLiteral("ConvertSession.ConfigOne(%1)").arg(i));
            // When configuring fails, the item is listed by its index, e.g. "Item on index: 3";
            // ReportItemFailure has already added its "Failed" batch row.
            failed << (name.isEmpty() ? QStringLiteral("Item on index: %1").arg(i) : name);
            continue;
        }

        // Runs before the item's rows, so the outputer can name the item before any progress for
        // it arrives.
        if (auto *outputer = dynamic_cast<TConvertOutputer *>(Outputer()))
            outputer->BeginItem(name, i, FItemCount);

        // An item that only creates the structure runs no rows: 0 rows, no
        // errors, whatever the previous item left in the status.
        const bool runsRows = session.CanConvertCurrent();
        if (runsRows) {
            try {
                FConverter->Execute();
            } catch (const std::exception &e) {
                // When the converter has a current step, it names what was being done and replaces
                // the exception text in the debug line.
                const QString reason =
                    FConverter->CurrentStep().isEmpty() ? ExceptionMessage(e) : FConverter->CurrentStep();
                GetLogger().Debug(QStringLiteral("MaybeExceptReason: ") + reason + QStringLiteral(" , DataIndex: ") +
                                  QString::number(FConverter->DataIndex()) + QStringLiteral(". "));
                ReportItemFailure(e, QStringLiteral("GridDataConverter.Execute"));
                // An item that stopped part-way (a lost connection) may have
                // committed rows before: they are in the target and count.
                FTotalRecords += FConverter->KeptRows();
                // E.g. 200 rows committed before a lost connection add 200 to the total, although
                // the item is listed as failed.
                failed << name;
                continue;
            }
        }

        try {
            // A failure after converting is only logged at debug level; it changes neither the
            // item's class nor the outcome.
            session.AfterConvertOne(i);
        } catch (const std::exception &e) {
            GetLogger().Debug(QStringLiteral("ConvertSession.AfterConvertOne(%1): ").arg(i) + ExceptionMessage(e));
        }

        const TConvertStatus &status = FConverter->Status();
        // An item that ran no rows counts 0, even when the status still holds the previous item's
        // counts.
        const int rows = runsRows ? status.ProcessedRows : 0;
        FTotalRecords += rows;
        // Partly means rows ran but the converter stopped or some rows failed; e.g. 100 rows with
        // 3 errors give "Partly", and the item is listed among the failed.
        const bool partly = runsRows && (FConverter->IsStopped() || status.ErrorCount > 0);
        (partly ? failed : succeeded) << name;
        // A stop or an exceeded error limit makes the run Failed; errors alone only mark rows as
        // refused.
        if (partly)
            NoteOutcome(FConverter->IsStopped() || FConverter->ErrorLimitExceeded() ? TRunOutcome::Failed
                                                                                    : TRunOutcome::RowsRefused);
        // A source that does not exist read nothing: the log warns, and a
        // scheduler must see it too.
        if (runsRows && FConverter->SourceMissing())
            NoteOutcome(TRunOutcome::RowsRefused);
        AddBatchRow(partly ? QStringLiteral("Partly") : QStringLiteral("Success"), rows);
    }
    // A stopped run counts as failed even when every item it reached succeeded.
    if (FStopped)
        NoteOutcome(TRunOutcome::Failed);
    // A shared destination whose last item was never reached still ends its
    // work, so that the rows written so far are kept.
    FConverter->FinishPendingWork();
    FStopped = false;

    Output(QStringLiteral("Total Convert Records: ") + QString::number(FTotalRecords));
    Output(QStringLiteral("End Convert"));
    // The summary lines appear only for runs of more than one item; Succeeded is attempted minus
    // failed, e.g. 5 attempted with 2 failed gives 3.
    if (FItemCount > 1) {
        Output(QStringLiteral("Total %1 ").arg(FItemCount) + noun);
        Output(QStringLiteral("Converted %1 ").arg(attempted) + noun);
        Output(QStringLiteral("Succeeded %1 ").arg(attempted - failed.size()) + noun);
        Output(QStringLiteral("Failed (partly) %1 ").arg(failed.size()) + noun);
        if (!failed.isEmpty()) {
            Output(QStringLiteral("Failed (partly) ") + noun + QStringLiteral(":"));
            for (const QString &name : failed)
                Output(name);
        }
    }
    if (FBatchOutputer)
        FBatchOutputer->EndBatch(FTotalRecords);
    // Only fully successful items are handed on; items that were partly converted or failed are
    // left out.
    session.SourceSetOptions().SetSucceededItems(succeeded);
}

void TConvertSessionExecutor::ReportItemFailure(const std::exception &e, const QString &context)
{
    const QString message = ExceptionMessage(e);
    WriteLine(QStringLiteral("Convert Failed"));
    WriteLine(QStringLiteral("ConvertSessionExecutor.Convert ") + context + QStringLiteral(" Exception"));
    WriteLine(message);
    // A message of exactly this text, after trimming, gets an extra hint line.
    if (message.trimmed() == QLatin1String("I/O error 32"))
        WriteLine(QStringLiteral("Please close data file if it is opened in other application."));
    // A "Failed" row gets no row count, since AddBatchRow skips SetItemRows for that status.
    AddBatchRow(QStringLiteral("Failed"), 0);
    GetLogger().Error(QStringLiteral("In ") + context + QStringLiteral(", ") + message);
    NoteOutcome(TRunOutcome::Failed);
}

void TConvertSessionExecutor::NoteOutcome(TRunOutcome outcome)
{
    // Relies on the outcome values being ordered from best to worst, so that > keeps the worse;
    // noting a better outcome after a worse one changes nothing.
    if (outcome > Outcome())
        SetOutcome(outcome);
}

void TConvertSessionExecutor::AddBatchRow(const QString &status, int rows)
{
    if (!FBatchOutputer)
        return;
    // The source and destination texts come from the session's current item, so this must run
    // while that item is still configured.
    FBatchOutputer->SetItemSource(FConvertSession->GetSourceItemText());
    FBatchOutputer->SetItemStatus(status);
    if (status != QLatin1String("Failed"))
        FBatchOutputer->SetItemRows(rows);
    FBatchOutputer->SetItemDest(FConvertSession->GetDestItemText());
}
