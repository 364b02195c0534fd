#include "PageValues.h"
#include "SessionFixture.h"

#include "app/UConvertSessionObjectFactory.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/USettingsStore.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/USourceSetOptions.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertWizard.h"
#include "ui/UMainForm.h"
#include "ui/UMapFieldsDlg.h"
#include "ui/USessionSaveDlg.h"
#include "ui/USessionSaver.h"
#include "ui/UStartTaskDlg.h"
#include "ui/USummaryDlg.h"
#include "ui/UWizardRegistration.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The whole round of each kind of conversion as a user goes it: the session
// built in the wizard with mouse and keyboard, run into PostgreSQL from the
// run page, saved through the save dialog, opened again from the start
// dialog's recent list (Back from its summary page shows every page as it
// was saved), and run unchanged from the command line with the same rows in
// the target and in the bad-row file.

class ConvertRoundFixture;

namespace {

const QString kSchema = QStringLiteral("qm_ui_round");

// Orders 1 to 20 and 2001 to 2006; order 7's number, and the amounts of
// orders 12 and 2004, are refused by the target's columns.
QString Order(int no)
{
    const QString number = no == 7 ? QStringLiteral("\"x7\"") : QString::number(no);
    const QString amount = no == 12 ? QStringLiteral("\"lots\"")
                           : no == 2004 ? QStringLiteral("\"much\"")
                                        : QString::number(no * 1.25);
    return QStringLiteral(R"({"orderNo": %1, "amount": %2, "note": "n%3", "memo": "m%3"})").arg(number, amount).arg(no);
}

QByteArray Seed()
{
    QStringList orders, later, returns;
    for (int no = 1; no <= 20; ++no)
        orders << Order(no);
    for (int no = 2001; no <= 2006; ++no)
        later << Order(no);
    for (int no = 1; no <= 3; ++no)
        returns << QStringLiteral(R"({"orderNo": %1, "reason": "r%1"})").arg(no * 3);
    return (R"({"shop": {"rnd_orders": [)" + orders.join(',') + R"(], "rnd_orders_2025": [)" + later.join(',') +
            R"(], "rnd_returns": [)" + returns.join(',') + "]}}")
        .toUtf8();
}

template <class T> T *Child(QWidget *page, const QString &name)
{
    T *found = page->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Chooses a drop-down entry with the keyboard: Home, then Down until it is
// there.
void Choose(QComboBox *combo, const QString &text)
{
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), text);
}

// Ticks or clears the check box of the grid's row whose column `nameColumn`
// reads `name`, with the space bar on the cell.
void SetChecked(QTableWidget *grid, int nameColumn, const QString &name, bool on)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, nameColumn) && grid->item(row, nameColumn)->text() == name) {
            if ((grid->item(row, 0)->checkState() == Qt::Checked) != on) {
                grid->setFocus();
                grid->setCurrentCell(row, 0);
                QTest::keyClick(grid, Qt::Key_Space);
            }
            EXPECT_EQ(grid->item(row, 0)->checkState() == Qt::Checked, on) << name.toStdString();
            return;
        }
    ADD_FAILURE() << "no row " << name.toStdString();
}

// The row of a grid whose cell (or cell widget's label) reads `name`.
int RowOf(QTableWidget *grid, int column, const QString &name)
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        QString text = grid->item(row, column) ? grid->item(row, column)->text() : QString();
        if (QWidget *cell = grid->cellWidget(row, column))
            if (auto *label = cell->findChild<QLabel *>())
                text = label->text();
        if (text == name)
            return row;
    }
    return -1;
}

// Lists compared line by line, for readable failures.
std::string Lines(const QStringList &lines) { return lines.join('\n').toStdString(); }

// Runs `action` from the event loop, after the caller has returned: what
// opens a modal loop must not run inside the modal-dialog poll.
void Later(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

struct TableCheck
{
    QString Sql;                // the target's rows
    QString Collection;         // what pymongo reads, as the target should hold it
    QStringList Fields;
    QString Filter = QStringLiteral("{}");
};

// One kind of conversion: how its session is built in the wizard (from the
// first page to the summary page) and what the target then holds.
struct RoundKind
{
    const char *Name;
    const char *ConvertType;
    TConvertKind Kind;
    const char *Extension;
    std::function<void(ConvertRoundFixture &, TConvertWizard &)> Build;
    QList<TableCheck> Tables;
    QStringList BadValues;  // one refused value for every bad row, in file order
};

void PrintTo(const RoundKind &kind, std::ostream *os) { *os << kind.Name; }

const QStringList kOrderFields{"orderNo:int", "amount:decimal2", "note:text", "memo:text"};
const QString kOrderRows = QStringLiteral("select orderno, amount, note, remark from qm_ui_round.rnd_orders order by orderno");

} // namespace

// Its own MongoDB test server with the orders, the schema qm_ui_round with
// the orders table, both logged on as the logon dialog leaves them.
class ConvertRoundFixture : public SessionUiTest
{
public:
    void SetUp() override
    {
        SessionUiTest::SetUp();
        if (IsSkipped())
            return;
        RegisterWizardClasses();
        TestSupport::WriteFile(FDir.Path("seed.json"), Seed());
        FServer = std::make_unique<E2E::MongoServer>("6.0", FDir.Path("seed.json"), QStringList(), FDir.Path());
        ASSERT_FALSE(FServer->Port.isEmpty()) << "MongoDB test server did not start";
        E2E::PgValue("drop schema if exists " + kSchema + " cascade");
        E2E::PgValue("create schema " + kSchema);
        E2E::PgValue("create table " + kSchema +
                     ".rnd_orders (orderno integer, amount numeric(12,2), note text, remark text, created_by text)");
        // Logged on as the logon dialog leaves the process.
        const QString logon = FDir.Path("logon.ini");
        TestSupport::WriteFile(logon, (E2E::SourceSection(FServer->Port) + E2E::PgTargetSection()).toUtf8());
        ASSERT_TRUE(MongoObjectFactory()->GetLogon().ConnectFromIni(logon, QStringLiteral("SourceDB")));
        DBObjectFactory()->SetDBType(QStringLiteral("Postgres"));
        ASSERT_TRUE(DBObjectFactory()->GetLogon().ConnectFromIni(logon, QStringLiteral("TargetDB")));
        // The pages are modal; the test answers what opens over them.
        // A dialog the test does not expect is turned down.
        FOnModal = [this](QWidget *modal) {
            if (FOnDialog)
                FOnDialog(modal);
            else if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && !qobject_cast<TWizardDlg *>(modal))
                dialog->reject();
        };
    }

    void TearDown() override
    {
        FWizard.reset();
        SessionUiTest::TearDown();
    }

    TWizardDlg *Current() const { return FWizard->CurrentPage(); }
    void Next() { Click(Current()->NextButton()); }
    void Back() { Click(Current()->BackButton()); }
    // Next that the page refuses with `message`.
    void NextRefused(const QString &message)
    {
        TWizardDlg *page = Current();
        FMessages.clear();
        Next();
        EXPECT_EQ(Lines(FMessages), Lines({"Quillmere: " + message}));
        EXPECT_EQ(Current(), page);
        FMessages.clear();
    }

    // The one-table destination: schema and table chosen, the unmatched
    // "memo" refused, then put into "remark" with the keyboard; Back and
    // Next keep the choice.
    void BuildTableDest()
    {
        TWizardDlg *dest = Current();
        ASSERT_EQ(dest, FWizard->DestPage());
        Choose(Child<QComboBox>(dest, "cbbDestSchema"), kSchema);
        Choose(Child<QComboBox>(dest, "cbbDestTable"), "rnd_orders");
        EXPECT_EQ(Child<QComboBox>(dest, "cbbLoadType")->currentText(), "Append");
        auto *grid = Child<QTableWidget>(dest, "grdFields");
        const int memo = RowOf(grid, 1, "memo");
        ASSERT_GE(memo, 0);
        EXPECT_EQ(CellText(grid, memo, 2), "");
        NextRefused("please config field #" + QString::number(memo + 1));
        Choose(qobject_cast<QComboBox *>(grid->cellWidget(memo, 2)), "remark");
        Back();
        EXPECT_NE(Current(), dest);
        Next();
        ASSERT_EQ(Current(), dest);
        EXPECT_EQ(CellText(grid, memo, 2), "remark");
        EXPECT_EQ(CellText(grid, RowOf(grid, 1, "orderNo"), 2), "orderno");
        Next();
    }

    std::function<void(QWidget *)> FOnDialog;
    std::unique_ptr<TConvertWizard> FWizard;
};

class ConvertRoundTest : public ConvertRoundFixture, public ::testing::WithParamInterface<RoundKind>
{
};

namespace {

void BuildCollectionToTable(ConvertRoundFixture &t, TConvertWizard &)
{
    TWizardDlg *source = t.Current();
    Choose(Child<QComboBox>(source, "cbbSourceCollection"), "rnd_orders");
    EXPECT_EQ(Child<QLabel>(source, "lblRows")->text(), "First 10 Records");
    t.Next();
    t.BuildTableDest();
}

void BuildQueryToTable(ConvertRoundFixture &t, TConvertWizard &)
{
    TWizardDlg *source = t.Current();
    auto *editor = Child<QWidget>(source, "edtQuery");
    editor->setFocus();
    QTest::keyClicks(editor, R"(db.rnd_orders.find({note: {$ne: "n3"}}))");
    t.NextRefused("Please Run Query.");
    Click(Child<QPushButton>(source, "btnShowData"));
    EXPECT_EQ(Child<QLabel>(source, "lblRows")->text(), "First 10 Records");
    t.Next();
    t.BuildTableDest();
}

void BuildCollectionsToTable(ConvertRoundFixture &t, TConvertWizard &)
{
    TWizardDlg *source = t.Current();
    auto *list = Child<QTableWidget>(source, "grdCollectionList");
    Click(Child<QPushButton>(source, "btnSelectNone"));
    t.NextRefused("Please select items.");
    SetChecked(list, 1, "rnd_orders", true);
    SetChecked(list, 1, "rnd_orders_2025", true);
    t.Next();
    t.BuildTableDest();
}

void BuildCollectionsToTables(ConvertRoundFixture &t, TConvertWizard &wizard)
{
    TWizardDlg *source = t.Current();
    auto *list = Child<QTableWidget>(source, "grdCollectionList");
    SetChecked(list, 1, "rnd_orders_2025", false);
    t.Next();
    TWizardDlg *dest = t.Current();
    ASSERT_EQ(dest, wizard.DestPage());
    Choose(Child<QComboBox>(dest, "cbbDestSchema"), kSchema);
    Click(Child<QRadioButton>(dest, "rbAppend"));
    EXPECT_TRUE(Child<QRadioButton>(dest, "rbAppend")->isChecked());
    t.Next();
    TWizardDlg *map = t.Current();
    ASSERT_NE(map, dest);
    auto *items = Child<QTableWidget>(map, "grdTables");
    const int orders = RowOf(items, 1, "rnd_orders");
    const int returns = RowOf(items, 1, "rnd_returns");
    ASSERT_GE(orders, 0);
    ASSERT_GE(returns, 0);
    EXPECT_EQ(CellText(items, orders, 2), "rnd_orders");
    EXPECT_EQ(CellText(items, returns, 2), "To Be Created");
    // The orders' fields: "memo" into "remark" in the field dialog.
    bool mapped = false;
    t.FOnDialog = [&mapped](QWidget *modal) {
        auto *dialog = qobject_cast<TMapFieldsDlg *>(modal);
        if (!dialog || mapped)
            return;
        mapped = true;
        auto *grid = Child<QTableWidget>(dialog, "grdFields");
        const int memo = RowOf(grid, 1, "memo");
        EXPECT_GE(memo, 0);
        if (memo < 0)
            return dialog->reject();
        Choose(qobject_cast<QComboBox *>(grid->cellWidget(memo, 2)), "remark");
        Click(Child<QPushButton>(dialog, "btnOK"));
    };
    Click(items->cellWidget(orders, 3));
    t.FOnDialog = nullptr;
    EXPECT_TRUE(mapped);
    t.Back();
    EXPECT_EQ(t.Current(), dest);
    t.Next();
    ASSERT_EQ(t.Current(), map);
    t.Next();
}

const RoundKind kKinds[] = {
    {"CollectionToTable", "MongoCollectionToTable", TConvertKind::CollectionToTable, "uld", BuildCollectionToTable,
     {{kOrderRows, "rnd_orders", kOrderFields}}, {"x7", "lots"}},
    {"QueryToTable", "MongoQueryToTable", TConvertKind::QueryToTable, "ulq", BuildQueryToTable,
     {{kOrderRows, "rnd_orders", kOrderFields, R"({"note": {"$ne": "n3"}})"}}, {"x7", "lots"}},
    {"SimilarCollectionsToTable", "MongoCollectionSetToTable", TConvertKind::CollectionsToTable, "uls",
     BuildCollectionsToTable,
     {{kOrderRows, "rnd_orders", kOrderFields}, {kOrderRows, "rnd_orders_2025", kOrderFields}},
     {"x7", "lots", "much"}},
    {"CollectionsToTables", "MongoCollectionSetToTableSet", TConvertKind::CollectionsToTables, "ula",
     BuildCollectionsToTables,
     {{kOrderRows, "rnd_orders", kOrderFields},
      {"select * from qm_ui_round.rnd_returns order by 1", "rnd_returns", {"orderNo:int", "reason:text"}}},
     {"x7", "lots"}},
};

// Every row the target holds, table by table.
QStringList TargetRows(const QList<TableCheck> &tables)
{
    QStringList rows;
    QString last;
    for (const TableCheck &table : tables)
        if (table.Sql != last) {
            rows << E2E::PgRows(table.Sql);
            last = table.Sql;
        }
    return rows;
}

// The log lines of the last run a log file holds.
QString LastRun(const QString &logFile)
{
    const QStringList lines = E2E::LogLines(logFile);
    return lines.mid(lines.lastIndexOf("Start Convert")).join('\n');
}

} // namespace

TEST_P(ConvertRoundTest, BuildRunSaveReopenAndRunFromTheCommandLine)
{
    const RoundKind &kind = GetParam();

    // 1. The session built page by page.
    FWizard = TConvertWizard::Create(TConvertTypeOptions::CreateFromConvertType(QLatin1String(kind.ConvertType)));
    FWizard->Start();
    kind.Build(*this, *FWizard);
    if (HasFatalFailure())
        return;
    TSummaryDlg *summary = FWizard->SummaryPage();
    ASSERT_EQ(Current(), summary);
    FFiles << FDir.Path("window.log");
    Click(Child<QToolButton>(summary, "btnLogFile"));
    EXPECT_EQ(Child<QLineEdit>(summary, "edtLogFile")->text(), FDir.Path("window.log"));
    auto *errors = Child<QSpinBox>(summary, "edtErrorsToAllow");
    errors->setFocus();
    errors->selectAll();
    QTest::keyClicks(errors, "10");
    const QString description = Child<QPlainTextEdit>(summary, "memSummary")->toPlainText();
    EXPECT_FALSE(description.isEmpty());

    // 2. Run from the run page.
    TConvertDlg *runPage = FWizard->RunPage();
    Click(summary->NextButton());
    ASSERT_EQ(Current(), runPage);
    const QString windowLog = LastRun(FDir.Path("window.log"));
    EXPECT_TRUE(Child<QPlainTextEdit>(runPage, "memOutput")->toPlainText().split('\n').contains("End Convert"));
    QStringList expected;
    for (const TableCheck &table : kind.Tables)
        expected << E2E::PymongoRows(FServer->Port, table.Collection, table.Fields, table.Filter, "orderNo")
                        .filter(QRegularExpression("^\\d+\\|"));
    const QStringList windowRows = TargetRows(kind.Tables);
    EXPECT_EQ(Lines(windowRows), Lines(expected)) << windowLog.toStdString();
    const QStringList windowBad = E2E::BadFileRows(windowLog);
    ASSERT_EQ(windowBad.size(), kind.BadValues.size()) << windowLog.toStdString();
    for (int i = 0; i < windowBad.size(); ++i)
        EXPECT_TRUE(windowBad[i].contains('"' + kind.BadValues[i] + '"')) << windowBad[i].toStdString();
    E2E::ExpectEveryRowAccountedFor(windowLog, int(expected.size() + windowBad.size()), 0, int(expected.size()));

    // 3. Saved through the save dialog, into the kind's recent list.
    FOnDialog = [this](QWidget *modal) {
        if (auto *dialog = qobject_cast<TSessionSaveDlg *>(modal)) {
            TypeInto(dialog->FileEdit(), FDir.Path("round"));
            Click(Child<QPushButton>(dialog, "btnOK"));
        }
    };
    Click(Child<QPushButton>(runPage, "btnSaveSession"));
    FOnDialog = nullptr;
    const QString sessionFile = FDir.Path("round.") + QLatin1String(kind.Extension);
    ASSERT_TRUE(QFileInfo::exists(sessionFile));
    EXPECT_EQ(TRecentList(RecentSessionsKey(kind.Kind)).Items().value(0), sessionFile);
    QList<QStringList> savedPages;
    for (const auto &page : FWizard->Pages())
        if (page.get() != runPage)
            savedPages << PageValues(page.get());
    FMessages.clear();
    FConfirm = false;
    Click(Child<QPushButton>(runPage, "btnClose"));
    FConfirm = true;
    EXPECT_TRUE(FWizard->IsFinished());
    EXPECT_EQ(Lines(FMessages), "") << "a saved session asks nothing";
    FWizard.reset();

    // 4. Opened again from the start dialog's recent list: its summary page,
    // and Back through every page as it was saved.
    TMainForm mainForm;
    mainForm.SetLoggedOnState();
    enum { Start, MenuOpen, Chosen, Walked } step = Start;
    QString reopenedDescription;
    QString reopenedLog;
    int reopenedErrors = -1;
    QList<QStringList> reopenedPages;
    FOnDialog = [&](QWidget *modal) {
        if (auto *start = qobject_cast<TStartTaskDlg *>(modal)) {
            QToolButton *button = start->SessionButton(kind.Kind);
            if (step == Start) {
                step = MenuOpen;
                // The button's arrow opens the recent list.
                Later([button] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2)); });
            } else if (step == MenuOpen && OpenPopup() == button->menu()) {
                step = Chosen;
                Later([button, sessionFile] { ClickMenuItem(button->menu(), sessionFile); });
            }
        } else if (auto *page = dynamic_cast<TSummaryDlg *>(modal); page && step == Chosen) {
            step = Walked;
            reopenedDescription = Child<QPlainTextEdit>(page, "memSummary")->toPlainText();
            reopenedLog = Child<QLineEdit>(page, "edtLogFile")->text();
            reopenedErrors = Child<QSpinBox>(page, "edtErrorsToAllow")->value();
            QList<TWizardDlg *> pages{page};
            while (pages.first()->BackButton()->isVisible()) {
                Click(pages.first()->BackButton());
                auto *shown = qobject_cast<TWizardDlg *>(QApplication::activeModalWidget());
                if (!shown || shown == pages.first() || pages.size() > 5)
                    break;
                pages.prepend(shown);
            }
            for (TWizardDlg *p : pages)
                reopenedPages << PageValues(p);
            Click(pages.first()->CancelButton());
        }
    };
    Click(mainForm.findChild<QToolButton *>(QStringLiteral("btnTaskList")));
    FOnDialog = nullptr;
    EXPECT_EQ(step, Walked);
    EXPECT_EQ(reopenedDescription, description);
    EXPECT_EQ(reopenedLog, FDir.Path("window.log"));
    EXPECT_EQ(reopenedErrors, 10);
    ASSERT_EQ(reopenedPages.size(), savedPages.size());
    for (int i = 0; i < savedPages.size(); ++i)
        EXPECT_EQ(Lines(reopenedPages[i]), Lines(savedPages[i])) << "page " << i;

    // 5. The same file from the command line: the same rows, the same bad rows.
    for (const QString &table : E2E::PgRows("select table_name from information_schema.tables where table_schema = '" +
                                            kSchema + "'"))
        E2E::PgValue("truncate " + kSchema + '.' + table);
    const QString cliLog = FDir.Path("cli.log");
    const E2E::Result cli = E2E::RunQuillmere(
        {"session=" + sessionFile, "logfile=" + cliLog, "Host=127.0.0.1", "Port=" + FServer->Port, "Database=shop",
         "dbtype=Postgres", "postgres_server=" + TestSupport::PeerSetting("QM_PG_HOST"),
         "postgres_port=" + TestSupport::PeerSetting("QM_PG_PORT"),
         "postgres_database=" + TestSupport::PeerSetting("QM_PG_DATABASE"),
         "postgres_username=" + TestSupport::PeerSetting("QM_PG_USER")},
        {"QUILLMERE_TARGET_PASSWORD=" + TestSupport::PeerSetting("QM_PG_PASSWORD")});
    const QString cliLines = E2E::LogLines(cliLog).join('\n');
    EXPECT_EQ(cli.exitCode, E2E::ExitCodeTheLogCallsFor(cliLines)) << cli.err.toStdString();
    EXPECT_EQ(Lines(TargetRows(kind.Tables)), Lines(windowRows)) << cliLines.toStdString();
    EXPECT_EQ(Lines(E2E::BadFileRows(cliLines)), Lines(windowBad)) << cliLines.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertRoundTest, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.Name); });

// Fields mapped by hand on the destination page of similar collections into
// one table: Back to the collection list and Next without changing the
// choice keeps them, rather than matching the columns afresh behind the
// user's back; choosing other collections matches afresh.
TEST_F(ConvertRoundFixture, HandMappedFieldsSurviveBackAndNextOnTheCollectionList)
{
    FWizard = TConvertWizard::Create(TConvertTypeOptions::CreateFromConvertType("MongoCollectionSetToTable"));
    FWizard->Start();
    TWizardDlg *source = Current();
    auto *list = Child<QTableWidget>(source, "grdCollectionList");
    Click(Child<QPushButton>(source, "btnSelectNone"));
    SetChecked(list, 1, "rnd_orders", true);
    SetChecked(list, 1, "rnd_orders_2025", true);
    Next();
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, FWizard->DestPage());
    Choose(Child<QComboBox>(dest, "cbbDestSchema"), kSchema);
    Choose(Child<QComboBox>(dest, "cbbDestTable"), "rnd_orders");
    auto *grid = Child<QTableWidget>(dest, "grdFields");
    const int note = RowOf(grid, 1, "note");
    const int memo = RowOf(grid, 1, "memo");
    ASSERT_GE(note, 0);
    ASSERT_GE(memo, 0);
    EXPECT_EQ(CellText(grid, note, 2), "note");
    Choose(qobject_cast<QComboBox *>(grid->cellWidget(note, 2)), "remark");
    Choose(qobject_cast<QComboBox *>(grid->cellWidget(memo, 2)), "note");

    Back();
    ASSERT_EQ(Current(), source);
    Next();
    ASSERT_EQ(Current(), dest);
    EXPECT_EQ(CellText(grid, note, 2), "remark");
    EXPECT_EQ(CellText(grid, memo, 2), "note");
    Next();
    ASSERT_EQ(Current(), FWizard->SummaryPage());

    Back();
    Back();
    SetChecked(list, 1, "rnd_orders_2025", false);
    Next();
    EXPECT_EQ(CellText(grid, note, 2), "note") << "a new choice matches afresh";
}

// A many-collection session points at one collection at a time; saved while
// it points at a later one, it is unchanged: closing asks nothing.
TEST_F(ConvertRoundFixture, AManyCollectionSessionIsUnchangedWhicheverCollectionIsCurrent)
{
    const QString file = FDir.Path("two.ula");
    TestSupport::WriteFile(file, "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\n"
                                 "SourceType=MongoCollectionSet\r\nDestType=TableSet\r\nSelectedItems=rnd_orders,rnd_returns\r\n"
                                 "DestSchema=qm_ui_round\r\nLoadType=Append\r\nCollections=rnd_orders,rnd_returns\r\n"
                                 "TableMaps=-1;rnd_orders;rnd_orders|-1;rnd_returns;To Be Created\r\n");
    std::unique_ptr<TConvertSession> session = ConvertSessionObjectFactory()->LoadConvertSession(file);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(IsChanged(*session));
    for (int item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        session->SourceSetOptions().SelectItem(item);
        session->Save(file);
        EXPECT_FALSE(IsChanged(*session));
        EXPECT_FALSE(TSessionManager::Instance().AskSave(*session, nullptr));
    }
    EXPECT_EQ(Lines(FMessages), "");
    // A real change still counts.
    session->MiscOptions().ErrorsToAllow = 4;
    EXPECT_TRUE(IsChanged(*session));
}
