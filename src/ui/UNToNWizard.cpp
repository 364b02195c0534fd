/*
 * Extends the N-to-1 wizard with an item map page between the destination and the summary. The
 * destination page's Next validates the destination set and the field map, saves the field map,
 * then opens the map page; the map page's Next checks the item map before showing the summary.
 * Each UI package is bound to its page here.
 */
#include "ui/UNToNWizard.h"

#include "ui/UConvertDlg.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertController.h"
#include "ui/UItemMapDlg.h"
#include "ui/USummaryDlg.h"

#include <QAbstractButton>

void TNToNWizard::CreateMapPage()
{
    FMapPage = AddPage(std::make_unique<TItemMapDlg>());
    FMapPage->OnNext = [this](TWizardDlg *) { MapNext(); };
}

void TNToNWizard::FillStepNames()
{
    FSteps = {QStringLiteral("Open Source=Open Source Set"), QStringLiteral("Target=Set Target Set"),
              QStringLiteral("Map=Map Items"), QStringLiteral("Summary=Summary"),
              QStringLiteral("Convert=Convert Data")};
}

void TNToNWizard::BindUIPackages()
{
    TConvertUIPackage &package = UIPackage();
    package.SourcePackage().BindForm(FSourcePage);
    package.DestPackage().BindForm(DestPage());
    package.ItemMapPackage().BindForm(FMapPage);
    package.RowsPackage().BindForm(SummaryPage());
    package.MiscPackage().BindForm(SummaryPage());
    package.RunPackage().BindForm(RunPage());
    // The run page views the last item's table.
    if (auto *view = RunPage()->findChild<QAbstractButton *>(QStringLiteral("btnView")))
        view->setText(QStringLiteral("View Last"));
}

void TNToNWizard::DestNext()
{
    TConvertSessionViewConfiguration &config = ViewConfiguration();
    if (!config.DestSetController().IsValid() || !config.FieldMapController().IsValid())
        return;
    // The field map is saved and its change announced before the map page opens.
    config.FieldMapController().SaveAndNotify();
    MovePage(DestPage(), FMapPage);
}

void TNToNWizard::MapNext()
{
    if (!ViewConfiguration().ItemMapController().IsValid())
        return;
    ShowSummaryFrom(FMapPage);
}
