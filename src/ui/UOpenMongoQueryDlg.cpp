/*
 * Lays the query page's designer form out inside the wizard's work panel, under a fixed object
 * name.
 */
#include "ui/UOpenMongoQueryDlg.h"

#include "ui/ui_UOpenMongoQueryDlg.h"

TOpenMongoQueryDlg::TOpenMongoQueryDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TOpenMongoQueryDlg>())
{
    setObjectName(QStringLiteral("OpenMongoQueryDlg"));
    FUi->setupUi(WorkPanel());
}

TOpenMongoQueryDlg::~TOpenMongoQueryDlg() = default;
