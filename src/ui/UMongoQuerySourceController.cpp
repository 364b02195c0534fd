/*
 * Drives the MongoDB query source page: the user types a shell query, previews its result with
 * Show Data, and cannot pass validation until a preview has filled the page. The controller keeps
 * the cast query source options. LoadOptionsToView puts the saved query in the editor, and
 * SaveViewToOptions stores it back, running AfterLoad when the query needs it.
 */
#include "ui/UMongoQuerySourceController.h"

#include "mongo/UMongoQuerySourceOptions.h"
#include "ui/UDialogService.h"
#include "ui/UMongoCollectionSourceController.h"

#include <Qsci/qsciscintilla.h>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

void TMongoQuerySourceUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    edtQuery = FindControl<QsciScintilla>(form, QStringLiteral("edtQuery"), "TSynEdit");
    chkIncludeMongoID = FindControl<QCheckBox>(form, QStringLiteral("chkIncludeMongoID"), "TCheckBox");
    btnShowData = FindControl<QPushButton>(form, QStringLiteral("btnShowData"), "TButton");
    lblRows = FindControl<QLabel>(form, QStringLiteral("lblRows"), "TLabel");
    memData = FindControl<QPlainTextEdit>(form, QStringLiteral("memData"), "TMemo");
}

TMongoQuerySourceView::TMongoQuerySourceView(TMongoQuerySourceUIPackage &package) : FPackage(package)
{
    // Show Data runs the preview, and toggling the include checkbox reports a page change.
    connect(FPackage.btnShowData, &QPushButton::clicked, this, [this] { RunQuery(); });
    connect(FPackage.chkIncludeMongoID, &QCheckBox::toggled, this, [this] { DoChange(); });
    RegisterEvent(FPackage.btnShowData, QStringLiteral("OnClick"));
    RegisterEvent(FPackage.chkIncludeMongoID, QStringLiteral("OnClick"));
}

void TMongoQuerySourceView::RunQuery()
{
    const QString text = FPackage.edtQuery->text();
    if (text.trimmed().isEmpty()) {
        TDialogService::Information(FPackage.edtQuery->window(), QStringLiteral("Please input query."));
        FPackage.edtQuery->setFocus();
        return;
    }
    // The preview is capped at 10, passed as both of ShowShellQuery's limits; only a preview that
    // succeeds reports a page change.
    const int limit = 10;
    if (ShowShellQuery(text, limit, limit, FPackage.memData, FPackage.lblRows))
        DoChange();
}

bool TMongoQuerySourceView::Validate()
{
    // A query must have run on the page before Next is accepted.
    if (!FPackage.memData->toPlainText().trimmed().isEmpty() && !FPackage.lblRows->text().isEmpty())
        return true;
    // The preview pane and the row label must both be non-empty; otherwise the user is told and
    // focus moves to Show Data.
    TDialogService::Information(FPackage.btnShowData->window(), QStringLiteral("Please Run Query."));
    FPackage.btnShowData->setFocus();
    return false;
}

void TMongoQuerySourceController::SetOptions(TDataConvertModel *options)
{
    TSourceController::SetOptions(options);
    // FSource keeps the cast options for the load and save methods below.
    FSource = CastPart<TMongoQuerySourceOptions>(options, "TSourceOptions", "TMongoQuerySourceOptions");
}

void TMongoQuerySourceController::InitUI()
{
    auto *package = CastPart<TMongoQuerySourceUIPackage>(UIPackage(), "TPartUIPackage", "TMongoQuerySourceUIPackage");
    SetView(std::make_unique<TMongoQuerySourceView>(*package));
}

void TMongoQuerySourceController::LoadOptionsToView()
{
    // The static cast relies on InitUI having checked this package type.
    auto *package = static_cast<TMongoQuerySourceUIPackage *>(UIPackage());
    const TViewEventsOff off(View());
    package->edtQuery->setText(FSource->Query);
}

void TMongoQuerySourceController::SaveViewToOptions()
{
    auto *package = static_cast<TMongoQuerySourceUIPackage *>(UIPackage());
    const QString query = package->edtQuery->text();
    const bool changed = query != FSource->Query;
    // AfterLoad runs only for a non-blank query that changed or has no origin columns yet; for
    // example, saving the same query twice runs it once.
    FSource->SetQuery(query);
    if (!query.trimmed().isEmpty() && (changed || FSource->OriginColumns.isEmpty()))
        FSource->AfterLoad();
}
