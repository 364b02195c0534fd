/*
 * Lays the collection page's designer form out inside the wizard's work panel rather than on the
 * dialog itself.
 */
#include "ui/UOpenMongoCollectionDlg.h"

#include "ui/ui_UOpenMongoCollectionDlg.h"

TOpenMongoCollectionDlg::TOpenMongoCollectionDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TOpenMongoCollectionDlg>())
{
    setObjectName(QStringLiteral("OpenMongoCollectionDlg"));
    FUi->setupUi(WorkPanel());
}

TOpenMongoCollectionDlg::~TOpenMongoCollectionDlg() = default;
