/*
 * Tests the SQL window (TSqlForm) against a PostgreSQL server that is set up from environment
 * variables, and one Oracle session that runs through a fake OCI library. The SqlWindow fixture
 * rebuilds a scratch schema and binds a shown, active form to the DB object factory. Run() then
 * drives each statement through the F8 key and waits until the run ends. The tests read the
 * results back from the grid's model, the information lines, the status text, the clipboard and
 * the modal dialogs the window opens. The DEFINE parser cases need no database.
 */
#include "UiTestSupport.h"

#include "TestSupport.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/UUniQuery.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDefinedValuesParser.h"
#include "ui/UMainForm.h"
#include "ui/UMDIPager.h"
#include "ui/UPanDBGrid.h"
#include "ui/USqlForm.h"
#include "ui/USqlMruList.h"
#include "ui/USqlResultModel.h"
#include "ui/UTextViewerForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <Qsci/qsciscintilla.h>

using namespace TestSupport;

// The target's SQL window against the throwaway PostgreSQL cluster: what a
// run shows in the grid, the information panel and the status bar.
namespace {

// Reads host, port, database, user and password from the QM_PG_* variables. The fixture and the
// stop test's watcher connection both use it, so they reach the same server. An unset or
// non-numeric port reads as 0.
void ConfigurePostgres(TUniConnection &connection)
{
    connection.SetProviderName(QStringLiteral("PostgreSQL"));
    connection.SetServer(qEnvironmentVariable("QM_PG_HOST"));
    connection.SetPort(qEnvironmentVariableIntValue("QM_PG_PORT"));
    connection.SetDatabase(qEnvironmentVariable("QM_PG_DATABASE"));
    connection.SetUsername(qEnvironmentVariable("QM_PG_USER"));
    connection.SetPassword(qEnvironmentVariable("QM_PG_PASSWORD"));
}

// Each test starts from the same data. Dropping the schema with cascade first keeps setup
// repeatable after a run that left its tables behind.
class SqlWindow : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        REQUIRE_PEER(HasPostgres(), "PostgreSQL");
        TDBObjectFactory *factory = DBObjectFactory();
        ASSERT_NE(factory, nullptr);
        factory->SetDBType(QStringLiteral("PostgreSQL"));
        ConfigurePostgres(factory->GetConnection());
        factory->GetConnection().Connect();
        TUniConnection &c = factory->GetConnection();
        c.ExecSQL(QStringLiteral("drop schema if exists qm_sqlwin cascade"));
        c.ExecSQL(QStringLiteral("create schema qm_sqlwin"));
        c.ExecSQL(QStringLiteral("create table qm_sqlwin.t (id int primary key, name text, data bytea)"));
        // Row 1 holds hex bytea input, which the binary test expects to see as DEADBEEF. Row 2 has
        // a null data value.
        c.ExecSQL(QStringLiteral("insert into qm_sqlwin.t values (1, 'Ann', '\\xdeadbeef'), (2, 'Bob', null), "
                                 "(3, 'Cy', '\\x00ff')"));
        // 5000 rows are more than one fetch block, so the scroll test can watch later blocks
        // arrive.
        c.ExecSQL(QStringLiteral("create table qm_sqlwin.big as select g as id from generate_series(1, 5000) g"));
        // A table in public, so that "DEFINE owner = public" in the define test resolves to a real
        // table with 7369 as its first empno.
        c.ExecSQL(QStringLiteral("drop table if exists public.qm_sqlwin_emp"));
        c.ExecSQL(QStringLiteral("create table public.qm_sqlwin_emp (empno int)"));
        c.ExecSQL(QStringLiteral("insert into public.qm_sqlwin_emp values (7369), (7499)"));
        // The form is bound only after the connection is open and the data exists.
        FForm = std::make_unique<TSqlForm>();
        FForm->Bind(*factory);
        FForm->resize(800, 600);
        FForm->show();
        // Run's F8 and F5 are shortcuts of the active window.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    void TearDown() override
    {
        FForm.reset();
        UiTest::TearDown();
    }

    // Types the text into the editor and runs it with F8, as a user would.
    void Run(const QString &text)
    {
        QsciScintilla *editor = FForm->Editor();
        editor->setText(text);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_F8);
        // Right after F8 the run is either still going or already finished with information lines.
        // Neither means the key press never reached the run shortcut.
        ASSERT_TRUE(FForm->IsRunning() || !FForm->InfoLines().isEmpty());
        // The SQL text is attached to the failure so a hung statement can be identified.
        ASSERT_TRUE(WaitFor([this] { return !FForm->IsRunning(); })) << text.toStdString();
    }

    // The information lines come as pairs of text and a red flag. Empty red lines are skipped so
    // the counts only include real messages.
    QStringList RedLines() const
    {
        QStringList red;
        for (const auto &[text, isRed] : FForm->InfoLines())
            if (isRed && !text.isEmpty())
                red << text;
        return red;
    }

    std::unique_ptr<TSqlForm> FForm;
};

// Matches the timing line, for example "0.042 seconds. ". It needs exactly three decimals and the
// trailing space.
const QRegularExpression kSeconds(QStringLiteral("^\\d+\\.\\d{3} seconds\\. $"));

TEST_F(SqlWindow, AnUpdateRunsAsAScriptAndReportsItsAffectedTotal)
{
    Run(QStringLiteral("update qm_sqlwin.t set name = upper(name)"));
    EXPECT_FALSE(FForm->GridShown());
    const auto lines = FForm->InfoLines();
    ASSERT_EQ(lines.size(), 2) << FForm->InfoText().toStdString();
    EXPECT_EQ(lines[0].first, QStringLiteral("3 Affected"));
    EXPECT_TRUE(kSeconds.match(lines[1].first).hasMatch()) << lines[1].first.toStdString();

    // Totals add up over the statements of a script.
    Run(QStringLiteral("update qm_sqlwin.t set name = name where id < 3;\ndelete from qm_sqlwin.big where id <= 10;"));
    // Two rows with id < 3 are updated and ids 1 to 10 are deleted from big, so the total is 2 +
    // 10 = 12.
    EXPECT_EQ(FForm->InfoLines().value(0).first, QStringLiteral("12 Affected"));
}

TEST_F(SqlWindow, ASelectFillsTheGridAndTheStatusText)
{
    Run(QStringLiteral("select id, name from qm_sqlwin.t order by id;"));
    ASSERT_TRUE(FForm->GridShown()) << FForm->InfoText().toStdString();
    TSqlResultModel *model = FForm->ResultModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("name"));
    EXPECT_EQ(model->Text(2, 1), QStringLiteral("Cy"));
    // The vertical header numbers records from 1, so row index 2 shows 3.
    EXPECT_EQ(model->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 3);  // the record number
    // For example "3 record(s)  0.015 second(s)", with two spaces between the parts.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3 record\\(s\\)  \\d+\\.\\d{3} second\\(s\\)$"))
                    .match(FForm->StatusText())
                    .hasMatch())
        << FForm->StatusText().toStdString();
}

TEST_F(SqlWindow, DefineGivesTheValueOfAnAmpersandName)
{
    // The dot after the name ends it, so &&owner.qm_sqlwin_emp becomes public.qm_sqlwin_emp.
    Run(QStringLiteral("DEFINE owner = public\nselect empno from &&owner.qm_sqlwin_emp order by empno"));
    ASSERT_TRUE(FForm->GridShown()) << FForm->InfoText().toStdString();
    ASSERT_EQ(FForm->ResultModel()->rowCount(), 2);
    EXPECT_EQ(FForm->ResultModel()->Text(0, 0), QStringLiteral("7369"));
}

TEST_F(SqlWindow, AnUndefinedNameIsAskedFor)
{
    QStringList prompts;
    // Input requests are recorded as "caption|text" and answered with "name". Other dialog kinds
    // get the answer's default values.
    TDialogService::SetAnswerer([&](const TDialogRequest &request) {
        TDialogAnswer answer;
        if (request.Kind == TDialogKind::Input) {
            prompts << request.Caption + u'|' + request.Text;
            answer.Accepted = true;
            answer.Value = QStringLiteral("name");
        }
        return answer;
    });
    // Asked once per name; a name inside a literal is text.
    Run(QStringLiteral("select &col, &&col, 'AT&T' from qm_sqlwin.t where id = 1"));
    // &col and &&col both become "name", so columns 0 and 1 read the name column, while the
    // literal 'AT&T' comes back unchanged in column 2.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Set Value|Enter value for \"col\"")});
    ASSERT_TRUE(FForm->GridShown()) << FForm->InfoText().toStdString();
    EXPECT_EQ(FForm->ResultModel()->Text(0, 0), QStringLiteral("Ann"));
    EXPECT_EQ(FForm->ResultModel()->Text(0, 2), QStringLiteral("AT&T"));
}

TEST_F(SqlWindow, AFailingStatementShowsItsMessageInRedAndTheWindowStaysUsable)
{
    Run(QStringLiteral("select * from qm_sqlwin.missing"));
    EXPECT_FALSE(FForm->GridShown());
    ASSERT_EQ(RedLines().size(), 1) << FForm->InfoText().toStdString();
    EXPECT_TRUE(RedLines()[0].contains(QStringLiteral("qm_sqlwin.missing"))) << RedLines()[0].toStdString();

    // A script stops at its failing statement; what ran before counts.
    Run(QStringLiteral("update qm_sqlwin.t set name = name;\nupdate qm_sqlwin.missing set a = 1;\n"
                       "delete from qm_sqlwin.t;"));
    ASSERT_EQ(RedLines().size(), 1) << FForm->InfoText().toStdString();
    EXPECT_TRUE(RedLines()[0].contains(QStringLiteral("missing")));
    // The first update counted its 3 rows. The delete after the failing statement never ran, which
    // is why count(*) later still gives 3.
    EXPECT_TRUE(FForm->InfoText().contains(QStringLiteral("3 Affected"))) << FForm->InfoText().toStdString();

    Run(QStringLiteral("select count(*) from qm_sqlwin.t"));
    ASSERT_TRUE(FForm->GridShown());
    EXPECT_EQ(FForm->ResultModel()->Text(0, 0), QStringLiteral("3"));
}

TEST_F(SqlWindow, CopyGivesTheSelectionInEachMode)
{
    Run(QStringLiteral("select id, name from qm_sqlwin.t order by id"));
    ASSERT_TRUE(FForm->GridShown());
    TPanDBGrid *grid = FForm->Grid();
    QHeaderView *titles = grid->horizontalHeader();
    QHeaderView *numbers = grid->verticalHeader();
    struct Case
    {
        const char *Mode;
        std::function<void()> Select;
        QString Expected;
    };
    const Case cases[] = {
        {"column", [&] { QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                                           QPoint(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2)); },
         QStringLiteral("name\r\nAnn\r\nBob\r\nCy\r\n")},
        {"row", [&] { QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                                        QPoint(numbers->width() / 2, numbers->sectionViewportPosition(1) + numbers->sectionSize(1) / 2)); },
         QStringLiteral("2\tBob")},
        {"cell", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                         grid->visualRect(FForm->ResultModel()->index(2, 1)).center()); },
         QStringLiteral("Cy")},
        {"all", [&] { grid->findChild<QAbstractButton *>()->click(); },
         QStringLiteral("id\tname\r\n1\tAnn\r\n2\tBob\r\n3\tCy\r\n")},
    };
    for (const Case &c : cases) {
        // A copy that does nothing would leave "before", so a silent failure shows up as a
        // mismatch.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        c.Select();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.Expected) << c.Mode;
    }
    // Column mode on the three rows: the title and three values.
    cases[0].Select();
    grid->CopySelection();
    // Splitting on CRLF and skipping empties leaves 4 lines: the title plus three values.
    EXPECT_EQ(QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 4);
}

TEST_F(SqlWindow, ABinaryValueOpensAsHexadecimalDigits)
{
    Run(QStringLiteral("select id, data from qm_sqlwin.t order by id"));
    ASSERT_TRUE(FForm->GridShown());
    QString shown;
    // The viewer is modal, so its text is captured and the viewer rejected here, letting the click
    // return.
    FOnModal = [&](QWidget *modal) {
        if (auto *viewer = qobject_cast<TTextViewerForm *>(modal)) {
            shown = viewer->Text();
            viewer->reject();
        }
    };
    TPanDBGrid *grid = FForm->Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(FForm->ResultModel()->index(0, 1)).center());
    EXPECT_EQ(shown, QStringLiteral("DEADBEEF"));
    EXPECT_TRUE(FModalTitles.contains(QStringLiteral("Text")));
}

TEST_F(SqlWindow, RowsAreFetchedAsTheGridScrolls)
{
    Run(QStringLiteral("select id from qm_sqlwin.big order by id"));
    ASSERT_TRUE(FForm->GridShown()) << FForm->InfoText().toStdString();
    TSqlResultModel *model = FForm->ResultModel();
    // The count is the database's; the grid holds only the first block.
    EXPECT_TRUE(FForm->StatusText().startsWith(QStringLiteral("5000 record(s)  "))) << FForm->StatusText().toStdString();
    // The status count comes from the database (5000), while the model holds only the first
    // kFetchBlock rows.
    EXPECT_EQ(model->rowCount(), TSqlResultModel::kFetchBlock);
    EXPECT_FALSE(model->AtEnd());

    TPanDBGrid *grid = FForm->Grid();
    grid->setFocus();
    // Ctrl+End moves to the last loaded row, which makes the model fetch further blocks.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return model->rowCount() > TSqlResultModel::kFetchBlock; }));
    EXPECT_LT(model->rowCount(), 5000);
    // The ids start at 1 and are sorted, so row index kFetchBlock holds kFetchBlock + 1.
    EXPECT_EQ(model->Text(TSqlResultModel::kFetchBlock, 0), QString::number(TSqlResultModel::kFetchBlock + 1));

    // Copying a column takes every record, also those not scrolled to.
    emit grid->horizontalHeader()->sectionPressed(0);
    // The clipboard is cleared so WaitFor can tell when the copy has produced text.
    QApplication::clipboard()->clear();
    grid->CopySelection();
    ASSERT_TRUE(WaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }));
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 5001 lines are the title plus all 5000 ids, including rows never scrolled into the model.
    EXPECT_EQ(lines.size(), 5001);
    EXPECT_EQ(lines.last(), QStringLiteral("5000"));
}

TEST_F(SqlWindow, StopCancelsARunningStatement)
{
    QsciScintilla *editor = FForm->Editor();
    editor->setText(QStringLiteral("select pg_sleep(60)"));
    // RunSql is called directly. The 60-second sleep keeps the statement running long enough to
    // stop it.
    FForm->RunSql();
    ASSERT_TRUE(FForm->IsRunning());
    auto *stop = FForm->findChild<QAction *>(QStringLiteral("actPause"));
    auto *run = FForm->findChild<QAction *>(QStringLiteral("actRunSql"));
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(FForm->StatusText(), QStringLiteral("Executing..."));
    // Stop once the server runs the statement; the window answers meanwhile.
    TUniConnection watcher;
    ConfigurePostgres(watcher);
    watcher.Connect();
    // Waits until another backend is active on the pg_sleep query, so the stop hits a running
    // statement rather than one not yet sent. pg_backend_pid() excludes the watcher's own query.
    ASSERT_TRUE(WaitFor([&] {
        TUniQuery running(&watcher);
        running.SetSQL(QStringLiteral("select count(*) from pg_stat_activity where state = 'active' "
                                      "and query like '%pg_sleep(60)%' and pid <> pg_backend_pid()"));
        running.Open();
        return running.Field(0).AsInteger() > 0;
    }));
    EXPECT_TRUE(FForm->IsRunning());
    stop->trigger();
    ASSERT_TRUE(WaitFor([this] { return !FForm->IsRunning(); }));
    ASSERT_EQ(RedLines().size(), 1) << FForm->InfoText().toStdString();
    // This is PostgreSQL's message for a cancelled query.
    EXPECT_TRUE(RedLines()[0].contains(QStringLiteral("canceling statement due to user request")))
        << RedLines()[0].toStdString();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(run->isEnabled());
    // The session goes on.
    Run(QStringLiteral("select 1"));
    EXPECT_TRUE(FForm->GridShown());
}

TEST_F(SqlWindow, SqlFilesAreSavedOpenedAndRemembered)
{
    TempDir dir;
    auto *save = FForm->findChild<QAction *>(QStringLiteral("actSaveSql"));
    FForm->SetSqlText(QString());
    // Save is disabled while the editor is empty.
    EXPECT_FALSE(save->isEnabled());
    FForm->SetSqlText(QStringLiteral("select 'Zoë' from qm_sqlwin.t"));
    // The queued path has no extension, and the file saved is query.sql.
    FFiles << dir.Path(QStringLiteral("query"));
    save->trigger();
    const QString file = dir.Path(QStringLiteral("query.sql"));
    EXPECT_EQ(FRequests.last().Kind, TDialogKind::Information);
    EXPECT_EQ(FMessages.last(), QStringLiteral("Quillmere: Sql File \"") + file + QStringLiteral("\" Saved"));
    // The file holds the text as UTF-8 bytes.
    EXPECT_EQ(ReadFile(file), QByteArray("select 'Zo\xc3\xab' from qm_sqlwin.t"));

    FForm->SetSqlText(QString());
    FFiles << file;
    FForm->findChild<QAction *>(QStringLiteral("actOpenSqlFile"))->trigger();
    EXPECT_EQ(FForm->SqlText(), QStringLiteral("select 'Zoë' from qm_sqlwin.t"));
    // Opening the file puts it in the recent SQL files list.
    EXPECT_EQ(TSqlMruList().Files(), QStringList{file});
}

TEST_F(SqlWindow, TheMainWindowOpensSqlWindowsOnTheTarget)
{
    TMainForm main;
    main.SetLoggedOnState();
    // Opens an empty SQL window, whose tab is titled with the target type and "Query".
    main.findChild<QAction *>(QStringLiteral("actQueryTarget"))->trigger();
    ASSERT_EQ(main.Pager().FormCount(), 1);
    EXPECT_EQ(main.ChildStrip()->tabText(0), QStringLiteral("Target PostgreSQL: Query"));
    ASSERT_EQ(main.findChildren<TSqlForm *>().size(), 1);

    TempDir dir;
    WriteFile(dir.Path(QStringLiteral("list.sql")), "select id from qm_sqlwin.t");
    FFiles << dir.Path(QStringLiteral("list.sql"));
    main.findChild<QAction *>(QStringLiteral("actOpenTargetSql"))->trigger();
    ASSERT_EQ(main.Pager().FormCount(), 2);
    // A window opened from a file takes the file's name as its tab title.
    EXPECT_EQ(main.ChildStrip()->tabText(1), QStringLiteral("Target PostgreSQL: list.sql"));
    const QList<TSqlForm *> forms = main.findChildren<TSqlForm *>();
    ASSERT_EQ(forms.size(), 2);
    // findChildren order need not follow opening order, so the window with text is picked.
    TSqlForm *opened = forms[0]->SqlText().isEmpty() ? forms[1] : forms[0];
    EXPECT_EQ(opened->SqlText(), QStringLiteral("select id from qm_sqlwin.t"));
    EXPECT_FALSE(opened->IsRunning());
    main.Pager().CloseAllForms();
    // Closed forms are deleted through posted deferred-delete events. Flushing them makes the
    // count reach 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.findChildren<TSqlForm *>().size(), 0);
}

// DEFINE values and "&&name" references without a database.
TEST(DefinedValuesParser, ExpandsDefinedNames)
{
    // The cases cover the following. Names ignore case, one DEFINE line can set several names,
    // spaces around "=" are ignored, and double quotes around a value are removed. A name without
    // a value keeps its text.
    struct Case
    {
        const char *Script;
        const char *Expanded;
    };
    const Case cases[] = {
        {"DEFINE owner = SCOTT\nselect * from &&owner.emp", "select * from SCOTT.emp"},
        {"define owner=SCOTT dept=D10\nselect &&OWNER.x, &&dept", "select SCOTT.x, D10"},
        {"DEFINE  a  =  1\nselect &&a", "select 1"},
        {"DEFINE t = \"two words\"\nselect '&&t'", "select 'two words'"},
        // A longer name is a name of its own; one without a value stays.
        {"DEFINE own = X\nselect &&owner, &&own", "select &&owner, X"},
        {"select &&owner from t", "select &&owner from t"},
        // Only a line that starts with DEFINE is one.
        {"select undefined_col from t", "select undefined_col from t"},
    };
    for (const Case &c : cases) {
        TDefinedValuesParser parser;
        EXPECT_EQ(parser.ExpandDefines(QString::fromUtf8(c.Script)), QString::fromUtf8(c.Expanded)) << c.Script;
    }
    // &a and &&b are found. Names inside single or double quotes and after "--" are skipped, x&&y
    // yields y, and the repeated a is listed once.
    EXPECT_EQ(TDefinedValuesParser::MacroNames(QStringLiteral("select &a, &&b, '&c', \"&d\", x&&y -- &e\n&a")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("y")}));
}

} // namespace

namespace {

// Stop on an Oracle session (the fake OCI library): OCIBreak from the
// window's thread ends the statement with ORA-01013.
TEST_F(UiTest, StopBreaksARunningOracleStatement)
{
    const QString library = FakeOciLibrary();
    // An empty path means the fake library was not built. The message names the build target.
    ASSERT_FALSE(library.isEmpty()) << "the fake OCI library is not built (ninja fakeoci)";
    TempDir dir;
    const QString log = dir.Path(QStringLiteral("oci.log"));
    WriteFile(dir.Path(QStringLiteral("oci.script")), "when SLOW_REPORT\nwait-for-break\n");
    // The connection loads the fake library. The fake writes its calls to the log and follows the
    // script file.
    qputenv("QUILLMERE_OCI_LIBRARY", library.toLocal8Bit());
    qputenv("FAKEOCI_LOG", log.toLocal8Bit());
    qputenv("FAKEOCI_SCRIPT", dir.Path(QStringLiteral("oci.script")).toLocal8Bit());
    {
        TDBObjectFactory *factory = DBObjectFactory();
        factory->SetDBType(QStringLiteral("Oracle"));
        TUniConnection &c = factory->GetConnection();
        c.SetProviderName(QStringLiteral("Oracle"));
        c.SetServer(QStringLiteral("dbhost:1521:orcl"));
        c.SetUsername(QStringLiteral("scott"));
        c.SetPassword(QStringLiteral("tiger"));
        TSqlForm form;
        form.Bind(*factory);
        form.SetSqlText(QStringLiteral("select * from slow_report"));
        form.RunSql();
        // Waits until the fake has logged the execute call, so the break arrives while the
        // statement runs.
        ASSERT_TRUE(WaitFor([&] { return ReadFile(log).contains("OCIStmtExecute"); }));
        EXPECT_TRUE(form.IsRunning());
        form.findChild<QAction *>(QStringLiteral("actPause"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return !form.IsRunning(); }));
        // ORA-01013 is Oracle's error for a user-requested cancel.
        EXPECT_TRUE(form.InfoText().contains(QStringLiteral("ORA-01013"))) << form.InfoText().toStdString();
        EXPECT_TRUE(ReadFile(log).contains("OCIBreak"));
    }
    // Checked after the block so the form and its session are gone first. The fake's log must
    // record no VIOLATION line.
    EXPECT_FALSE(ReadFile(log).contains("VIOLATION")) << ReadFile(log).toStdString();
    // The variables are removed so later tests do not load the fake library.
    for (const char *name : {"QUILLMERE_OCI_LIBRARY", "FAKEOCI_LOG", "FAKEOCI_SCRIPT"})
        qunsetenv(name);
}

} // namespace
