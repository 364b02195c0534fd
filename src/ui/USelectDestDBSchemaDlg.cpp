/*
 * Places the generated destination-schema form in the wizard page's work panel.
 */
#include "ui/USelectDestDBSchemaDlg.h"

#include "ui/ui_USelectDestDBSchemaDlg.h"

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TSelectDestDBSchemaDlg>())
{
    setObjectName(QStringLiteral("SelectDestDBSchemaDlg"));
    FUi->setupUi(WorkPanel());
}

TSelectDestDBSchemaDlg::~TSelectDestDBSchemaDlg() = default;
