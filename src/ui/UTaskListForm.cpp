#include "ui/UTaskListForm.h"

#include "batch/UCronTaskScheduler.h"
#include "batch/UTaskScheduler.h"
#include "ui/UDialogService.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UPropsDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum { kName, kSchedule, kNextRun, kLastRun, kStatus, kCreator };

QString TimeText(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QStringLiteral("Never");
}
} // namespace

std::unique_ptr<TTaskScheduler> NewTaskScheduler() { return std::make_unique<TCronTaskScheduler>(); }

TTaskListForm::TTaskListForm(TTaskScheduler &scheduler, QWidget *parent) : QDialog(parent), FScheduler(scheduler)
{
    setObjectName(QStringLiteral("TTaskListForm"));
    setWindowTitle(QStringLiteral("Task Scheduler"));
    resize(768, 516);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QStyle *s = style();
    const auto newAction = [this](const char *name, const QString &caption, const QString &hint, const QIcon &icon) {
        auto *action = new QAction(icon, caption, this);
        action->setObjectName(QLatin1String(name));
        action->setStatusTip(hint);
        action->setToolTip(hint);
        return action;
    };
    FNewTask = newAction("actNewTask", QStringLiteral("New Task"), QStringLiteral("Schedule a new task"),
                         s->standardIcon(QStyle::SP_FileIcon));
    FRun = newAction("actRun", QStringLiteral("Run"), QStringLiteral("Run the selected tasks now"),
                     s->standardIcon(QStyle::SP_MediaPlay));
    FDelete = newAction("actDelete", QStringLiteral("Delete"), QStringLiteral("Delete the selected tasks"),
                        s->standardIcon(QStyle::SP_TrashIcon));
    FProperties = newAction("actProperties", QStringLiteral("Properties"),
                            QStringLiteral("Show and change the selected task"),
                            s->standardIcon(QStyle::SP_FileDialogDetailedView));
    FRefresh = newAction("actRefresh", QStringLiteral("Refresh"), QStringLiteral("Read the tasks again"),
                         s->standardIcon(QStyle::SP_BrowserReload));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbTasks"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions({FNewTask, FRun, FDelete, FProperties, FRefresh});
    layout->addWidget(bar);

    FTitle = new QLabel(QStringLiteral(" Scheduled tasks on ") + FScheduler.TargetComputer(), this);
    FTitle->setObjectName(QStringLiteral("pnlTitle"));
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FTitle->setContentsMargins(4, 6, 4, 6);
    layout->addWidget(FTitle);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lvTasks"));
    FList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schedule"), QStringLiteral("Next Run Time"),
                            QStringLiteral("Last Run Time"), QStringLiteral("Status"), QStringLiteral("Creator")});
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setContextMenuPolicy(Qt::DefaultContextMenu);
    const std::pair<int, int> widths[] = {{kName, 150}, {kSchedule, 220}, {kNextRun, 130}, {kLastRun, 130}, {kStatus, 90}};
    for (const auto &[column, width] : widths)
        FList->header()->resizeSection(column, width);
    layout->addWidget(FList, 1);

    FStatus = new QStatusBar(this);
    FStatus->setObjectName(QStringLiteral("sbHints"));
    layout->addWidget(FStatus);
    for (QAction *action : {FNewTask, FRun, FDelete, FProperties, FRefresh})
        connect(action, &QAction::hovered, this, [this, action] { FStatus->showMessage(action->statusTip()); });

    FSelectionMenu = new QMenu(this);
    FSelectionMenu->setObjectName(QStringLiteral("pmSelection"));
    FSelectionMenu->addActions({FRun, FDelete, FProperties});
    FViewMenu = new QMenu(this);
    FViewMenu->setObjectName(QStringLiteral("pmView"));
    FViewMenu->addActions({FNewTask, FRefresh});

    connect(FNewTask, &QAction::triggered, this, &TTaskListForm::NewTask);
    connect(FRun, &QAction::triggered, this, &TTaskListForm::RunSelected);
    connect(FDelete, &QAction::triggered, this, &TTaskListForm::DeleteSelected);
    connect(FProperties, &QAction::triggered, this, &TTaskListForm::EditProperties);
    connect(FRefresh, &QAction::triggered, this, &TTaskListForm::Refresh);
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TTaskListForm::UpdateActions);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { FProperties->trigger(); });
    Refresh();
}

void TTaskListForm::FillRow(QTreeWidgetItem *row, const TScheduledTask &task)
{
    static QFileIconProvider icons;
    row->setText(kName, task.Name);
    row->setData(kName, Qt::UserRole, task.Name);
    row->setIcon(kName, icons.icon(QFileInfo(task.ApplicationName)));
    row->setText(kSchedule, FScheduler.TriggerText(task.Trigger));
    const QDateTime next = FScheduler.NextRunTime(task.Name, QDateTime::currentDateTime());
    // A start-up task has no time of its own, yet it is far from "Never".
    row->setText(kNextRun, !next.isValid() && task.Trigger.Kind == TTriggerKind::AtSystemStart
                               ? QStringLiteral("At system startup")
                               : TimeText(next));
    row->setText(kLastRun, TimeText(FScheduler.LastRunTime(task.Name)));
    QString status = FScheduler.Status(task.Name);
    // A run that failed must not look like one that worked.
    if (const auto code = FScheduler.LastExitCode(task.Name); code && *code != 0)
        status += QStringLiteral(" (last run failed, exit code %1)").arg(*code);
    row->setText(kStatus, status);
    row->setText(kCreator, task.Creator);
}

void TTaskListForm::Refresh()
{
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
    const qsizetype selected = FList->selectedItems().size();
    FProperties->setEnabled(selected == 1);
    FRun->setEnabled(selected > 0);
    FDelete->setEnabled(selected > 0);
}

QStringList TTaskListForm::SelectedNames() const
{
    QStringList names;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->isSelected())
            names << FList->topLevelItem(i)->data(kName, Qt::UserRole).toString();
    return names;
}

void TTaskListForm::NewTask()
{
    try {
        if (ScheduleTask(FScheduler, QString(), this))
            Refresh();
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
}

void TTaskListForm::ScheduleApplication(const QString &application)
{
    if (ScheduleTask(FScheduler, application, this))
        Refresh();
}

void TTaskListForm::RunSelected()
{
    try {
        for (const QString &name : SelectedNames())
            FScheduler.RunNow(name);
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
}

void TTaskListForm::DeleteSelected()
{
    if (FList->selectedItems().isEmpty() ||
        !TDialogService::Confirm(this, QStringLiteral("Are you sure you want to delete the selected task(s)?")))
        return;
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
        delete row;
    }
    UpdateActions();
}

void TTaskListForm::EditProperties()
{
    const QList<QTreeWidgetItem *> selected = FList->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem *row = selected.first();
    try {
        const auto task = FScheduler.Find(row->data(kName, Qt::UserRole).toString());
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
    QMenu *menu = FList->selectedItems().isEmpty() ? FViewMenu : FSelectionMenu;
    menu->popup(event->globalPos());
}
