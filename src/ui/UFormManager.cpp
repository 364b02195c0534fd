#include "ui/UFormManager.h"

#include "batch/UTaskScheduler.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"
#include "ui/UDialogService.h"
#include "ui/UMDIPager.h"
#include "ui/UTaskListForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QString NotAvailableYetText(const QString &what) { return what + QStringLiteral(": not available yet."); }

void TMDIFormManager::ActivateForm(int index) { FPager->ActivateForm(index); }

int TMDIFormManager::FormCount() const { return FPager->FormCount(); }

void TMDIFormManager::CloseAllForms() { FPager->CloseAllForms(); }

void TConvertFormManager::ShowTaskList()
{
    try {
        const std::unique_ptr<TTaskScheduler> scheduler = NewTaskScheduler();
        TTaskListForm list(*scheduler, Owner());
        list.exec();
    } catch (const std::exception &e) {
        TDialogService::Error(Owner(), QString::fromUtf8(e.what()));
    }
}

void TConvertFormManager::ShowLog()
{
    QDialog viewer(Owner());
    viewer.setObjectName(QStringLiteral("TLogViewerForm"));
    viewer.setWindowTitle(QStringLiteral("Log"));
    viewer.resize(700, 450);
    auto *layout = new QVBoxLayout(&viewer);
    auto *memo = new QPlainTextEdit(&viewer);
    memo->setObjectName(QStringLiteral("mmoLog"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(DiagnosticMemoryLog().GetText());
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &viewer);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
    layout->addWidget(buttons);
    viewer.exec();
}

void TMongoConvertFormManager::OpenQueryWindow(const QString &)
{
    TDialogService::Information(Owner(), NotAvailableYetText(QStringLiteral("Source DB Sql Query")));
}

void TMongoConvertFormManager::OpenQueryWindowAndRun(const QString &, const QString &)
{
    TDialogService::Information(Owner(), NotAvailableYetText(QStringLiteral("View Collection Data")));
}

void TDBConvertFormManager::OpenQueryWindow(const QString &)
{
    TDialogService::Information(Owner(), NotAvailableYetText(QStringLiteral("Target DB Sql Query")));
}

void TDBConvertFormManager::OpenQueryWindowAndRun(const QString &, const QString &)
{
    TDialogService::Information(Owner(), NotAvailableYetText(QStringLiteral("View Table Data")));
}

void TDBConvertFormManager::OpenSqlFile(const QString &, const QString &)
{
    TDialogService::Information(Owner(), NotAvailableYetText(QStringLiteral("Open Target Sql File")));
}
