/*
 * Renders the batch-file dialog, every page of the new-task wizard, the task list and the task
 * properties dialog, all from made-up logons and an in-memory scheduler. One TExampleScheduler
 * instance feeds the wizard, the list and the properties dialog, so all of them show the same two
 * tasks. The wizard is stepped forward with Next() and saved after each step, and each field is
 * filled only once the page that holds it is current.
 */
#include "TaskScreenshots.h"

#include "batch/ULogonBatchFileCreator.h"
#include "batch/UTaskScheduler.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UPropsDlg.h"
#include "ui/UTaskListForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

// Fixed paths, so every picture shows the same session and batch file whoever renders them; kBatch
// is also the program of the first example task.
const QString kSession = QStringLiteral("/home/anna/Documents/Quillmere/sales.uld");
const QString kBatch = QStringLiteral("/home/anna/Documents/Quillmere/sales.sh");

// Two tasks kept in memory, shown as cron would show them.
class TExampleScheduler : public TTaskScheduler
{
public:
    // The first task keeps the default trigger kind and only gets a start time; the second is a
    // monthly-by-weekday trigger.
    TExampleScheduler()
    {
        TScheduledTask nightly;
        nightly.Name = QStringLiteral("Nightly sales");
        nightly.ApplicationName = kBatch;
        nightly.Creator = QStringLiteral("anna");
        nightly.Trigger.StartTime = QTime(2, 30);
        TScheduledTask monthly;
        monthly.Name = QStringLiteral("Customers, first Monday");
        monthly.ApplicationName = QStringLiteral("/home/anna/Documents/Quillmere/customers.sh");
        monthly.Creator = QStringLiteral("anna");
        monthly.Trigger.Kind = TTriggerKind::MonthlyDOW;
        monthly.Trigger.StartTime = QTime(5, 0);
        monthly.Trigger.WeekDays = 2;
        monthly.Trigger.Week = 1;
        // Order matters: Status, NextRunTime, LastRunTime and LastExitCode compare the name with
        // FTasks[0], so the first task reads as having run with exit code 0 and the second as
        // never run.
        FTasks = {nightly, monthly};
    }
    QString TargetComputer() const override { return QStringLiteral("reports-01"); }
    QList<TTriggerKind> OfferedKinds() const override
    {
        return {TTriggerKind::OneTimeOnly, TTriggerKind::Daily,      TTriggerKind::Weekly,
                TTriggerKind::MonthlyDate, TTriggerKind::MonthlyDOW, TTriggerKind::AtSystemStart};
    }
    QList<TScheduledTask> Tasks() const override { return FTasks; }
    // Saving, deleting and running do nothing, so whatever a dialog does leaves both tasks as they
    // are.
    void Save(const TScheduledTask &) override {}
    void Delete(const QString &) override {}
    void RunNow(const QString &) override {}
    QString Status(const QString &name) const override
    {
        return name == FTasks[0].Name ? QStringLiteral("Ready") : QStringLiteral("Has not run");
    }
    QDateTime NextRunTime(const QString &name, const QDateTime &) const override
    {
        // Fixed instants rather than ones computed from the given time, so the pictures do not
        // change from one run to the next.
        return name == FTasks[0].Name ? QDateTime(QDate(2026, 5, 13), QTime(2, 30))
                                      : QDateTime(QDate(2026, 6, 1), QTime(5, 0));
    }
    QDateTime LastRunTime(const QString &name) const override
    {
        return name == FTasks[0].Name ? QDateTime(QDate(2026, 5, 12), QTime(2, 30)) : QDateTime();
    }
    std::optional<int> LastExitCode(const QString &name) const override
    {
        return name == FTasks[0].Name ? std::optional<int>(0) : std::nullopt;
    }
    QString TriggerText(const TTaskTrigger &t) const override
    {
        // Only MonthlyDOW has its own text; every other kind gets the daily text, whatever the
        // trigger's start time.
        return t.Kind == TTriggerKind::MonthlyDOW ? QStringLiteral("At 05:00 on the first Mon of every month")
                                                   : QStringLiteral("At 02:30 every day");
    }

private:
    QList<TScheduledTask> FTasks;
};

} // namespace

void RenderTaskScenes(QWidget *owner, const std::function<void(QWidget *, const QString &)> &save)
{
    TMongoLogonOption mongo;
    mongo.Host = QStringLiteral("mongo.example.org");
    mongo.Database = QStringLiteral("shop");
    mongo.Username = QStringLiteral("reader");
    mongo.Password = QStringLiteral("example");
    TPostgresDBLogonOption pg;
    pg.Server = QStringLiteral("pg.example.org");
    pg.Database = QStringLiteral("sales");
    pg.Username = QStringLiteral("loader");
    pg.Password = QStringLiteral("example");
    TLogonBatchFileCreator creator(&mongo, &pg);
    // The dialog starts from the options the creator derives for kSession over the two example
    // logons.
    TLogonBatchFileCreateDlg batch(creator, creator.NewOptionsForSession(kSession), owner);
    save(&batch, QStringLiteral("batch-file-dialog"));
    batch.hide();

    TExampleScheduler scheduler;
    TNewTaskWizard wizard(scheduler, QStringLiteral("/usr/bin/quillmere"), owner);
    wizard.SetApplication(kBatch);
    save(&wizard, QStringLiteral("task-wizard-program"));
    wizard.Next();
    wizard.findChild<QLineEdit *>(QStringLiteral("edtTaskName"))->setText(QStringLiteral("Nightly orders"));
    auto *kinds = wizard.findChild<QComboBox *>(QStringLiteral("cbbTriggerKind"));
    // If "Daily" is not offered, findText gives -1 and the combo is left with no selection.
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("Daily")));
    save(&wizard, QStringLiteral("task-wizard-name"));
    wizard.Next();
    wizard.findChild<QTimeEdit *>(QStringLiteral("tmeStart"))->setTime(QTime(2, 30));
    save(&wizard, QStringLiteral("task-wizard-details"));
    wizard.Next();
    save(&wizard, QStringLiteral("task-wizard-account"));
    wizard.Next();
    save(&wizard, QStringLiteral("task-wizard-finish"));
    wizard.hide();

    TTaskListForm list(scheduler, owner);
    // Assumes the list has at least one row; selecting the first row highlights it in the picture.
    list.List()->topLevelItem(0)->setSelected(true);
    save(&list, QStringLiteral("task-list"));
    list.hide();

    // The properties dialog opens on the first task the scheduler returns, the nightly one.
    TPropsDlg props(scheduler, scheduler.Tasks().first(), owner);
    save(&props, QStringLiteral("task-properties"));
    props.hide();
}
