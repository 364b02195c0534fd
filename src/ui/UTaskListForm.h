#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTaskScheduler;
struct TScheduledTask;

// The scheduler of this platform: the user's crontab.
std::unique_ptr<TTaskScheduler> NewTaskScheduler();

// "Task Scheduler": the scheduled tasks with their schedule, next and last
// run, status and creator; new, run, delete, properties and refresh.
class TTaskListForm : public QDialog
{
    Q_OBJECT
public:
    // The scheduler is borrowed.
    explicit TTaskListForm(TTaskScheduler &scheduler, QWidget *parent = nullptr);

    // Reads every task again.
    void Refresh();
    // The wizard for a new task; refreshes when it was saved.
    void NewTask();
    // The wizard with the application preset (a batch file just written).
    void ScheduleApplication(const QString &application);
    void RunSelected();
    // Asks first; a task that cannot be deleted is passed over.
    void DeleteSelected();
    // The properties of the one selected task.
    void EditProperties();

    QTreeWidget *List() const { return FList; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FillRow(QTreeWidgetItem *row, const TScheduledTask &task);
    void UpdateActions();
    QStringList SelectedNames() const;

    TTaskScheduler &FScheduler;
    QLabel *FTitle = nullptr;
    QTreeWidget *FList = nullptr;
    QStatusBar *FStatus = nullptr;
    QAction *FNewTask = nullptr;
    QAction *FRun = nullptr;
    QAction *FDelete = nullptr;
    QAction *FProperties = nullptr;
    QAction *FRefresh = nullptr;
    QMenu *FSelectionMenu = nullptr;
    QMenu *FViewMenu = nullptr;
};
