#pragma once

#include "batch/UTaskScheduler.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TPropsDlg;
}

// The properties of a scheduled task, on the pages that mean something to
// cron: "Task" (program, parameters, folder, creator), "Schedule" (last and
// next run, the trigger) and "Custom" (the comments). OK saves the task
// under its name; Cancel leaves it as it was.
class TPropsDlg : public QDialog
{
    Q_OBJECT
public:
    TPropsDlg(TTaskScheduler &scheduler, TScheduledTask task, QWidget *parent = nullptr);
    ~TPropsDlg() override;

    // The task as the pages hold it.
    TScheduledTask EditedTask() const;
    // Saves it; false (with the reason shown) when the scheduler refuses.
    bool SaveTask();

private:
    std::unique_ptr<Ui::TPropsDlg> FUi;
    TTaskScheduler &FScheduler;
    TScheduledTask FTask;
};

// Shows the properties; true when the task was saved.
bool EditTaskProperties(TTaskScheduler &scheduler, const TScheduledTask &task, QWidget *parent);
