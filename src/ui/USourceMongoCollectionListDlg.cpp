/*
 * Lays the generated collection-list form into the wizard's work panel; the page owns the form
 * object, which is freed with the page.
 */
#include "ui/USourceMongoCollectionListDlg.h"

#include "ui/ui_USourceMongoCollectionListDlg.h"

TSourceMongoCollectionListDlg::TSourceMongoCollectionListDlg(QWidget *parent) : TWizardDlg(parent), FUi(std::make_unique<Ui::TSourceMongoCollectionListDlg>())
{
    setObjectName(QStringLiteral("SourceMongoCollectionListDlg"));
    FUi->setupUi(WorkPanel());
}

TSourceMongoCollectionListDlg::~TSourceMongoCollectionListDlg() = default;
