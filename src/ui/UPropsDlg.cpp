/*
 * Shows and edits one scheduled task. The constructor copies the task's fields into the pages and
 * reads the last and next run times from the scheduler. It wires the controls so that choosing a
 * schedule kind reshapes the trigger panel, and OK is enabled only while the trigger is complete.
 * On OK, EditedTask merges the pages into a copy of the task and SaveTask hands it to the
 * scheduler. The dialog closes only if the save does not throw.
 */
#include "ui/UPropsDlg.h"

#include "ui/UDialogService.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UTriggerPanel.h"
#include "ui/UfrmTaskAccount.h"

#include "ui/ui_UPropsDlg.h"

#include <QLocale>

namespace {
QString TimeText(const QDateTime &time)
{
    // An invalid time, meaning the task has no such run, shows as "Never". Any other time is shown
    // in the locale's short format.
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QStringLiteral("Never");
}
} // namespace

TPropsDlg::TPropsDlg(TTaskScheduler &scheduler, TScheduledTask task, QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TPropsDlg>()), FScheduler(scheduler), FTask(std::move(task))
{
    FUi->setupUi(this);
    setWindowTitle(FTask.Name + QStringLiteral(" Properties"));
    FUi->edtTaskName->setText(FTask.Name);
    FUi->edtApplication->setText(FTask.ApplicationName);
    FUi->edtParameters->setText(ParametersText(FTask.Parameters));
    FUi->edtWorkDir->setText(FTask.WorkingDirectory);
    FUi->edtCreator->setText(FTask.Creator);
    FUi->lblLastRun->setText(TimeText(FScheduler.LastRunTime(FTask.Name)));
    FUi->lblNextRun->setText(TimeText(FScheduler.NextRunTime(FTask.Name, QDateTime::currentDateTime())));
    // Each item's data holds a TTriggerKind as an int. The current item is the one matching the
    // task's trigger kind.
    FillTriggerKinds(FUi->cbbSchedule, FScheduler);
    FUi->cbbSchedule->setCurrentIndex(TriggerKindItem(FUi->cbbSchedule, FTask.Trigger.Kind));
    FUi->pnlTrigger->SetTrigger(FTask.Trigger);
    FUi->mmoComments->setPlainText(FTask.Comment);

    connect(FUi->btnBrowse, &QPushButton::clicked, this, [this] {
        const QString file = TDialogService::OpenFile(this, QStringLiteral("All Files (*)|*"), QString());
        if (!file.isEmpty())
            FUi->edtApplication->setText(file);
    });
    connect(FUi->btnAccount, &QPushButton::clicked, this, [this] {
        QString user, password;
        EditTaskAccount(user, password, this);
    });
    // Choosing a kind changes only the panel's kind. The trigger is read back from the panel in
    // EditedTask.
    connect(FUi->cbbSchedule, &QComboBox::activated, this,
            [this] { FUi->pnlTrigger->SetKind(static_cast<TTriggerKind>(FUi->cbbSchedule->currentData().toInt())); });
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] {
        // When the save fails, the dialog stays open so the user can correct the task.
        if (SaveTask())
            accept();
    });
    const auto complete = [this] { FUi->btnOK->setEnabled(FUi->pnlTrigger->IsComplete()); };
    connect(FUi->pnlTrigger, &TTriggerPanel::Changed, this, complete);
    // This is called once here so OK starts in the right state before any Changed signal arrives.
    complete();
}

TPropsDlg::~TPropsDlg() = default;

TScheduledTask TPropsDlg::EditedTask() const
{
    // The edit starts from the loaded task, so the Name and any field without a control keep their
    // loaded values. Changing the name edit does not rename the task.
    TScheduledTask task = FTask;
    // Blanks around the program path and the folder are trimmed. The parameter line is split into
    // words by ParameterWords.
    task.ApplicationName = FUi->edtApplication->text().trimmed();
    task.Parameters = ParameterWords(FUi->edtParameters->text());
    task.WorkingDirectory = FUi->edtWorkDir->text().trimmed();
    task.Creator = FUi->edtCreator->text();
    task.Comment = FUi->mmoComments->toPlainText();
    task.Trigger = FUi->pnlTrigger->Trigger();
    return task;
}

bool TPropsDlg::SaveTask()
{
    try {
        // Any std::exception thrown by the scheduler becomes an error box and a false result.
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
    // True only when OK saved the task. Cancel and closing the window both give false.
    return dialog.exec() == QDialog::Accepted;
}
