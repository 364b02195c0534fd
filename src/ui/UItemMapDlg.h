#pragma once

#include "ui/UWizardDlg.h"

#include <memory>

namespace Ui {
class TItemMapDlg;
}

// The item-map page of the many-table conversion: which table each
// collection goes into, and the fields of each pair.
class TItemMapDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TItemMapDlg(QWidget *parent = nullptr);
    ~TItemMapDlg() override;

    QString ClassName() const override { return QStringLiteral("TItemMapDlg"); }

private:
    std::unique_ptr<Ui::TItemMapDlg> FUi;
};
