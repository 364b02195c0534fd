/*
 * Dialog that shows the application's system information, with Close and Copy buttons. showEvent
 * reloads the text each time the dialog is shown, and Text and Copy return what it shows.
 */
#include "ui/UVantorelInfoDlg.h"

#include "app/UApp.h"
#include "ui/ui_UVantorelInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>

TVantorelInfoDlg::TVantorelInfoDlg(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TVantorelInfoDlg>())
{
    FUi->setupUi(this);
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->btnCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(FUi->mmoInfo->toPlainText()); });
}

TVantorelInfoDlg::~TVantorelInfoDlg() = default;

QString TVantorelInfoDlg::Text() const { return FUi->mmoInfo->toPlainText(); }

void TVantorelInfoDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared first so that, with no application instance, the text stays empty instead of showing
    // an old value.
    FUi->mmoInfo->clear();
    if (TApp::HasInstance()) {
        QString info = TApp::Instance().GetSystemInfo();
        // CRLF line ends become LF before the text is shown and copied.
        info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FUi->mmoInfo->setPlainText(info);
    }
}
