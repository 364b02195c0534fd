#include "ui/UNTo1Wizard.h"

#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USourceSetOptions.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertController.h"
#include "ui/USourceSetController.h"
#include "ui/USummaryDlg.h"
#include "ui/UWizardDlg.h"

#include <QPushButton>

void TNTo1Wizard::CreateSourcePages()
{
    FSourcePage = AddPage(NewPage(ConvertTypeOptions().SourceType, QStringLiteral("SourceSet")));
    FSourcePage->BackButton()->hide();
    FSourcePage->OnNext = [this](TWizardDlg *) { SourceNext(); };
}

void TNTo1Wizard::FillStepNames()
{
    FSteps = {QStringLiteral("Open Source=Open Source Set"), QStringLiteral("Target=Set Target"),
              QStringLiteral("Summary=Summary"), QStringLiteral("Convert=Convert Data")};
}

void TNTo1Wizard::BindUIPackages()
{
    BindOneTablePackages(FSourcePage);
}

void TNTo1Wizard::AfterCreateSession() { Session().DestSetOptions().DestOptions().SharedDest = true; }

void TNTo1Wizard::SourceNext()
{
    TConvertSessionViewConfiguration &config = ViewConfiguration();
    auto &sourceSet = static_cast<TNItemSourceSetController &>(config.SourceSetController());
    auto &items = static_cast<TNItemSourceSetOptions &>(Session().SourceSetOptions());
    const QStringList before = items.GetItems();
    sourceSet.ChoiceController().SaveAndNotify();
    if (!sourceSet.IsValid())
        return;
    // The destination page and the field map work on the first chosen
    // collection's structure.
    Session().SourceSetOptions().SelectItem(0);
    // Only a changed choice rematches the later pages (a new session has
    // none before its first Next): Back and Next keep the fields the user
    // mapped by hand, and those a loaded session holds.
    if (items.GetItems() != before)
        sourceSet.SaveAndNotify();
    MovePage(FSourcePage, DestPage());
}

void TNTo1Wizard::DestNext()
{
    TConvertSessionViewConfiguration &config = ViewConfiguration();
    if (!config.DestSetController().IsValid() || !config.FieldMapController().IsValid())
        return;
    config.FieldMapController().SaveAndNotify();
    ShowSummaryFrom(DestPage());
}
