#include "ui/UPropsDlg.h"

#include "ui/UDialogService.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UTriggerPanel.h"
#include "ui/UfrmTaskAccount.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString TimeText(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QStringLiteral("Never");
}
} // namespace

TPropsDlg::TPropsDlg(TTaskScheduler &scheduler, TScheduledTask task, QWidget *parent)
    : QDialog(parent), FScheduler(scheduler), FTask(std::move(task))
{
    setObjectName(QStringLiteral("TPropsDlg"));
    setWindowTitle(FTask.Name + QStringLiteral(" Properties"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pgcProps"));
    layout->addWidget(FPages);

    auto *taskPage = new QWidget(FPages);
    taskPage->setObjectName(QStringLiteral("tsTask"));
    auto *taskForm = new QFormLayout(taskPage);
    auto *name = new QLineEdit(FTask.Name, taskPage);
    name->setObjectName(QStringLiteral("edtTaskName"));
    name->setReadOnly(true);
    taskForm->addRow(QStringLiteral("Task name"), name);
    FApplication = new QLineEdit(FTask.ApplicationName, taskPage);
    FApplication->setObjectName(QStringLiteral("edtApplication"));
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), taskPage);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto *appRow = new QHBoxLayout;
    appRow->addWidget(FApplication, 1);
    appRow->addWidget(browse);
    taskForm->addRow(QStringLiteral("Application"), appRow);
    FParameters = new QLineEdit(ParametersText(FTask.Parameters), taskPage);
    FParameters->setObjectName(QStringLiteral("edtParameters"));
    taskForm->addRow(QStringLiteral("Parameters"), FParameters);
    FWorkDir = new QLineEdit(FTask.WorkingDirectory, taskPage);
    FWorkDir->setObjectName(QStringLiteral("edtWorkDir"));
    taskForm->addRow(QStringLiteral("Work Dir"), FWorkDir);
    FCreator = new QLineEdit(FTask.Creator, taskPage);
    FCreator->setObjectName(QStringLiteral("edtCreator"));
    taskForm->addRow(QStringLiteral("Creator"), FCreator);
    auto *account = new QPushButton(QStringLiteral("&Account..."), taskPage);
    account->setObjectName(QStringLiteral("btnAccount"));
    taskForm->addRow(QString(), account);
    FPages->addTab(taskPage, QStringLiteral("Task"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = TDialogService::OpenFile(this, QStringLiteral("All Files (*)|*"), QString());
        if (!file.isEmpty())
            FApplication->setText(file);
    });
    connect(account, &QPushButton::clicked, this, [this] {
        QString user, password;
        EditTaskAccount(user, password, this);
    });

    auto *schedulePage = new QWidget(FPages);
    schedulePage->setObjectName(QStringLiteral("tsSchedule"));
    auto *scheduleLayout = new QVBoxLayout(schedulePage);
    auto *times = new QFormLayout;
    auto *lastRun = new QLabel(TimeText(FScheduler.LastRunTime(FTask.Name)), schedulePage);
    lastRun->setObjectName(QStringLiteral("lblLastRun"));
    times->addRow(QStringLiteral("Last run time:"), lastRun);
    auto *nextRun = new QLabel(TimeText(FScheduler.NextRunTime(FTask.Name, QDateTime::currentDateTime())), schedulePage);
    nextRun->setObjectName(QStringLiteral("lblNextRun"));
    times->addRow(QStringLiteral("Next run time:"), nextRun);
    FKind = new QComboBox(schedulePage);
    FKind->setObjectName(QStringLiteral("cbbSchedule"));
    FillTriggerKinds(FKind, FScheduler);
    FKind->setCurrentIndex(TriggerKindItem(FKind, FTask.Trigger.Kind));
    times->addRow(QStringLiteral("Schedule Task:"), FKind);
    scheduleLayout->addLayout(times);
    FTrigger = new TTriggerPanel(schedulePage);
    FTrigger->setObjectName(QStringLiteral("pnlTrigger"));
    FTrigger->SetTrigger(FTask.Trigger);
    scheduleLayout->addWidget(FTrigger);
    scheduleLayout->addStretch();
    FPages->addTab(schedulePage, QStringLiteral("Schedule"));
    connect(FKind, &QComboBox::activated, this,
            [this] { FTrigger->SetKind(static_cast<TTriggerKind>(FKind->currentData().toInt())); });

    auto *customPage = new QWidget(FPages);
    customPage->setObjectName(QStringLiteral("tsCustom"));
    auto *customLayout = new QVBoxLayout(customPage);
    customLayout->addWidget(new QLabel(QStringLiteral("Comments"), customPage));
    FComments = new QPlainTextEdit(FTask.Comment, customPage);
    FComments->setObjectName(QStringLiteral("mmoComments"));
    customLayout->addWidget(FComments);
    FPages->addTab(customPage, QStringLiteral("Custom"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (SaveTask())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto complete = [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(FTrigger->IsComplete()); };
    connect(FTrigger, &TTriggerPanel::Changed, this, complete);
    complete();
}

TScheduledTask TPropsDlg::EditedTask() const
{
    TScheduledTask task = FTask;
    task.ApplicationName = FApplication->text().trimmed();
    task.Parameters = ParameterWords(FParameters->text());
    task.WorkingDirectory = FWorkDir->text().trimmed();
    task.Creator = FCreator->text();
    task.Comment = FComments->toPlainText();
    task.Trigger = FTrigger->Trigger();
    return task;
}

bool TPropsDlg::SaveTask()
{
    try {
        FScheduler.Save(EditedTask());
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool EditTaskProperties(TTaskScheduler &scheduler, const TScheduledTask &task, QWidget *parent)
{
    TPropsDlg dialog(scheduler, task, parent);
    return dialog.exec() == QDialog::Accepted;
}
