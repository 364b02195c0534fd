/*
 * Builds a four-step wizard (open source, set target, summary, convert) with one source page whose
 * kind comes from the conversion type.
 */
#include "ui/U1To1Wizard.h"

#include "session/UConvertTypeOptions.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertController.h"
#include "ui/USummaryDlg.h"

void T1To1Wizard::CreateSourcePages()
{
    FSourcePage = AddPage(NewPage(ConvertTypeOptions().SourceType, QStringLiteral("Source")));
    FSourcePage->OnNext = [this](TWizardDlg *) { SourceNext(); };
}

void T1To1Wizard::FillStepNames()
{
    // Each entry is step key = shown caption.
    FSteps = {QStringLiteral("Source=Open Source"), QStringLiteral("Target=Set Target"),
              QStringLiteral("Summary=Summary"), QStringLiteral("Convert=Convert Data")};
}

void T1To1Wizard::BindUIPackages()
{
    BindOneTablePackages(FSourcePage);
}

void T1To1Wizard::SourceNext()
{
    // An invalid source keeps the user on the source page.
    if (!ViewConfiguration().SourceSetController().IsValid())
        return;
    MovePage(FSourcePage, DestPage());
}

void T1To1Wizard::DestNext()
{
    TConvertSessionViewConfiguration &config = ViewConfiguration();
    if (!config.DestSetController().IsValid() || !config.FieldMapController().IsValid())
        return;
    // Field mappings are saved and announced before the summary is shown from the target page.
    config.FieldMapController().SaveAndNotify();
    ShowSummaryFrom(DestPage());
}
