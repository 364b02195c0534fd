/*
 * Tests the create-table dialog. Each fixture test gets a fresh dialog wired to an Oracle table
 * creator and no dictionary, fills its column and index grids directly, and reads the outcome from
 * grid cells, the generated SQL, or the last message box that pressing OK produced. Columns are
 * fed as "name=type" strings, and an empty type falls back to the creator's default. The last two
 * tests open the dialog as a modal window from the target tree and from the create-table command.
 * They drive it through the FOnModal callback, which receives each modal window as it opens and
 * answers it.
 */
#include "UiTestSupport.h"

#include "OracleSyntax.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UCreateTableCommand.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UUniSqlExecutor.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/USqlMessageForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// The create-table dialog: names, validation, type modes and the statements
// it has the target's table creator build and run.
namespace {

// Clicks after the modal poll's handler has returned: the result window OK
// opens must meet the poll again.
void PressLater(QPushButton *button)
{
    // A zero delay queues the click on the event loop, so it runs only after the handler that
    // called this has returned. Passing the button as the context object means Qt drops the queued
    // click if the button is destroyed first.
    QTimer::singleShot(0, button, [button] { Click(button); });
}

// FCreator is declared before FDialog, so the dialog is destroyed before the creator it holds a
// plain pointer to. TearDown also resets the dialog explicitly, before the base teardown runs.
class CreateTableDialog : public UiTest
{
public:
    void SetUp() override
    {
        UiTest::SetUp();
        FCreator = CreateTableCreator(QStringLiteral("Oracle"));
        FDialog = std::make_unique<TCreateTableDlg>();
        FDialog->SetTableCreator(FCreator.get());
        FDialog->SetDictionary(nullptr);
    }
    void TearDown() override
    {
        // The dialog must go before UiTest::TearDown, because it uses the creator and the test
        // support that the base class sets up.
        FDialog.reset();
        UiTest::TearDown();
    }

    QTableWidget *Columns() const { return FDialog->findChild<QTableWidget *>(QStringLiteral("grdColumns")); }
    QTableWidget *Indexes() const { return FDialog->findChild<QTableWidget *>(QStringLiteral("grdIndexes")); }
    // Precondition: the cell must already hold an item, since item() returns null for an empty
    // cell and this dereferences it at once.
    QString Cell(int row, int column) const { return Columns()->item(row, column)->text(); }
    void Check(int row, int column, bool on)
    {
        Columns()->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // OK, answering every message box; the last message shown.
    QString PressOk()
    {
        FMessages.clear();
        Click(FDialog->findChild<QPushButton *>(QStringLiteral("btnOK")));
        // Drops the length of the fixed caption prefix from the last recorded message and keeps
        // the text after it. It returns an empty string when no box was shown, which the view-only
        // test relies on.
        return FMessages.isEmpty() ? QString() : FMessages.last().mid(QStringLiteral("Quillmere: ").size());
    }

    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TCreateTableDlg> FDialog;
};

// Names are compared without regard to case and stored upper-cased. A clash gets a counter, and
// the base is cut so the result keeps the original length: 30 letters become 26 letters plus
// "_001". For NAME, name and Name, the third clashes with both NAME and NAME_001, so it gets a
// second suffix: NAME_001_001.
TEST_F(CreateTableDialog, RepeatedColumnNamesAreMadeUnique)
{
    const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    FDialog->FillFromSourceColumns({thirty + u"=number"_s, thirty + u"=number"_s, u"NAME="_s, u"name="_s, u"Name="_s});
    ASSERT_EQ(Columns()->rowCount(), 5);
    EXPECT_EQ(Cell(0, TCreateTableDlg::colName), thirty);
    EXPECT_EQ(Cell(1, TCreateTableDlg::colName), thirty.left(26) + u"_001"_s);
    EXPECT_EQ(Cell(2, TCreateTableDlg::colName), u"NAME"_s);
    EXPECT_EQ(Cell(3, TCreateTableDlg::colName), u"NAME_001"_s);
    EXPECT_EQ(Cell(4, TCreateTableDlg::colName), u"NAME_001_001"_s);
    // Without a type the creator's default.
    EXPECT_EQ(Cell(2, TCreateTableDlg::colType), FCreator->DefaultType());
    // A counter after the cut-off part goes on from it.
    EXPECT_EQ(FDialog->MakeUniqueColumnName(thirty.left(26) + u"_001"_s, 2), thirty.left(26) + u"_002"_s);
}

TEST_F(CreateTableDialog, ValidationStopsAtTheFirstFault)
{
    // One validation fault per case: Arrange builds a dialog that passes every earlier check and
    // fails exactly one, and Expected is the message OK must show for it.
    struct Case
    {
        const char *Name;
        std::function<void(CreateTableDialog &)> Arrange;
        QString Expected;
    };
    const auto withColumns = [](const QStringList &columns) {
        return [columns](CreateTableDialog &t) {
            t.FDialog->SetTableName(u"ORDERS"_s);
            t.FDialog->FillFromSourceColumns(columns);
        };
    };
    // The list follows the order in which the dialog checks, so each case also shows that the
    // earlier checks let it through.
    const Case cases[] = {
        {"no table name", [](CreateTableDialog &t) { t.FDialog->FillFromSourceColumns({u"A=number"_s}); },
         u"Please input Table Name"_s},
        {"table name with a blank",
         [](CreateTableDialog &t) {
             t.FDialog->FillFromSourceColumns({u"A=number"_s});
             TypeInto(t.FDialog->findChild<QLineEdit *>(u"edtTableName"_s), u"MY ORDERS"_s);
         },
         CreateTableCreator(u"Oracle"_s)->CheckTableName(u"MY ORDERS"_s)},
        {"no columns", withColumns({}), u"No Field, Please add"_s},
        {"empty column name",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s, u"B=number"_s})(t);
             // A single blank counts as an empty name. Rows in messages are 1-based, so grid row 1
             // is reported as "Row: 2".
             t.Columns()->item(1, TCreateTableDlg::colName)->setText(u" "_s);
         },
         u"Please input Field Name, Row: 2"_s},
        {"no data type",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s})(t);
             t.Columns()->item(0, TCreateTableDlg::colType)->setText(QString());
         },
         u"Please select Data Type, Row: 1"_s},
        {"key on a LOB",
         [=](CreateTableDialog &t) {
             withColumns({u"ID=number"_s, u"BODY=clob"_s})(t);
             // NotNull is set before the key because the dialog ties the key to NotNull:
             // unchecking NotNull clears the key, as the next test shows.
             t.Check(1, TCreateTableDlg::colNotNull, true);
             t.Check(1, TCreateTableDlg::colPrimaryKey, true);
         },
         u"can not set primary key to data type clob"_s},
        {"duplicate column",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s, u"B=number"_s, u"C=number"_s})(t);
             // Row 3 is renamed to A, which duplicates row 1. The message gives both rows 1-based,
             // earlier row first.
             t.Columns()->item(2, TCreateTableDlg::colName)->setText(u"A"_s);
         },
         u"Duplicate column name \"A\" at row 1 and row 3"_s},
        {"index without name",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s})(t);
             t.FDialog->InsertIndexRow();
         },
         u"Please input Index Name, Row: 1"_s},
        {"index without columns",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s})(t);
             t.FDialog->InsertIndexRow();
             t.Indexes()->item(0, TCreateTableDlg::idxName)->setText(u"IX_A"_s);
         },
         u"Please input Columns, Row: 1"_s},
        {"duplicate index",
         [=](CreateTableDialog &t) {
             withColumns({u"A=number"_s})(t);
             for (int i = 0; i < 2; ++i) {
                 t.FDialog->InsertIndexRow();
                 t.Indexes()->item(i, TCreateTableDlg::idxName)->setText(u"IX_A"_s);
                 t.Indexes()->item(i, TCreateTableDlg::idxColumns)->setText(u"A"_s);
             }
         },
         u"Duplicate index name \"IX_A\" at row 1 and row 2"_s},
    };
    for (const Case &c : cases) {
        // All cases share one dialog, so the table name left by the previous case is cleared
        // before the next Arrange.
        FDialog->SetTableName(QString());
        c.Arrange(*this);
        EXPECT_EQ(PressOk().toStdString(), c.Expected.toStdString()) << c.Name;
        // isVisible() is false for a dialog that was never shown, so the check passes either when
        // the design panel is showing or when the dialog is not on screen at all.
        EXPECT_TRUE(FDialog->findChild<QWidget *>(u"pnlDesign"_s)->isVisible() || !FDialog->isVisible()) << c.Name;
        EXPECT_FALSE(FDialog->Created()) << c.Name;
    }
    // The offending cell is the current one.
    cases[6].Arrange(*this);
    PressOk();
    EXPECT_EQ(Columns()->currentRow(), 2);
}

TEST_F(CreateTableDialog, UncheckingNotNullClearsKeyAndCounter)
{
    FDialog->FillFromSourceColumns({u"ID=number"_s});
    Check(0, TCreateTableDlg::colNotNull, true);
    Check(0, TCreateTableDlg::colPrimaryKey, true);
    Check(0, TCreateTableDlg::colNotNull, false);
    EXPECT_EQ(Columns()->item(0, TCreateTableDlg::colPrimaryKey)->checkState(), Qt::Unchecked);
}

TEST_F(CreateTableDialog, AutoDetectRestoresTheDetectedTypes)
{
    FDialog->FillFromSourceColumns({u"ID=number"_s, u"NAME=varchar2(255)"_s, u"BORN=date"_s});
    auto *mode = FDialog->findChild<QComboBox *>(u"cbbFieldTypeMode"_s);
    ASSERT_EQ(mode->itemText(0), u"Auto Detect"_s);
    ASSERT_GE(mode->count(), 3);
    // Item 2 is used as a uniform mode, and its item text is the type that ends up in every row.
    // Switching back to item 0 must restore the types each column had when it was filled.
    const QString uniform = mode->itemText(2);
    mode->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so the
    // test emits it by hand.
    emit mode->activated(2);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, TCreateTableDlg::colType), uniform);
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    EXPECT_EQ(Cell(0, TCreateTableDlg::colType), u"number"_s);
    EXPECT_EQ(Cell(1, TCreateTableDlg::colType), u"varchar2(255)"_s);
    EXPECT_EQ(Cell(2, TCreateTableDlg::colType), u"date"_s);
}

TEST_F(CreateTableDialog, TheOracleStatementsPassTheOracleGrammar)
{
    FDialog->SetTableName(u"order lines"_s);
    FDialog->FillFromSourceColumns({u"id=number"_s, u"item=nvarchar2(255)"_s, u"note=clob"_s, u"at=date"_s});
    Check(0, TCreateTableDlg::colNotNull, true);
    Check(0, TCreateTableDlg::colPrimaryKey, true);
    Columns()->item(3, TCreateTableDlg::colDefault)->setText(u"sysdate"_s);
    FDialog->InsertIndexRow();
    Indexes()->item(0, TCreateTableDlg::idxName)->setText(u"IX_ITEM"_s);
    Indexes()->item(0, TCreateTableDlg::idxColumns)->setText(u"ITEM,AT"_s);
    Indexes()->item(0, TCreateTableDlg::idxType)->setText(u"UNIQUE"_s);

    FDialog->ViewSql();
    EXPECT_TRUE(FDialog->SqlShown());
    EXPECT_EQ(FDialog->findChild<QToolButton *>(u"btnChangeView"_s)->text(), u"View SQL"_s);
    const QString sql = FDialog->SqlText();
    EXPECT_TRUE(sql.contains(u"PRIMARY KEY"_s, Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"unique index"_s, Qt::CaseInsensitive)) << sql.toStdString();
    QStringList checked;
    // The text is split at CRLF followed by "create ", and the lookahead keeps the keyword on the
    // second statement. This leaves two statements, the table and the unique index, each trimmed
    // before the grammar check.
    for (const QString &statement : sql.split(QRegularExpression(u"\\r\\n(?=create )"_s, QRegularExpression::CaseInsensitiveOption)))
        checked << statement.trimmed();
    EXPECT_EQ(checked.size(), 2) << sql.toStdString();
    TestSupport::ExpectOracleSyntax(checked);
    FDialog->ViewForm();
    EXPECT_FALSE(FDialog->SqlShown());
}

TEST_F(CreateTableDialog, ViewOnlyShowsATableWithoutEditing)
{
    TTableInfo info;
    info.TableName = u"EMP"_s;
    info.FieldNames = {u"EMPNO"_s, u"ENAME"_s};
    info.FieldTypes = {u"EMPNO=NUMBER(4)"_s, u"ENAME=VARCHAR2(10)"_s};
    // Per the assertions below, "EMPNO=-1" checks NotNull and the key, while "ENAME=what" leaves
    // NotNull unchecked. The index's column "ename" is shown upper-cased.
    info.NotNulls = {u"EMPNO=-1"_s, u"ENAME=what"_s};
    info.PrimaryKeys = {u"EMPNO=-1"_s};
    info.Indexes = {u"IX_NAME=ename"_s};
    info.IndexTypes = {u"IX_NAME=UNIQUE"_s};
    FDialog->SetViewOnly(true);
    FDialog->FillFromTableInfo(info);
    EXPECT_TRUE(FDialog->findChild<QToolButton *>(u"btnInsertColumn"_s)->isHidden());
    EXPECT_EQ(Columns()->item(0, TCreateTableDlg::colPrimaryKey)->checkState(), Qt::Checked);
    EXPECT_EQ(Columns()->item(1, TCreateTableDlg::colNotNull)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Indexes()->item(0, TCreateTableDlg::idxColumns)->text(), u"ENAME"_s);
    EXPECT_EQ(Indexes()->item(0, TCreateTableDlg::idxType)->text(), u"UNIQUE"_s);
    // In view-only mode OK shows no message and creates nothing.
    EXPECT_EQ(PressOk(), QString());
    EXPECT_FALSE(FDialog->Created());
}

// Through the target tree against PostgreSQL: "Create Table" creates the
// table the dialog describes, which the tree then shows.
TEST_F(UiTest, ATableCreatedFromTheTreeAppearsInIt)
{
    // The test is skipped without a PostgreSQL peer, and the connection settings come from the
    // QM_PG_* environment variables.
    REQUIRE_PEER(HasPostgres(), "PostgreSQL");
    TDBObjectFactory *factory = DBObjectFactory();
    factory->SetDBType(u"PostgreSQL"_s);
    TUniConnection &c = factory->GetConnection();
    c.SetProviderName(u"PostgreSQL"_s);
    c.SetServer(qEnvironmentVariable("QM_PG_HOST"));
    c.SetPort(qEnvironmentVariableIntValue("QM_PG_PORT"));
    c.SetDatabase(qEnvironmentVariable("QM_PG_DATABASE"));
    c.SetUsername(qEnvironmentVariable("QM_PG_USER"));
    c.SetPassword(qEnvironmentVariable("QM_PG_PASSWORD"));
    c.Connect();
    // Dropping the schema with cascade and creating it again means each run starts from an empty
    // schema, whatever an earlier run left behind.
    c.ExecSQL(u"drop schema if exists qm_create_dlg cascade"_s);
    c.ExecSQL(u"create schema qm_create_dlg"_s);

    QWidget owner;
    auto *tree = new QTreeWidget(&owner);
    auto *label = new QLabel(&owner);
    auto *schemas = new QComboBox(&owner);
    auto *popup = new QMenu(&owner);
    TDBObjectView view(tree, label, schemas, popup, &owner);
    view.Fill(*factory);
    schemas->setCurrentIndex(schemas->findText(u"qm_create_dlg"_s));
    // The signal is emitted by hand for the same reason as above, so the view switches to the test
    // schema.
    emit schemas->activated(schemas->currentIndex());

    QString message, sql;
    bool filled = false;
    // The handler fills the dialog only the first time it is seen. The result form that follows
    // records the message and SQL and closes with accept().
    FOnModal = [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<TCreateTableDlg *>(modal)) {
            if (filled)
                return;
            filled = true;
            TypeInto(dialog->findChild<QLineEdit *>(u"edtTableName"_s), u"parcels"_s);
            auto *columns = dialog->findChild<QTableWidget *>(u"grdColumns"_s);
            Click(dialog->findChild<QToolButton *>(u"btnInsertColumn"_s));
            Click(dialog->findChild<QToolButton *>(u"btnInsertColumn"_s));
            columns->item(0, TCreateTableDlg::colName)->setText(u"id"_s);
            columns->item(0, TCreateTableDlg::colType)->setText(u"bigint"_s);
            columns->item(0, TCreateTableDlg::colNotNull)->setCheckState(Qt::Checked);
            columns->item(0, TCreateTableDlg::colPrimaryKey)->setCheckState(Qt::Checked);
            columns->item(1, TCreateTableDlg::colName)->setText(u"label"_s);
            // The OK click is queued so the result form opens after this handler returns, and that
            // form then reaches FOnModal itself.
            PressLater(dialog->findChild<QPushButton *>(u"btnOK"_s));
        } else if (auto *result = qobject_cast<TSqlMessageForm *>(modal)) {
            message = result->Message();
            sql = result->Sql();
            result->accept();
        }
    };
    view.CreateTableItem()->trigger();
    EXPECT_EQ(message, u"Table created."_s);
    EXPECT_TRUE(sql.startsWith(u"create table"_s, Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"qm_create_dlg"_s)) << sql.toStdString();
    QStringList shown;
    // The first child of the first top-level item is read as the schema's table list. The test
    // expects "parcels" there once the view refreshes after creation.
    QTreeWidgetItem *tables = tree->topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i)
        shown << tables->child(i)->text(0);
    EXPECT_TRUE(shown.contains(u"parcels"_s)) << shown.join(u',').toStdString();
    EXPECT_EQ(factory->GetDictionary().GetFieldNames(u"qm_create_dlg"_s, u"parcels"_s),
              (QStringList{u"id"_s, u"label"_s}));

    // A second creation of the same table fails with the database's reason
    // and leaves the dialog open for a correction.
    filled = false;
    int attempts = 0;
    // On failure the dialog stays open and comes back to the handler, which now rejects it. This
    // ends the modal loop after exactly one creation attempt.
    FOnModal = [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<TCreateTableDlg *>(modal)) {
            if (filled) {
                dialog->reject();
                return;
            }
            filled = true;
            TypeInto(dialog->findChild<QLineEdit *>(u"edtTableName"_s), u"parcels"_s);
            dialog->FillFromSourceColumns({u"id=bigint"_s});
            PressLater(dialog->findChild<QPushButton *>(u"btnOK"_s));
        } else if (auto *result = qobject_cast<TSqlMessageForm *>(modal)) {
            ++attempts;
            message = result->Message();
            // A failed creation is shown in red, and its message starts with "Table create
            // failed." followed by the database's own reason.
            EXPECT_TRUE(result->MessageIsRed());
            result->accept();
        }
    };
    view.CreateTableItem()->trigger();
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(message.startsWith(u"Table create failed.\n"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"already exists"_s)) << message.toStdString();
}

// The wizards' create-table command opens this dialog once the window
// application is installed.
TEST_F(UiTest, TheCreateTableCommandUsesTheDialog)
{
    // After this install, TCreateTableCommand opens TCreateTableDlg as its dialog.
    InstallCreateTableDialog();
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(u"Oracle"_s);
    TTableCreateHelper helper;
    helper.TableName = u"orders"_s;
    helper.FieldNames = {u"id"_s, u"total"_s};
    TCreateTableCommand command(nullptr, &helper, creator.get());
    QStringList names;
    FOnModal = [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<TCreateTableDlg *>(modal)) {
            auto *columns = dialog->findChild<QTableWidget *>(u"grdColumns"_s);
            for (int row = 0; row < columns->rowCount(); ++row)
                names << columns->item(row, TCreateTableDlg::colName)->text();
            names << dialog->GetTableName();
            dialog->reject();
        }
    };
    // Rejecting the dialog makes ShowForNewTable return false and leaves no created table name.
    // The helper's names arrive upper-cased for the Oracle creator: "id", "total" and "orders"
    // become ID, TOTAL and ORDERS.
    EXPECT_FALSE(command.ShowForNewTable());
    EXPECT_EQ(names, (QStringList{u"ID"_s, u"TOTAL"_s, u"ORDERS"_s}));
    EXPECT_EQ(command.GetCreatedTableName(), QString());
}

} // namespace
