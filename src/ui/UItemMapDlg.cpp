/*
 * Builds the item-map wizard page by laying out its designer form inside the wizard's work panel.
 */
#include "ui/UItemMapDlg.h"

#include "ui/ui_UItemMapDlg.h"

TItemMapDlg::TItemMapDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TItemMapDlg>())
{
    setObjectName(QStringLiteral("ItemMapDlg"));
    FUi->setupUi(WorkPanel());
}

TItemMapDlg::~TItemMapDlg() = default;
