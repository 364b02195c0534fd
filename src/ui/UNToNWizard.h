#pragma once

#include "ui/UNTo1Wizard.h"

// Many collections into many tables: after the schema, the item map pairs
// each collection with its table.
class TNToNWizard : public TNTo1Wizard
{
public:
    explicit TNToNWizard(const TConvertTypeOptions &options) : TNTo1Wizard(options) {}

    TWizardDlg *MapPage() const { return FMapPage; }

protected:
    void CreateMapPage() override;
    void FillStepNames() override;
    void BindUIPackages() override;
    void AfterCreateSession() override {}
    void DestNext() override;

private:
    void MapNext();

    TWizardDlg *FMapPage = nullptr;
};
