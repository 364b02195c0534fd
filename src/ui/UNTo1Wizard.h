#pragma once

#include "ui/UConvertWizard.h"

// Several similar collections into one table: every collection writes into
// the same destination.
class TNTo1Wizard : public TConvertWizard
{
public:
    explicit TNTo1Wizard(const TConvertTypeOptions &options) : TConvertWizard(options) {}

    TWizardDlg *SourcePage() const { return FSourcePage; }

protected:
    void CreateSourcePages() override;
    void FillStepNames() override;
    void BindUIPackages() override;
    void AfterCreateSession() override;
    void DestNext() override;

    // The collection list's Next: save the choice, validate, and let the
    // destination and field map work on the first chosen collection.
    void SourceNext();

    TWizardDlg *FSourcePage = nullptr;
};
