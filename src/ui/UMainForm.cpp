#include "ui/UMainForm.h"

#include "app/UApp.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "app/UVantorel.h"

#include <QApplication>
#include <QMessageBox>

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quillmere"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1024, 720);
}

void InstallWindowApplication()
{
    SetErrorReportHandler([](const QString &message) {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Quillmere"), message);
    });
    TVantorel::SetGuiRunner([] {
        QApplication::setApplicationName(QStringLiteral("Quillmere"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
        TMainForm form;
        form.show();
        QApplication::exec();
    });
}
