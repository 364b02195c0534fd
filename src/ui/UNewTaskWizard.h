#pragma once

#include "batch/UTaskScheduler.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

namespace Ui {
class TNewTaskWizard;
}

class QAbstractButton;
class QComboBox;

// "Scheduled task wizard": the program and its parameters, the task name
// and kind of trigger, the trigger's details, the account and a last page
// that sums the task up. "&Finish" saves the task in the scheduler; Cancel
// leaves the scheduler as it was.
class TNewTaskWizard : public QDialog
{
    Q_OBJECT
public:
    // The pages, in order.
    enum TPage { CustomData, TaskName, TriggerDetails, AccountInfo, Finish };

    // `ownExecutable`: this program's own executable, whose tasks get the
    // task name after their parameters.
    TNewTaskWizard(TTaskScheduler &scheduler, QString ownExecutable, QWidget *parent = nullptr);
    ~TNewTaskWizard() override;

    void SetApplication(const QString &application);
    int CurrentPage() const;
    // The task as the pages have built it so far.
    const TScheduledTask &Task() const { return FTask; }

    void Next();
    void Back();

private:
    void ShowPage(int page);
    void UpdateButtons();
    // The task of the first two pages; false when the user keeps a task of
    // that name.
    bool TakeTaskName();
    void Browse();

    std::unique_ptr<Ui::TNewTaskWizard> FUi;
    TTaskScheduler &FScheduler;
    QString FOwnExecutable;
    TScheduledTask FTask;
    QList<int> FVisited;  // the pages Back goes to
    QList<QAbstractButton *> FPageButtons;
};

// Shows the wizard (with the application preset when given); the saved task,
// or nullopt when cancelled.
std::optional<TScheduledTask> ScheduleTask(TTaskScheduler &scheduler, const QString &application, QWidget *parent);

// The trigger kinds a scheduler offers as the wizard lists them: both
// monthly kinds are one "Monthly" item.
QList<TTriggerKind> WizardKinds(const TTaskScheduler &scheduler);
// Fills a combo with those kinds (item data: the kind).
void FillTriggerKinds(QComboBox *combo, const TTaskScheduler &scheduler);
// The combo item of a kind (either monthly kind: "Monthly").
int TriggerKindItem(const QComboBox *combo, TTriggerKind kind);

// The parameters as one line, each word quoted when it needs it; and the
// words of such a line.
QString ParametersText(const QStringList &words);
QStringList ParameterWords(const QString &text);

// "Windows" or "cron", who runs the tasks of this platform.
QString SchedulerTitle();
