#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TTaskListForm;
}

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
    ~TTaskListForm() override;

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

    QTreeWidget *List() const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FillRow(QTreeWidgetItem *row, const TScheduledTask &task);
    void UpdateActions();
    QStringList SelectedNames() const;

    std::unique_ptr<Ui::TTaskListForm> FUi;
    TTaskScheduler &FScheduler;
    QTreeWidget *FList = nullptr;
};
