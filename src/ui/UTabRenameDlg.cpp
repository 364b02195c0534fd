/*
 * Dialog that asks for a new tab name and reports whether OK closed it.
 */
#include "ui/UTabRenameDlg.h"

#include "ui/ui_UTabRenameDlg.h"

TTabRenameDlg::TTabRenameDlg(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TTabRenameDlg>())
{
    FUi->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] {
        FOK = true;
        accept();
    });
    connect(FUi->btnCancel, &QPushButton::clicked, this, [this] {
        FOK = false;
        reject();
    });
}

TTabRenameDlg::~TTabRenameDlg() = default;

bool TTabRenameDlg::Execute(const QString &currentName)
{
    // Reset on every call, so closing the window without either button returns false.
    FOK = false;
    FUi->lblCurrentName->setText(QStringLiteral("Current Tab name: ") + currentName);
    FUi->edtNewName->setText(currentName);
    // The old name starts selected, so typing replaces it.
    FUi->edtNewName->selectAll();
    FUi->edtNewName->setFocus();
    exec();
    return FOK;
}

QString TTabRenameDlg::NewName() const { return FUi->edtNewName->text(); }
