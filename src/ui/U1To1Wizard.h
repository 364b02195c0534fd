#pragma once

#include "ui/UConvertWizard.h"

// One collection, or the result of one query, into one table.
class T1To1Wizard : public TConvertWizard
{
public:
    explicit T1To1Wizard(const TConvertTypeOptions &options) : TConvertWizard(options) {}

    TWizardDlg *SourcePage() const { return FSourcePage; }

protected:
    void CreateSourcePages() override;
    void FillStepNames() override;
    void BindUIPackages() override;
    void DestNext() override;

private:
    void SourceNext();

    TWizardDlg *FSourcePage = nullptr;
};
