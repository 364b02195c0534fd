/*
 * Drives the scheduled-task windows against a TCronTaskScheduler and checks what reaches the
 * crontab, the task list's rows and the dialogs' texts. Tests that work on the default crontab
 * program declare a CrontabRestorer right after the scheduler, so the table read at the start is
 * written back when the test ends. Other tests give the scheduler a shell script as its crontab
 * program, which keeps the table in a file of a temporary folder. Modal windows are answered by a
 * callable put in the fixture's FOnModal. Confirmations are answered through FConfirm, with their
 * texts gathered in FMessages. The last test instead uses BoxHand, which presses keys or clicks
 * buttons of real message boxes.
 */
#include "E2ESupport.h"
#include "UiTestSupport.h"

#include "batch/UCronTaskScheduler.h"
#include "batch/ULogonBatchFileCreator.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UNewTaskWizard.h"
#include "ui/UPropsDlg.h"
#include "ui/UTaskListForm.h"
#include "ui/UTriggerPanel.h"
#include "ui/UfrmTaskAccount.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

// The scheduled-task windows over the user's real crontab (and, for a whole
// unattended run, the cron daemon scripts/test starts): the wizard, the task
// list with its actions and menus, the properties and the account page.
namespace {

// Gives the crontab back as it was, also when a check fails.
struct CrontabRestorer
{
    // Reads the crontab once, at construction; declared after the scheduler, it is destroyed
    // first, so the reference stays valid for the destructor.
    explicit CrontabRestorer(const TCronTaskScheduler &scheduler)
        : Scheduler(scheduler), Original(scheduler.ReadCrontab())
    {
    }
    // Writes the saved text back whatever the test did. Deletions, failed checks and early returns
    // from ASSERT all end here.
    ~CrontabRestorer() { Scheduler.WriteCrontab(Original); }
    const TCronTaskScheduler &Scheduler;
    const QString Original;
};

// Looks a child widget up by object name. A miss is reported as a nonfatal failure carrying the
// name, because a fatal ASSERT cannot be used in a function that returns a value, and the result
// is then null.
template <typename W> W *Child(QWidget *parent, const char *name)
{
    W *widget = parent->findChild<W *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void ChooseKind(QWidget *wizard, const QString &caption)
{
    auto *kinds = Child<QComboBox>(wizard, "cbbTriggerKind");
    // findText gives -1 for an unknown caption, and index -1 leaves the combo box with no kind
    // chosen.
    kinds->setCurrentIndex(kinds->findText(caption));
}

// Collects one column's text from every top-level row, top to bottom.
QStringList RowTexts(QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Builds a task that runs `script` through /bin/sh -c, daily at 03:15, with "tester" as its
// creator. The list tests compare their Schedule and Creator columns against these values.
TScheduledTask ShellTask(const QString &name, const QString &script)
{
    TScheduledTask task;
    task.Name = name;
    task.ApplicationName = QStringLiteral("/bin/sh");
    task.Parameters = {QStringLiteral("-c"), script};
    task.Creator = QStringLiteral("tester");
    task.Trigger.Kind = TTriggerKind::Daily;
    task.Trigger.StartTime = QTime(3, 15);
    return task;
}

} // namespace

TEST_F(UiTest, WizardAddsTheTaskNameOnlyToThisProgramsOwnParameters)
{
    TestSupport::TempDir dir;
    // The scheduler keeps its state files in the temporary folder, while the table itself goes
    // through the default crontab program.
    TCronTaskScheduler scheduler(dir.Path("state"));
    const CrontabRestorer restorer(scheduler);
    const QString own = QCoreApplication::applicationFilePath();
    struct Case
    {
        QString Application;
        bool Exists;        // a task "Nightly" is there already
        QStringList Saved;  // its parameters afterwards
    };
    // Only a task for this program's own path gets the task name appended to its parameters.
    // "Nightly" is saved by the first case, so the later cases find it existing and must confirm
    // the replacement. The third path has a blank and a quote.
    const Case cases[] = {
        {own, false, {"/a", "Nightly"}},
        {"/usr/bin/env", true, {"/a"}},
        {dir.Path("night's run.sh"), true, {"/a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Application.toStdString());
        TNewTaskWizard wizard(scheduler, own);
        wizard.show();
        // The wizard opens with this program's path as the application and the crontab's owner as
        // the creator.
        EXPECT_EQ(Child<QLineEdit>(&wizard, "edtApplication")->text(), own);
        EXPECT_EQ(Child<QLineEdit>(&wizard, "edtCreator")->text(), CrontabOwner());
        TypeInto(Child<QLineEdit>(&wizard, "edtApplication"), c.Application);
        TypeInto(Child<QLineEdit>(&wizard, "edtParameters"), QStringLiteral("/a"));
        auto *next = Child<QPushButton>(&wizard, "btnNext");
        Click(next);
        ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::TaskName);
        // An empty task name keeps Next disabled.
        EXPECT_FALSE(next->isEnabled());
        TypeInto(Child<QLineEdit>(&wizard, "edtTaskName"), QStringLiteral("Nightly"));
        EXPECT_FALSE(next->isEnabled()) << "no kind chosen yet";
        QStringList kinds;
        for (int i = 0; i < Child<QComboBox>(&wizard, "cbbTriggerKind")->count(); ++i)
            kinds << Child<QComboBox>(&wizard, "cbbTriggerKind")->itemText(i);
        EXPECT_EQ(kinds, (QStringList{"One time only", "Daily", "Weekly", "Monthly", "When my computer starts"}));
        ChooseKind(&wizard, QStringLiteral("Daily"));
        ASSERT_TRUE(next->isEnabled());
        if (c.Exists) {
            // "No" keeps the wizard on the name; "Yes" replaces the task.
            FConfirm = false;
            FMessages.clear();
            Click(next);
            EXPECT_EQ(FMessages, QStringList{"Confirm: A task with the name Nightly already exists.  Do you want to "
                                             "replace it?"});
            EXPECT_EQ(wizard.CurrentPage(), TNewTaskWizard::TaskName);
            FConfirm = true;
        }
        FMessages.clear();
        Click(next);
        // Only an existing task raises the question again, answered "Yes" this time, so exactly
        // one message is expected then.
        EXPECT_EQ(FMessages.size(), c.Exists ? 1 : 0);
        ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::TriggerDetails);
        Child<QTimeEdit>(&wizard, "tmeStart")->setTime(QTime(2, 30));
        Click(next);
        ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::AccountInfo);
        EXPECT_TRUE(Child<QLabel>(&wizard, "lblAccount")->text().contains(CrontabOwner()));
        Click(next);
        ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::Finish);
        EXPECT_EQ(next->text(), QStringLiteral("&Finish"));
        EXPECT_EQ(Child<QLabel>(&wizard, "lblTaskName")->text(), QStringLiteral("Nightly"));
        // The start time typed on the details page, 02:30, is what the finish page shows and what
        // gets saved.
        EXPECT_EQ(Child<QLabel>(&wizard, "lblTriggerText")->text(), QStringLiteral("At 02:30 every day"));
        Click(next);
        EXPECT_EQ(wizard.result(), QDialog::Accepted);

        const auto saved = scheduler.Find(QStringLiteral("Nightly"));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->ApplicationName, c.Application);
        EXPECT_EQ(saved->Parameters, c.Saved);
        EXPECT_EQ(saved->Trigger.StartTime, QTime(2, 30));
        // Replacing keeps a single task named "Nightly" in the table after every case.
        EXPECT_EQ(scheduler.Tasks().size(), 1);
    }
    // The parameter words are shown joined by one blank: {"/a", "Nightly"} reads "/a Nightly".
    EXPECT_EQ(ParametersText({"/a", "Nightly"}), QStringLiteral("/a Nightly"));
}

TEST_F(UiTest, WizardKeepsNextOffUntilTheDetailsAreCompleteAndBackUndoesSkips)
{
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"));
    const CrontabRestorer restorer(scheduler);
    TNewTaskWizard wizard(scheduler, QCoreApplication::applicationFilePath());
    wizard.show();
    auto *next = Child<QPushButton>(&wizard, "btnNext");
    auto *back = Child<QPushButton>(&wizard, "btnBack");
    // Back is disabled on the first page.
    EXPECT_FALSE(back->isEnabled());
    // The default application is accepted, so Next goes straight to the name page.
    Click(next);
    TypeInto(Child<QLineEdit>(&wizard, "edtTaskName"), QStringLiteral("weekly check"));
    ChooseKind(&wizard, QStringLiteral("Weekly"));
    Click(next);
    ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::TriggerDetails);
    // A weekly trigger needs at least one weekday before Next turns on.
    EXPECT_FALSE(next->isEnabled()) << "a weekly trigger without a weekday";
    Click(Child<QCheckBox>(&wizard, "chkWeekMon"));
    EXPECT_TRUE(next->isEnabled());

    // Monthly: no month keeps Next off; "The" week needs a weekday.
    Click(back);
    ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::TaskName);
    ChooseKind(&wizard, QStringLiteral("Monthly"));
    Click(next);
    ASSERT_EQ(wizard.CurrentPage(), TNewTaskWizard::TriggerDetails);
    // Monthly starts out complete, and Next is on before anything is touched.
    EXPECT_TRUE(next->isEnabled());
    for (int m = 1; m <= 12; ++m)
        Child<QCheckBox>(&wizard, QStringLiteral("chkMonth%1").arg(m).toLatin1().constData())->setChecked(false);
    // With no month ticked, Next goes off; ticking March alone turns it back on.
    EXPECT_FALSE(next->isEnabled());
    Click(Child<QCheckBox>(&wizard, "chkMonth3"));
    EXPECT_TRUE(next->isEnabled());
    // Choosing "The" week form turns Next off until a weekday of that week is ticked.
    Click(Child<QRadioButton>(&wizard, "rbThe"));
    EXPECT_FALSE(next->isEnabled());
    Click(Child<QCheckBox>(&wizard, "chkMonthWeekFri"));
    EXPECT_TRUE(next->isEnabled());

    // A start-up task has no details: Next skips them and Back skips them too.
    Click(back);
    ChooseKind(&wizard, QStringLiteral("When my computer starts"));
    Click(next);
    // A start-up trigger skips the details page in both directions: Next goes from the name to the
    // account page, and Back goes from there to the name.
    EXPECT_EQ(wizard.CurrentPage(), TNewTaskWizard::AccountInfo);
    Click(back);
    EXPECT_EQ(wizard.CurrentPage(), TNewTaskWizard::TaskName);

    // Cancel leaves the crontab as it was.
    Click(Child<QPushButton>(&wizard, "btnCancel"));
    // Nothing reaches the crontab before the wizard finishes.
    EXPECT_EQ(scheduler.ReadCrontab(), restorer.Original);
}

TEST_F(UiTest, TaskListShowsRunsDeletesAndEditsTheTasks)
{
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"));
    const CrontabRestorer restorer(scheduler);
    const QString marks = dir.Path("marks");
    // The task "fails" exits with code 4, and "marks" appends one line to the marks file, so each
    // outcome can be told apart after a run.
    scheduler.Save(ShellTask(QStringLiteral("fails"), QStringLiteral("exit 4")));
    scheduler.Save(ShellTask(QStringLiteral("marks"), QStringLiteral("echo ran >> '") + marks + QStringLiteral("'")));

    TTaskListForm form(scheduler);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Task Scheduler"));
    EXPECT_EQ(form.size(), QSize(768, 516));
    EXPECT_EQ(Child<QLabel>(&form, "pnlTitle")->text(), QStringLiteral(" Scheduled tasks on ") + scheduler.TargetComputer());
    QTreeWidget *list = form.List();
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"Name", "Schedule", "Next Run Time", "Last Run Time", "Status", "Creator"}));
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"fails", "marks"}));
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"At 03:15 every day", "At 03:15 every day"}));
    EXPECT_EQ(RowTexts(list, 3), (QStringList{"Never", "Never"}));
    EXPECT_EQ(RowTexts(list, 4), (QStringList{"Has not run", "Has not run"}));
    EXPECT_EQ(RowTexts(list, 5), (QStringList{"tester", "tester"}));
    // A daily task has a computed next run, unlike its last run, which is "Never" until it runs.
    EXPECT_NE(list->topLevelItem(0)->text(2), QStringLiteral("Never"));

    // Which actions a selection allows, and the two context menus.
    auto *run = Child<QAction>(&form, "actRun");
    auto *del = Child<QAction>(&form, "actDelete");
    auto *props = Child<QAction>(&form, "actProperties");
    const auto enabled = [&] { return QList<bool>{run->isEnabled(), del->isEnabled(), props->isEnabled()}; };
    // Right-clicks the list and returns the popup's item texts, or nothing when no popup opens.
    // The popup is closed again so the next click is not swallowed by it.
    const auto menuOfRightClick = [&](const QPoint &at) {
        RightClick(list->viewport(), at);
        QStringList items;
        if (QMenu *menu = OpenPopup()) {
            for (QAction *action : menu->actions())
                items << action->text();
            menu->close();
        }
        return items;
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));
    // Five pixels above the viewport's bottom lies below both rows, so the click hits an empty
    // area.
    const QPoint empty(20, list->viewport()->height() - 5);
    EXPECT_EQ(menuOfRightClick(empty), (QStringList{"New Task", "Refresh"}));
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
    // Ctrl adds the second row to the selection; with two tasks selected, Run and Delete stay on
    // but Properties goes off.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    EXPECT_EQ(enabled(), (QList<bool>{true, true, false}));
    EXPECT_EQ(menuOfRightClick(second.center()), (QStringList{"Run", "Delete", "Properties"}));

    // Run both now: the list then tells the failed run from the good one.
    run->trigger();
    // Both tasks run now, and the test waits until the scheduler has an exit code for each one.
    ASSERT_TRUE(WaitFor([&] { return scheduler.LastExitCode("fails") && scheduler.LastExitCode("marks"); }));
    // A single "ran" line shows that the marks task ran exactly once.
    EXPECT_EQ(TestSupport::ReadFile(marks), "ran\n");
    // The status column is only brought up to date by a refresh.
    Child<QAction>(&form, "actRefresh")->trigger();
    // A nonzero exit code shows in the status text; the good run reads just "Ready".
    EXPECT_EQ(RowTexts(list, 4), (QStringList{"Ready (last run failed, exit code 4)", "Ready"}));
    EXPECT_NE(list->topLevelItem(1)->text(3), QStringLiteral("Never"));

    // Properties of one task: new parameters and a weekly trigger.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    FOnModal = [&](QWidget *modal) {
        if (modal->objectName() != QStringLiteral("TPropsDlg"))
            return;
        EXPECT_EQ(Child<QLineEdit>(modal, "edtParameters")->text(),
                  QStringLiteral("-c \"echo ran >> '") + marks + QStringLiteral("'\""));
        EXPECT_NE(Child<QLabel>(modal, "lblLastRun")->text(), QStringLiteral("Never"));
        // Inside quotes, a doubled quote stands for one: `-c "echo ""again"""` reads back as the
        // two words -c and echo "again".
        TypeInto(Child<QLineEdit>(modal, "edtParameters"), QStringLiteral("-c \"echo \"\"again\"\"\""));
        auto *kinds = Child<QComboBox>(modal, "cbbSchedule");
        kinds->setCurrentIndex(kinds->findText(QStringLiteral("Weekly")));
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so the signal is emitted here to make the dialog react to the new kind.
        emit kinds->activated(kinds->currentIndex());
        Click(Child<QCheckBox>(modal, "chkWeekSat"));
        Click(Child<QPushButton>(modal, "btnOK"));
    };
    // trigger returns only after the dialog is closed, so the saved task can be checked right
    // after it.
    props->trigger();
    const auto edited = scheduler.Find(QStringLiteral("marks"));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Parameters, (QStringList{"-c", "echo \"again\""}));
    EXPECT_EQ(edited->Trigger.Kind, TTriggerKind::Weekly);
    // With only Saturday ticked, the stored weekday mask is 64.
    EXPECT_EQ(edited->Trigger.WeekDays, 64);
    // Changing the kind keeps the start time of 03:15.
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("At 03:15 every Sat of every week"));

    // Delete: "No" keeps both, "Yes" removes both and the crontab is as before.
    list->topLevelItem(0)->setSelected(true);
    FConfirm = false;
    FMessages.clear();
    del->trigger();
    EXPECT_EQ(FMessages, QStringList{"Confirm: Are you sure you want to delete the selected task(s)?"});
    // The "No" answer leaves both rows in place.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    FConfirm = true;
    del->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // With both tasks gone, the crontab is again the table read at the start.
    EXPECT_EQ(scheduler.ReadCrontab(), restorer.Original);
}

TEST_F(UiTest, AccountDialogNamesTheCrontabsOwnerInsteadOfAskingForAPassword)
{
    TfrmTaskAccount dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Task Account Details"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtUserName")->text(), CrontabOwner());
    EXPECT_TRUE(Child<QLineEdit>(&dialog, "edtUserName")->isReadOnly());
    EXPECT_TRUE(Child<QLabel>(&dialog, "lblCronAccount")->text().startsWith(
        QStringLiteral("cron runs the task as the user who owns the crontab, ") + CrontabOwner()));
    // The dialog has a single line edit, the read-only user name, and no field for a password.
    EXPECT_TRUE(dialog.findChildren<QLineEdit *>().size() == 1) << "no password field";
    QString user = QStringLiteral("someone"), password = QStringLiteral("pw");
    // The call reports false and leaves `user` as it was passed.
    EXPECT_FALSE(EditTaskAccount(user, password, nullptr));
    EXPECT_EQ(user, QStringLiteral("someone"));
}

TEST_F(UiTest, ParametersReadBackAsTheWordsTheyWere)
{
    const QStringList cases[] = {
        {"/a"}, {"-c", "echo \"hi\" 'there'"}, {"", "two  blanks", "tab\there"}, {"Grüße", "$HOME", "`x`"}};
    for (const QStringList &words : cases)
        EXPECT_EQ(ParameterWords(ParametersText(words)), words) << ParametersText(words).toStdString();
}

// The whole road: "Create && Schedule Task" for a saved session, the wizard
// for the next minute, the task in the list, cron running it, the rows in
// PostgreSQL and the log; deleting it gives the crontab back.
TEST_F(UiTest, ASessionScheduledThroughTheWindowsRunsUnderCron)
{
    // The test runs only with PostgreSQL at hand and with QM_CRON_PID set in the environment.
    REQUIRE_PEER(E2E::HavePostgres(), "PostgreSQL");
    REQUIRE_PEER(!qEnvironmentVariableIsEmpty("QM_CRON_PID"), "The cron daemon");
    TestSupport::TempDir dir;
    // This scheduler has no folder and no program of its own, and so works on the default crontab.
    TCronTaskScheduler scheduler;
    const CrontabRestorer restorer(scheduler);
    // Somebody else's lines, which must survive.
    const QString others =
        restorer.Original + QStringLiteral("# kept by the task window test\n19 5 2 2 * /bin/true 'a%b'\n");
    scheduler.WriteCrontab(others);

    TestSupport::WriteFile(dir.Path("seed.json"),
                           R"({"shop": {"orders": [{"orderNo": 21, "note": "by"}, {"orderNo": 22, "note": "cron"}]}})");
    E2E::MongoServer server("6.0", dir.Path("seed.json"), {"--auth", "--user", "shop:night:n1ght pw"}, dir.Path());
    // An empty port means the MongoDB server did not start.
    ASSERT_FALSE(server.Port.isEmpty()) << "MongoDB test server did not start";
    // A fresh table for each run, so the row check below sees only the rows of this run.
    E2E::PgValue("drop table if exists window_cron_orders");
    E2E::PgValue("create table window_cron_orders (order_no integer, note text)");
    // A folder name with a blank; the batch script, the log and the session all live here.
    const QString folder = dir.Path("night runs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString session = folder + "/sales.uld";
    TestSupport::WriteFile(session, E2E::OrdersToTableSession("window_cron_orders"));
    TMongoLogonOption mongo;
    E2E::SetShopReaderLogon(mongo, server.Port, "night", "n1ght pw");
    TPostgresDBLogonOption pg;
    E2E::SetPgPeerLogon(pg);
    TLogonBatchFileCreator creator(&mongo, &pg);
    // The batch file must call the built program, not this test.
    creator.Executable = QM_QUILLMERE_EXE;

    // The next minute, or the one after when this one is nearly over.
    QDateTime at = QDateTime::currentDateTime().addSecs(60);
    // For example, at 10:00:50 this gives 10:01:50, whose second of 50 is over 45, so the time
    // moves on to 10:02:50. Only hour and minute go to the wizard, so the task fires at 10:02,
    // leaving the wizard time to write the crontab first.
    if (at.time().second() > 45)
        at = at.addSecs(60);
    const QString taskName = QStringLiteral("Nightly sales");
    bool dialogDone = false;
    int wizardPage = -1;
    QStringList listed;
    // One hand answers the whole chain: the batch dialog, each page of the wizard, and the task
    // list. It is called repeatedly, hence the guards.
    FOnModal = [&](QWidget *modal) {
        if (modal->windowTitle() == QStringLiteral("Create Batch File") && !dialogDone) {
            dialogDone = true;
            // The click opens the next windows, which this hand answers too.
            auto *schedule = Child<QPushButton>(modal, "btnSchedule");
            // The click is queued, so this hand returns before the click opens the wizard.
            QTimer::singleShot(0, schedule, [schedule] { Click(schedule); });
        } else if (auto *wizard = qobject_cast<TNewTaskWizard *>(modal)) {
            // The hand is called more than once per page, and each page is answered only the first
            // time it is seen.
            if (wizard->CurrentPage() == wizardPage)
                return;
            wizardPage = wizard->CurrentPage();
            auto *next = Child<QPushButton>(wizard, "btnNext");
            switch (wizardPage) {
            case TNewTaskWizard::CustomData:
                // The wizard is prefilled with the batch script written next to the session, not
                // this program.
                EXPECT_EQ(Child<QLineEdit>(wizard, "edtApplication")->text(), folder + "/sales.sh");
                break;
            case TNewTaskWizard::TaskName:
                TypeInto(Child<QLineEdit>(wizard, "edtTaskName"), taskName);
                ChooseKind(wizard, QStringLiteral("One time only"));
                break;
            case TNewTaskWizard::TriggerDetails:
                // The seconds are dropped, so the task fires at the start of that minute.
                Child<QTimeEdit>(wizard, "tmeStart")->setTime(QTime(at.time().hour(), at.time().minute()));
                Child<QDateEdit>(wizard, "dteStart")->setDate(at.date());
                break;
            default: break;
            }
            Click(next);
        } else if (auto *list = qobject_cast<TTaskListForm *>(modal)) {
            // Copies all columns of the new task's row, then closes the list.
            for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
                if (list->List()->topLevelItem(i)->text(0) == taskName)
                    for (int c = 0; c < list->List()->columnCount(); ++c)
                        listed << list->List()->topLevelItem(i)->text(c);
            list->reject();
        }
    };
    EXPECT_TRUE(ShowBatchDialogForSession(creator, session, nullptr));
    FOnModal = {};
    // Six texts prove the list was shown with the task in it. On failure, the titles of the
    // windows that did open are printed.
    ASSERT_EQ(listed.size(), 6) << FModalTitles.join(u',').toStdString();
    EXPECT_EQ(listed[1], scheduler.TriggerText(scheduler.Find(taskName)->Trigger));
    EXPECT_EQ(listed[3], QStringLiteral("Never"));
    EXPECT_EQ(listed[4], QStringLiteral("Has not run"));
    EXPECT_EQ(listed[5], CrontabOwner());
    // The application is the batch script, so no task name is appended and the parameters stay
    // empty.
    EXPECT_EQ(scheduler.Find(taskName)->Parameters, QStringList());

    // Waiting for cron's minute: an event, bounded generously.
    bool ran = false;
    // The loop checks once a second, for about four minutes at most.
    for (int i = 0; i < 240 && !ran; ++i) {
        ran = scheduler.LastExitCode(taskName).has_value();
        if (!ran)
            QTest::qWait(1000);
    }
    ASSERT_TRUE(ran) << "cron did not run the task; crontab:\n" << scheduler.ReadCrontab().toStdString();
    EXPECT_EQ(scheduler.LastExitCode(taskName), 0);
    const QString log = E2E::LogLines(folder + "/sales.log").join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Total Convert Records: 2"))) << log.toStdString();
    // Both seeded orders arrive, each row read as its columns joined by '|'.
    EXPECT_EQ(E2E::PgRows("select order_no, note from window_cron_orders order by order_no"),
              (QStringList{"21|by", "22|cron"}));

    // The list shows the run; deleting the task gives the crontab back.
    TTaskListForm form(scheduler);
    form.show();
    QTreeWidget *list = form.List();
    const QList<QTreeWidgetItem *> rows = list->findItems(taskName, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NE(rows[0]->text(3), QStringLiteral("Never"));
    EXPECT_EQ(rows[0]->text(4), QStringLiteral("Ready"));
    // The row is selected before Delete is triggered.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
    FConfirm = true;
    Child<QAction>(&form, "actDelete")->trigger();
    EXPECT_TRUE(list->findItems(taskName, Qt::MatchExactly).isEmpty());
    // Only the task's line goes; the foreign lines written at the start stay.
    EXPECT_EQ(scheduler.ReadCrontab(), others);
}

// A stand-in crontab program keeps the crontab in a file and refuses to
// write it while a lock file exists: a scheduler that cannot delete.
TEST_F(UiTest, TaskListNeitherCallsAStartUpTaskNeverNorDropsATaskItCouldNotDelete)
{
    TestSupport::TempDir dir;
    const QString program = dir.Path("crontab");
    // The script prints the table file for -l and fails with an error when there is none. It
    // writes standard input to the table for -, and deletes the table for -r; both of these fail
    // while the lock file exists.
    TestSupport::WriteFile(program, QStringLiteral("#!/bin/sh\n"
                                                   "table='%1/table'; lock='%1/lock'\n"
                                                   "case \"$1\" in\n"
                                                   "-l) [ -e \"$table\" ] || { echo \"no crontab for me\" >&2; exit 1; }; "
                                                   "cat \"$table\" ;;\n"
                                                   "-) [ -e \"$lock\" ] && { echo \"crontab: locked\" >&2; exit 1; }; "
                                                   "cat > \"$table\" ;;\n"
                                                   "-r) [ -e \"$lock\" ] && exit 1; rm -f \"$table\" ;;\n"
                                                   "esac\n")
                                        .arg(dir.Path())
                                        .toUtf8());
    // The script must be executable by its owner to run as a program.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TCronTaskScheduler scheduler(dir.Path("state"), program);
    TScheduledTask boot = ShellTask(QStringLiteral("at boot"), QStringLiteral("true"));
    boot.Trigger.Kind = TTriggerKind::AtSystemStart;
    scheduler.Save(boot);
    scheduler.Save(ShellTask(QStringLiteral("nightly"), QStringLiteral("true")));
    // The table as written by the two saves, compared against later on.
    const QByteArray table = TestSupport::ReadFile(dir.Path("table"));

    TTaskListForm form(scheduler);
    form.show();
    QTreeWidget *list = form.List();
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"at boot", "nightly"}));
    // A start-up task shows "Run at system startup" as its schedule and "At system startup" as its
    // next run, never "Never".
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Run at system startup"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("At system startup"));

    // From here on, every write or removal of the table fails.
    TestSupport::WriteFile(dir.Path("lock"), "");
    list->selectAll();
    FMessages.clear();
    Child<QAction>(&form, "actDelete")->trigger();
    EXPECT_EQ(FMessages, QStringList{"Confirm: Are you sure you want to delete the selected task(s)?"});
    // Failed deletions keep their rows, and the table file is byte for byte as before.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"at boot", "nightly"})) << "tasks still there stay listed";
    EXPECT_EQ(TestSupport::ReadFile(dir.Path("table")), table);

    QFile::remove(dir.Path("lock"));
    list->selectAll();
    Child<QAction>(&form, "actDelete")->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The table file is gone, and only the script's -r removes it, so deleting the last tasks ends
    // in a removal of the whole crontab.
    EXPECT_FALSE(QFile::exists(dir.Path("table")));
}

namespace {

// What a real message box showed and which of its buttons it had.
struct ShownBox
{
    QString Text;
    QMessageBox::StandardButtons Buttons;
    // Stays NoButton when the box has no default button.
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
};

// Answers each message box that opens with the next of `answers` (a key
// or a mouse click on a button), once per opening, and records it.
class BoxHand
{
public:
    using TAnswer = std::function<void(QMessageBox *)>;
    explicit BoxHand(QList<TAnswer> answers) : FAnswers(std::move(answers)) {}

    void operator()(QWidget *modal)
    {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Other windows, the box answered last, and any box once the answers are used up are all
        // left alone. FLast is a QPointer, so it turns null when its box is destroyed, and a new
        // box at the same address is still answered.
        if (!box || box == FLast || FAnswers.isEmpty())
            return;
        FLast = box;
        // The text, buttons and default are recorded before the answer, since the answer closes
        // the box.
        ShownBox shown{box->text(), box->standardButtons()};
        if (QPushButton *button = box->defaultButton())
            shown.Default = box->standardButton(button);
        Shown << shown;
        // Answers are used in order, one for each box.
        FAnswers.takeFirst()(box);
        // Every answer here is a key or click the box takes at once: a box
        // still open did not understand it, and must not hang the test.
        if (box->isVisible()) {
            ADD_FAILURE() << "the answer did not close the box: " << shown.Text.toStdString();
            box->reject();
        }
    }

    QList<ShownBox> Shown;

private:
    QList<TAnswer> FAnswers;
    QPointer<QMessageBox> FLast;
};

BoxHand::TAnswer PressKey(Qt::Key key)
{
    // Sends a key press and release straight to the box.
    return [key](QMessageBox *box) { QTest::keyClick(box, key); };
}

// A crontab program that keeps the table in a file of `dir`: the user's own
// crontab stays untouched.
QString StandInCrontab(const TestSupport::TempDir &dir)
{
    const QString program = dir.Path("crontab");
    // Same protocol as the locking script above, without the lock: -l fails only when no table
    // file exists yet.
    TestSupport::WriteFile(program, QStringLiteral("#!/bin/sh\n"
                                                   "table='%1/table'\n"
                                                   "case \"$1\" in\n"
                                                   "-l) [ -e \"$table\" ] || { echo \"no crontab for me\" >&2; exit 1; }; "
                                                   "cat \"$table\" ;;\n"
                                                   "-) cat > \"$table\" ;;\n"
                                                   "-r) rm -f \"$table\" ;;\n"
                                                   "esac\n")
                                        .arg(dir.Path())
                                        .toUtf8());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return program;
}

BoxHand::TAnswer ClickButton(QMessageBox::StandardButton which)
{
    return [which](QMessageBox *box) {
        // If the box lacks that button nothing is clicked, and BoxHand then reports the box still
        // open.
        if (QAbstractButton *button = box->button(which))
            Click(button);
    };
}

} // namespace

// The questions of the task windows are real Yes/No questions: Enter takes
// the safe answer, "No", and only "Yes" deletes or replaces.
TEST_F(UiTest, TaskWindowsAskYesOrNoInRealMessageBoxes)
{
    TestSupport::TempDir dir;
    TCronTaskScheduler scheduler(dir.Path("state"), StandInCrontab(dir));
    scheduler.Save(ShellTask(QStringLiteral("Nightly"), QStringLiteral("true")));
    // With the answerer emptied, the questions come up as real QMessageBox windows, which BoxHand
    // answers.
    TDialogService::SetAnswerer({});
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;

    // The wizard's name question: Escape and Enter keep the wizard on the
    // name, "Yes" replaces the task.
    {
        BoxHand hand({PressKey(Qt::Key_Escape), PressKey(Qt::Key_Return), ClickButton(QMessageBox::Yes)});
        // std::ref keeps FOnModal calling this very BoxHand; a plain copy would record into the
        // copy, leaving `hand.Shown` empty.
        FOnModal = std::ref(hand);
        TNewTaskWizard wizard(scheduler, QCoreApplication::applicationFilePath());
        wizard.show();
        TypeInto(Child<QLineEdit>(&wizard, "edtApplication"), QStringLiteral("/bin/true"));
        auto *next = Child<QPushButton>(&wizard, "btnNext");
        Click(next);
        TypeInto(Child<QLineEdit>(&wizard, "edtTaskName"), QStringLiteral("Nightly"));
        ChooseKind(&wizard, QStringLiteral("When my computer starts"));
        // Escape and then Enter both keep the wizard on the name page, showing that Enter takes
        // the default, "No".
        for (int i = 0; i < 2; ++i) {
            Click(next);
            EXPECT_EQ(wizard.CurrentPage(), TNewTaskWizard::TaskName);
        }
        Click(next);
        // The "Yes" click replaces the task, and the start-up kind skips the details page.
        EXPECT_EQ(wizard.CurrentPage(), TNewTaskWizard::AccountInfo);
        ASSERT_EQ(hand.Shown.size(), 3);
        for (const ShownBox &shown : hand.Shown) {
            EXPECT_EQ(shown.Text, QStringLiteral("A task with the name Nightly already exists.  Do you want to replace it?"));
            EXPECT_EQ(shown.Buttons, yesNo);
            EXPECT_EQ(shown.Default, QMessageBox::No);
        }
        // From the account page, Next goes to the finish page, and Next again accepts.
        Click(next);
        Click(next);
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
        ASSERT_TRUE(scheduler.Find(QStringLiteral("Nightly")));
        EXPECT_EQ(scheduler.Find(QStringLiteral("Nightly"))->ApplicationName, QStringLiteral("/bin/true"));
    }

    // The task list's delete question, asked from the toolbar's button:
    // Enter keeps the task, a click on "Yes" deletes it.
    BoxHand hand({PressKey(Qt::Key_Return), ClickButton(QMessageBox::Yes)});
    FOnModal = std::ref(hand);
    TTaskListForm form(scheduler);
    form.show();
    QTreeWidget *list = form.List();
    ASSERT_EQ(RowTexts(list, 0), QStringList{"Nightly"});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    // The delete is clicked through the toolbar's button for the action, not by triggering the
    // action.
    QWidget *deleteButton = Child<QToolBar>(&form, "tlbTasks")->widgetForAction(Child<QAction>(&form, "actDelete"));
    ASSERT_NE(deleteButton, nullptr);
    Click(deleteButton);
    // Enter answered "No", so the task is still listed and saved.
    EXPECT_EQ(RowTexts(list, 0), QStringList{"Nightly"});
    EXPECT_TRUE(scheduler.Find(QStringLiteral("Nightly")));
    Click(deleteButton);
    // The "Yes" click removes the row and the task from the scheduler.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(scheduler.Find(QStringLiteral("Nightly")));
    ASSERT_EQ(hand.Shown.size(), 2);
    for (const ShownBox &shown : hand.Shown) {
        EXPECT_EQ(shown.Text, QStringLiteral("Are you sure you want to delete the selected task(s)?"));
        EXPECT_EQ(shown.Buttons, yesNo);
    }
}
