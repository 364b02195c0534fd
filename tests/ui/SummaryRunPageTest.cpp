#include "SessionFixture.h"

#include "engine/UIterativeConverter.h"
#include "platform/UAppPaths.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertMiscController.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertWizard.h"
#include "ui/UGridPreviewController.h"
#include "ui/UOutputDlg.h"
#include "ui/USessionSaveDlg.h"
#include "ui/USummaryDlg.h"
#include "ui/UWizardRegistration.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <atomic>

// The last two pages of a wizard opened on a session file: the summary page
// with the options of the whole run, and the run page with its buttons, a
// stop while the source keeps the run waiting, and closing during a run.

namespace {
std::function<QString(int)> DocsWithBadNumbers(QList<int> bad)
{
    return [bad](int n) {
        return bad.contains(n) ? QStringLiteral(R"({"n": "x%1", "note": "note %1"})").arg(n)
                               : QStringLiteral(R"({"n": %1, "note": "note %1"})").arg(n);
    };
}

template <class T> T *Child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void TypeNumber(QSpinBox *spin, int value)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

QStringList MemoLines(QWidget *page) { return Child<QPlainTextEdit>(page, "memOutput")->toPlainText().split('\n'); }

// Back, Close, Save Session, View, Stop: enabled or not.
QList<bool> RunButtons(QWidget *page)
{
    QList<bool> states;
    for (const char *name : {"btnBack", "btnClose", "btnSaveSession", "btnView", "btnStop"})
        states << Child<QPushButton>(page, name)->isEnabled();
    return states;
}
} // namespace

class SummaryRunPageTest : public SessionUiTest
{
protected:
    void SetUp() override
    {
        SessionUiTest::SetUp();
        if (IsSkipped())
            return;
        RegisterWizardClasses();
        // The wizard's pages are modal; the test answers them itself.
        FOnModal = [this](QWidget *modal) {
            if (FOnPage)
                FOnPage(modal);
        };
    }
    void TearDown() override
    {
        TIterativeConverter::SetProcessEventsHook({});
        FWizard.reset();
        SessionUiTest::TearDown();
    }

    // A wizard opened on the session file, showing its summary page.
    TConvertWizard &OpenWizard(const QString &name, const QString &text)
    {
        FSession = LoadSession(name, text);
        FWizard = TConvertWizard::Create(FSession->ConvertTypeOptions());
        FWizard->LoadSession(FDir.Path(name));
        return *FWizard;
    }

    std::function<void(QWidget *)> FOnPage;
    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TConvertWizard> FWizard;
};

// "Part" with 100 rows after 10 skipped saves "Part", 100 and 10; "All"
// saves 0 rows whatever the rows edit shows. The summary says what is
// converted; the log file and the errors to allow come from the session.
TEST_F(SummaryRunPageTest, TheSummaryPageSavesTheRowsChoiceAndTheRunOptions)
{
    StartServer(3);
    CreateTable("sum_rows");
    TConvertWizard &wizard = OpenWizard("rows.uld", SessionText("sum_rows").replace("ErrorsToAllow=0", "ErrorsToAllow=5"));
    TWizardDlg *summary = wizard.SummaryPage();
    ASSERT_EQ(wizard.CurrentPage(), summary);
    EXPECT_EQ(Child<QPlainTextEdit>(summary, "memSummary")->toPlainText(),
              wizard.Session().GetDescription().replace("\r\n", "\n"));
    EXPECT_EQ(Child<QSpinBox>(summary, "edtErrorsToAllow")->value(), 5);
    EXPECT_EQ(Child<QLineEdit>(summary, "edtLogFile")->text(), FDir.Path("sum_rows.log"));

    auto *mode = Child<QComboBox>(summary, "cbbConvertRows");
    auto *rows = Child<QSpinBox>(summary, "edtConvertRows");
    auto *skip = Child<QSpinBox>(summary, "edtSkipRows");
    EXPECT_EQ(mode->currentText(), "All");
    EXPECT_TRUE(rows->isHidden());
    EXPECT_TRUE(skip->isHidden());
    EXPECT_TRUE(Child<QLabel>(summary, "lblSkipRows")->isHidden());

    mode->setFocus();
    QTest::keyClicks(mode, "P");
    EXPECT_EQ(mode->currentText(), "Part");
    EXPECT_FALSE(rows->isHidden());
    EXPECT_FALSE(skip->isHidden());
    TypeNumber(rows, 100);
    TypeNumber(skip, 10);
    wizard.ViewConfiguration().SaveAll();
    const TConvertRowsSelectOptions &options = wizard.Session().RowsSelectOptions();
    EXPECT_EQ(options.LoadRowsType, "Part");
    EXPECT_EQ(options.LoadRows, 100);
    EXPECT_EQ(options.SkipRows, 10);

    QTest::keyClick(mode, Qt::Key_Up);
    EXPECT_EQ(mode->currentText(), "All");
    EXPECT_TRUE(rows->isHidden());
    wizard.ViewConfiguration().SaveAll();
    EXPECT_EQ(options.LoadRowsType, "All");
    EXPECT_EQ(options.LoadRows, 0);
    EXPECT_EQ(rows->value(), 100);
}

// The log file is chosen, never typed; a new session proposes the log of the
// day in the application data folder; a file that cannot be created is
// refused and leaves the edit empty.
TEST_F(SummaryRunPageTest, TheLogFileDefaultsToTheLogOfTheDayAndMustBeCreatable)
{
    StartServer(3);
    CreateTable("sum_log");
    FSession = LoadSession("log.uld", SessionText("sum_log"));
    FWizard = TConvertWizard::Create(FSession->ConvertTypeOptions());
    auto *edit = Child<QLineEdit>(FWizard->SummaryPage(), "edtLogFile");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), AppPaths::AppDataFolder() + QDate::currentDate().toString("yyyyMMdd") + ".log");

    auto &misc = static_cast<TConvertMiscController &>(FWizard->ViewConfiguration().MiscController());
    EXPECT_TRUE(misc.SetLogFile(FDir.Path("chosen.log")));
    FWizard->ViewConfiguration().SaveAll();
    EXPECT_EQ(FWizard->Session().MiscOptions().LogFile, FDir.Path("chosen.log"));

    const QString bad = FDir.Path("no such folder/x.log");
    EXPECT_FALSE(misc.SetLogFile(bad));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith("Quillmere: Can not create log file \"" + bad + "\": ")) << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].endsWith(", please select another file."));
    EXPECT_TRUE(edit->text().isEmpty());
}

// A column narrower than 201 pixels grows to the font size times the text's
// length; a column of 201 pixels or more is set to 200.
TEST(GridPreview, TheWidthRuleGrowsNarrowColumnsAndCapsWideOnes)
{
    QTableWidget grid(2, 2);
    QFont font = grid.font();
    font.setPointSize(8);
    grid.setFont(font);
    struct Step
    {
        int TextLength;
        int Width;
    } steps[] = {{300, 2400}, {5, 200}, {5, 200}, {30, 240}, {2, 200}};
    grid.setColumnWidth(1, 64);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.TextLength);
        TGridPreviewController::FitColumn(&grid, 1, QString(step.TextLength, 'x'));
        EXPECT_EQ(grid.columnWidth(1), step.Width);
    }
}

// Next on the summary page runs the session: the run page shows only Stop
// while the run goes; Stop while the source holds back its next batch ends
// the run, "Stopped" is the last output line, Close is enabled at once, and
// every row read is in the target or in the bad-row file.
TEST_F(SummaryRunPageTest, StopOnTheRunPageEndsARunThatWaitsOnASlowSource)
{
    StartServer(1000, DocsWithBadNumbers({7, 90}));
    CreateTable("page_stop");
    TConvertWizard &wizard = OpenWizard("stop.uld", SessionText("page_stop"));
    E2E::MongoAdminCommand(FServer->Port, "'configureFailPoint', 'failCommand', mode='alwaysOn', "
                                          "data={'failCommands': ['getMore'], 'blockConnection': True, "
                                          "'blockTimeMS': 120000}");
    std::atomic<int> rows{0};
    TIterativeConverter::SetProcessEventsHook([&rows] { ++rows; });
    TConvertDlg *runPage = wizard.RunPage();
    QList<bool> whileRunning;
    bool closeEnabledAtStop = false;
    FOnPage = [&](QWidget *modal) {
        if (modal != runPage || rows < 111 || !whileRunning.isEmpty())
            return;
        whileRunning = RunButtons(runPage);
        Click(Child<QPushButton>(runPage, "btnStop"));
        closeEnabledAtStop = Child<QPushButton>(runPage, "btnClose")->isEnabled();
    };
    EXPECT_EQ(RunButtons(runPage), QList<bool>({true, true, true, false, false}));
    Click(wizard.SummaryPage()->NextButton());
    TIterativeConverter::SetProcessEventsHook({});

    EXPECT_EQ(whileRunning, QList<bool>({false, false, false, false, true}));
    EXPECT_TRUE(closeEnabledAtStop);
    EXPECT_EQ(MemoLines(runPage).last(), "Stopped");
    EXPECT_EQ(RunButtons(runPage), QList<bool>({true, true, true, true, false}));
    const QString log = E2E::LogLines(FDir.Path("page_stop.log")).join('\n');
    const int written = E2E::PgValue("select count(*) from page_stop").toInt();
    EXPECT_EQ(written, 109) << log.toStdString();
    EXPECT_EQ(written + E2E::BadFileRows(log).size(), 111);
    EXPECT_TRUE(log.contains("Total Convert Records: 109")) << log.toStdString();
}

// Closing the wizard while a run goes asks first, stops the run, and closes
// once it has ended: the committed rows stay, the bad-row file is complete
// and the log says the run was stopped.
TEST_F(SummaryRunPageTest, ClosingDuringARunAsksStopsAndClosesWhenTheRunHasEnded)
{
    StartServer(1000, DocsWithBadNumbers({7, 90}));
    CreateTable("page_close");
    TConvertWizard &wizard = OpenWizard("close.uld", SessionText("page_close"));
    E2E::MongoAdminCommand(FServer->Port, "'configureFailPoint', 'failCommand', mode='alwaysOn', "
                                          "data={'failCommands': ['getMore'], 'blockConnection': True, "
                                          "'blockTimeMS': 120000}");
    std::atomic<int> rows{0};
    TIterativeConverter::SetProcessEventsHook([&rows] { ++rows; });
    TConvertDlg *runPage = wizard.RunPage();
    bool closed = false;
    FOnPage = [&](QWidget *modal) {
        // Whether the page's values differ from the file or not, a save
        // dialog cancelled still closes.
        if (auto *save = qobject_cast<TSessionSaveDlg *>(modal))
            save->reject();
        if (modal != runPage || rows < 111 || closed)
            return;
        closed = true;
        runPage->close();
    };
    Click(wizard.SummaryPage()->NextButton());
    TIterativeConverter::SetProcessEventsHook({});
    ASSERT_TRUE(WaitFor([&] { return wizard.IsFinished(); }));

    EXPECT_TRUE(FMessages.contains("Confirm: A conversion is running. Stop it and close?")) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(runPage->isVisible());
    const QString log = E2E::LogLines(FDir.Path("page_close.log")).join('\n');
    EXPECT_TRUE(log.contains("\nStopped\n")) << log.toStdString();
    EXPECT_EQ(E2E::PgValue("select count(*) from page_close"), "109");
    EXPECT_EQ(E2E::BadFileRows(log).size(), 2);
}
