/*
 * Builds the generated form inside the wizard's work panel; the page owns that form object.
 */
#include "ui/USetTableDlg.h"

#include "ui/ui_USetTableDlg.h"

TSetTableDlg::TSetTableDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TSetTableDlg>())
{
    setObjectName(QStringLiteral("SetTableDlg"));
    FUi->setupUi(WorkPanel());
}

TSetTableDlg::~TSetTableDlg() = default;
