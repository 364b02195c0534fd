/*
 * Gives the run page a TConvertRunner and binds the runner's progress and output to the page's
 * controls. Run starts the session and blocks in the runner's event loop until the run ends, and
 * Stop forwards to the runner meanwhile. The many-item variant also binds the batch progress,
 * counted in the source type's noun.
 */
#include "ui/UConvertSessionExecuteController.h"

#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "ui/UConvertRunner.h"
#include "ui/URunDisplay.h"
#include "ui/USummaryRunUIPackages.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TConvertSessionExecuteController::TConvertSessionExecuteController() = default;
TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::InitUI()
{
    // The runner is created before the package check, so Runner() can be used even when the
    // package cast fails.
    FRunner = std::make_unique<TConvertRunner>(BatchUnit());
    auto *package = CastPart<TConvertExecuteUIPackage>(UIPackage(), "TPartUIPackage", "TConvertExecuteUIPackage");
    if (!package)
        return;
    FRunner->Display().Bind(package->pbConvert, package->lblMessage, package->lblPercent, package->lblNotify);
    FRunner->Output().Bind(package->memOutput);
    // The session has to be set before InitUI, or the many-to-many button text is never applied.
    if (FSession && FSession->ConvertTypeOptions().IsManyToMany())
        package->btnView->setText(QStringLiteral("View Last"));
}

void TConvertSessionExecuteController::Run()
{
    if (!FSession || !FRunner)
        return;
    // Dialogs from Start belong to the page's top-level window, or have no parent when there is no
    // page.
    QWidget *page = UIPackage() ? UIPackage()->Form() : nullptr;
    // When Start refuses, nothing runs and there is nothing to wait for.
    if (!FRunner->Start(*FSession, page ? page->window() : nullptr))
        return;
    FRunner->WaitForEnd();
}

void TConvertSessionExecuteController::Stop()
{
    if (FRunner)
        FRunner->Stop();
}

void TNItemConvertSessionExecuteController::InitUI()
{
    TConvertSessionExecuteController::InitUI();
    // A batch display exists only when BatchUnit gave a non-empty noun.
    auto *package = dynamic_cast<TNItemConvertExecuteUIPackage *>(UIPackage());
    if (package && Runner().BatchDisplay())
        Runner().BatchDisplay()->Bind(package->Batch.pbBatch, package->Batch.lblBatchMessage,
                                      package->Batch.lblBatchPercent, package->Batch.lblBatchNotify);
}

QString TNItemConvertSessionExecuteController::BatchUnit() const
{
    // Without a session, the count falls back to "collections".
    return Session() ? TConvertTypeOptions::ItemNoun(Session()->ConvertTypeOptions().SourceType)
                     : QStringLiteral("collections");
}
