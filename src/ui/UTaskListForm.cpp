/*
 * Shows the scheduler's tasks in a tree list, one row per task, and turns the toolbar actions into
 * scheduler calls. Refresh clears the list, fills one row per task through FillRow, then lets
 * UpdateActions enable the actions by how many rows are selected. Each row keeps the task name in
 * the name column's user-role data, and SelectedNames, DeleteSelected and EditProperties read the
 * name from there rather than from the shown text. Refresh, NewTask, RunSelected and
 * EditProperties show scheduler exceptions in error dialogs. Only a reference to the scheduler is
 * kept, so it must outlive the form.
 */
#include "ui/UTaskListForm.h"

#include "batch/UCronTaskScheduler.h"
#include "batch/UTaskScheduler.h"
#include "ui/UDialogService.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UPropsDlg.h"

#include "ui/ui_UTaskListForm.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>

namespace {
// Column indices used for every cell of a row and for the header widths set in the constructor.
enum { kName, kSchedule, kNextRun, kLastRun, kStatus, kCreator };

QString TimeText(const QDateTime &time)
{
    // An invalid time, such as that of a task that has not run yet, shows as "Never"; any other
    // time uses the current locale's short date-time format.
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QStringLiteral("Never");
}
} // namespace

// Returns the cron-backed scheduler; the caller owns it.
std::unique_ptr<TTaskScheduler> NewTaskScheduler() { return std::make_unique<TCronTaskScheduler>(); }

TTaskListForm::TTaskListForm(TTaskScheduler &scheduler, QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TTaskListForm>()), FScheduler(scheduler)
{
    // Builds the designer UI, then gives each action a style icon and makes hovering over it show
    // its status tip in the status bar.
    FUi->setupUi(this);
    FList = FUi->lvTasks;
    FUi->pnlTitle->setText(QStringLiteral(" Scheduled tasks on ") + FScheduler.TargetComputer());
    FUi->pnlTitle->setContentsMargins(4, 6, 4, 6);
    const QStyle *s = style();
    const std::pair<QAction *, QStyle::StandardPixmap> icons[] = {
        {FUi->actNewTask, QStyle::SP_FileIcon},
        {FUi->actRun, QStyle::SP_MediaPlay},
        {FUi->actDelete, QStyle::SP_TrashIcon},
        {FUi->actProperties, QStyle::SP_FileDialogDetailedView},
        {FUi->actRefresh, QStyle::SP_BrowserReload}};
    for (const auto &[action, icon] : icons) {
        action->setIcon(s->standardIcon(icon));
        connect(action, &QAction::hovered, this, [this, action] { FUi->sbHints->showMessage(action->statusTip()); });
    }
    // Initial widths in pixels for the first five columns; the creator column keeps its default
    // width.
    const std::pair<int, int> widths[] = {{kName, 150}, {kSchedule, 220}, {kNextRun, 130}, {kLastRun, 130}, {kStatus, 90}};
    for (const auto &[column, width] : widths)
        FList->header()->resizeSection(column, width);

    connect(FUi->actNewTask, &QAction::triggered, this, &TTaskListForm::NewTask);
    connect(FUi->actRun, &QAction::triggered, this, &TTaskListForm::RunSelected);
    connect(FUi->actDelete, &QAction::triggered, this, &TTaskListForm::DeleteSelected);
    connect(FUi->actProperties, &QAction::triggered, this, &TTaskListForm::EditProperties);
    connect(FUi->actRefresh, &QAction::triggered, this, &TTaskListForm::Refresh);
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TTaskListForm::UpdateActions);
    // Double-click goes through the properties action, so the menu, the toolbar and the list share
    // one path to EditProperties.
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { FUi->actProperties->trigger(); });
    // Fills the list once all connections exist; Refresh ends in UpdateActions, so the action
    // states match the empty selection.
    Refresh();
}

TTaskListForm::~TTaskListForm() = default;

QTreeWidget *TTaskListForm::List() const { return FList; }

// Writes every column of one row from a task; used both for new rows and to redraw an edited row
// in place.
void TTaskListForm::FillRow(QTreeWidgetItem *row, const TScheduledTask &task)
{
    // One icon provider shared by all calls; the icon comes from the task's application file.
    static QFileIconProvider icons;
    row->setText(kName, task.Name);
    // The name stored under UserRole is the key later given to RunNow, Delete and Find.
    row->setData(kName, Qt::UserRole, task.Name);
    row->setIcon(kName, icons.icon(QFileInfo(task.ApplicationName)));
    row->setText(kSchedule, FScheduler.TriggerText(task.Trigger));
    const QDateTime next = FScheduler.NextRunTime(task.Name, QDateTime::currentDateTime());
    // A start-up task has no time of its own, yet it is far from "Never".
    row->setText(kNextRun, !next.isValid() && task.Trigger.Kind == TTriggerKind::AtSystemStart
                               ? QStringLiteral("At system startup")
                               : TimeText(next));
    row->setText(kLastRun, TimeText(FScheduler.LastRunTime(task.Name)));
    // For example, a last exit code of 2 appends " (last run failed, exit code 2)"; no exit code,
    // or 0, leaves the status as the scheduler gave it.
    QString status = FScheduler.Status(task.Name);
    // A run that failed must not look like one that worked.
    if (const auto code = FScheduler.LastExitCode(task.Name); code && *code != 0)
        status += QStringLiteral(" (last run failed, exit code %1)").arg(*code);
    row->setText(kStatus, status);
    row->setText(kCreator, task.Creator);
}

void TTaskListForm::Refresh()
{
    // Rebuilds from nothing, which also drops the selection. If a scheduler call throws, the rows
    // added before it stay, including the one being filled, and the error is shown.
    FList->clear();
    try {
        for (const TScheduledTask &task : FScheduler.Tasks())
            FillRow(new QTreeWidgetItem(FList), task);
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
    UpdateActions();
}

void TTaskListForm::UpdateActions()
{
    // Properties needs exactly one selected row; Run and Delete need at least one.
    const qsizetype selected = FList->selectedItems().size();
    FUi->actProperties->setEnabled(selected == 1);
    FUi->actRun->setEnabled(selected > 0);
    FUi->actDelete->setEnabled(selected > 0);
}

QStringList TTaskListForm::SelectedNames() const
{
    QStringList names;
    // Walks the top-level rows in list order rather than selectedItems, so the names come in the
    // order shown; the list is empty when nothing is selected.
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->isSelected())
            names << FList->topLevelItem(i)->data(kName, Qt::UserRole).toString();
    return names;
}

void TTaskListForm::NewTask()
{
    try {
        // An empty application opens the wizard blank; the list is reread only when ScheduleTask
        // reports that a task was saved.
        if (ScheduleTask(FScheduler, QString(), this))
            Refresh();
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
}

void TTaskListForm::ScheduleApplication(const QString &application)
{
    // Same as NewTask, but with the application preset in the wizard.
    if (ScheduleTask(FScheduler, application, this))
        Refresh();
}

void TTaskListForm::RunSelected()
{
    try {
        // Runs in list order; the first RunNow that throws stops the rest, and the tasks before it
        // have already been asked to run.
        for (const QString &name : SelectedNames())
            FScheduler.RunNow(name);
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
}

void TTaskListForm::DeleteSelected()
{
    // With nothing selected, no question is asked.
    if (FList->selectedItems().isEmpty() ||
        !TDialogService::Question(this, QStringLiteral("Are you sure you want to delete the selected task(s)?")))
        return;
    // Walks backwards so that deleting a row does not shift the indices still to be visited.
    for (int i = FList->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = FList->topLevelItem(i);
        if (!row->isSelected())
            continue;
        try {
            FScheduler.Delete(row->data(kName, Qt::UserRole).toString());
        } catch (const std::exception &) {
            // One task that will not go does not stop the others.
            continue;
        }
        // Only rows whose scheduler delete succeeded are removed; deleting the item takes it out
        // of the tree.
        delete row;
    }
    // Deleted rows change the selection, so the action states are recomputed.
    UpdateActions();
}

void TTaskListForm::EditProperties()
{
    // Acts only on a single selection, matching the enabled state UpdateActions gives the action.
    const QList<QTreeWidgetItem *> selected = FList->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem *row = selected.first();
    try {
        const auto task = FScheduler.Find(row->data(kName, Qt::UserRole).toString());
        // If the task is saved and still found under the name it had, only its row is refilled. If
        // the task is gone, the dialog is cancelled or the saved task is no longer found under
        // that name, the whole list is reread.
        if (task && EditTaskProperties(FScheduler, *task, this)) {
            if (const auto saved = FScheduler.Find(task->Name)) {
                FillRow(row, *saved);
                return;
            }
        }
        Refresh();
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
}

void TTaskListForm::contextMenuEvent(QContextMenuEvent *event)
{
    // The selection menu when any row is selected, otherwise the view menu; popup does not block
    // and opens at the pointer's global position.
    QMenu *menu = FList->selectedItems().isEmpty() ? FUi->pmView : FUi->pmSelection;
    menu->popup(event->globalPos());
}
