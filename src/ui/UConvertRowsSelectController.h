#pragma once

#include "ui/UDataConvertController.h"

class TConvertRowsSelectUIPackage;

// "Convert Rows": all rows, or part of them (how many, after how many
// skipped). The count and skip controls show only for "Part".
class TConvertRowsSelectController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TConvertRowsSelectController"); }

    void InitUI() override;
    void SaveViewToOptions() override;
    void LoadOptionsToView() override;

private:
    void ShowPartControls(bool show);

    TConvertRowsSelectUIPackage *FPackage = nullptr;
};
