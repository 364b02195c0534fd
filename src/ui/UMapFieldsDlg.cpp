/*
 * Sets up the fixed-size 444×422 "Map Fields" dialog from its designer form, with OK accepting it
 * and Cancel rejecting it.
 */
#include "ui/UMapFieldsDlg.h"

#include "ui/ui_UMapFieldsDlg.h"

TMapFieldsDlg::TMapFieldsDlg(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TMapFieldsDlg>())
{
    FUi->setupUi(this);
    setObjectName(QStringLiteral("MapFieldsDlg"));
    setWindowTitle(QStringLiteral("Map Fields"));
    setFixedSize(444, 422);
    connect(FUi->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;
