/*
 * Combined logon dialog with a tab for the source connection and a tab for the target, whose page
 * is a stack of an Oracle and a PostgreSQL logon form. SetTargetKind keeps the kind combo, the
 * stack page and the target factory's database type in step, and the combo is disabled while the
 * target is connected. Execute runs the dialog modally and reports whether both connections are
 * open afterwards; OkClick accepts only once both are. The factories are held by reference and
 * must outlive the dialog.
 */
#include "ui/UVantorelLogonForm.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDialogService.h"
#include "ui/UHelp.h"
#include "ui/UMongoLogonForm.h"
#include "ui/UOracleLogonForm.h"
#include "ui/UPostgresLogonForm.h"
#include "ui/ui_UVantorelLogonForm.h"

#include <QSignalBlocker>

TVantorelLogonForm::TVantorelLogonForm(TMongoObjectFactory &mongo, TDBObjectFactory &target, QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TVantorelLogonForm>()), FMongo(mongo), FTarget(target)
{
    FUi->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The pages are parented to the tab and the stack, so Qt deletes them with the dialog.
    FMongoPage = new TMongoLogonForm(mongo.GetLogon(), FUi->tsSource);
    FMongoPage->SetFormUseMode(TFormUseMode::fumMultiLogon);
    FUi->tsSource->layout()->addWidget(FMongoPage);
    FOraclePage = new TOracleLogonForm(target.GetLogon(), FUi->stkTarget);
    FPostgresPage = new TPostgresLogonForm(target.GetLogon(), FUi->stkTarget);
    // Both target pages share the target factory's logon, and connecting through either updates
    // the tab caption.
    for (TDBLogonForm *page : {static_cast<TDBLogonForm *>(FOraclePage), static_cast<TDBLogonForm *>(FPostgresPage)}) {
        page->SetFormUseMode(TFormUseMode::fumMultiLogon);
        FUi->stkTarget->addWidget(page);
        connect(page, &TDBLogonForm::connected, this, &TVantorelLogonForm::UpdateTargetCaption);
    }
    // The first page comes from the factory's current type, set before the combo's handler is
    // connected.
    SetTargetKind(target.GetDBType());
    connect(FUi->cbbTargetKind, &QComboBox::activated, this, &TVantorelLogonForm::KindChosen);
    connect(FUi->btConnect, &QPushButton::clicked, this, &TVantorelLogonForm::OkClick);
    connect(FUi->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->btnHelp, &QPushButton::clicked, this, &TVantorelLogonForm::HelpClick);
}

TVantorelLogonForm::~TVantorelLogonForm() = default;

TDBLogonForm *TVantorelLogonForm::TargetPage() const
{
    return static_cast<TDBLogonForm *>(FUi->stkTarget->currentWidget());
}

void TVantorelLogonForm::SetTargetKind(const QString &kind)
{
    // Any other kind, including text ParseDBKind does not know, selects Oracle.
    const bool postgres = ParseDBKind(kind) == TDBKind::Postgres;
    const QString name = postgres ? DBKindName(TDBKind::Postgres) : DBKindName(TDBKind::Oracle);
    // The factory's type changes only while the target is not connected.
    if (!FTarget.GetConnection().Connected())
        FTarget.SetDBType(name);
    {
        // Blocks the combo's signals while its index is set from code.
        const QSignalBlocker block(FUi->cbbTargetKind);
        // Index 0 is Oracle and 1 is PostgreSQL, the same mapping KindChosen uses.
        FUi->cbbTargetKind->setCurrentIndex(postgres ? 1 : 0);
    }
    FUi->stkTarget->setCurrentWidget(postgres ? static_cast<QWidget *>(FPostgresPage) : FOraclePage);
    // The newly shown page is told that the connection may have changed.
    TargetPage()->ConnectionChanged();
    UpdateTargetCaption();
}

void TVantorelLogonForm::KindChosen(int index)
{
    if (FTarget.GetConnection().Connected()) {
        // The kind of an open connection cannot change under it.
        SetTargetKind(FTarget.GetDBType());
        TDialogService::Information(this, QStringLiteral("Log off before choosing another target database."));
        return;
    }
    SetTargetKind(index == 1 ? DBKindName(TDBKind::Postgres) : DBKindName(TDBKind::Oracle));
}

void TVantorelLogonForm::UpdateTargetCaption()
{
    // Tab 1 is the target; its caption is the provider name followed by " (Target)".
    FUi->pgLogon->setTabText(1, FTarget.GetConnection().ProviderName() + QStringLiteral(" (Target)"));
    FUi->cbbTargetKind->setEnabled(!FTarget.GetConnection().Connected());
}

void TVantorelLogonForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The statuses are refreshed each time the dialog is shown, since the connections may change
    // while it is hidden.
    FMongoPage->RefreshStatus();
    TargetPage()->RefreshStatus();
    UpdateTargetCaption();
}

bool TVantorelLogonForm::BothConnected() const
{
    return FMongo.GetConnection().IsConnected() && FTarget.GetConnection().Connected();
}

void TVantorelLogonForm::OkClick()
{
    // The source is checked first, and the tab of the first missing connection is brought forward.
    if (!FMongo.GetConnection().IsConnected()) {
        FUi->pgLogon->setCurrentIndex(0);
        TDialogService::Information(this, QStringLiteral("Please log on to MongoDB"));
        return;
    }
    if (!FTarget.GetConnection().Connected()) {
        FUi->pgLogon->setCurrentIndex(1);
        TDialogService::Information(this, QStringLiteral("Please log on to target ") +
                                              FTarget.GetConnection().ProviderName());
        return;
    }
    accept();
}

bool TVantorelLogonForm::Execute()
{
    // Opens on the target tab when the source is already connected.
    FUi->pgLogon->setCurrentIndex(FMongo.GetConnection().IsConnected() ? 1 : 0);
    exec();
    // After the dialog closes the caption is updated again, and the result checks both connections
    // whether the dialog was accepted or rejected.
    UpdateTargetCaption();
    return BothConnected();
}

void TVantorelLogonForm::HelpClick()
{
    // For example, on the source tab the topic is "logon/mongo_logon.html"; on the target tab it
    // uses the lower-cased provider name.
    const bool source = FUi->pgLogon->currentIndex() == 0;
    OpenHelpTopic(QStringLiteral("logon/") +
                  (source ? QStringLiteral("mongo") : FTarget.GetConnection().ProviderName().toLower()) +
                  QStringLiteral("_logon.html"));
}
