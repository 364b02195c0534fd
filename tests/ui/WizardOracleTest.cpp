/*
 * Walks the four MongoDB-to-Oracle conversion wizards page by page, against a fake Oracle client
 * and a MongoDB test server started for each test. SetUp starts the fake client with a table
 * script, seeds a MongoDB database from JSON, points the Mongo and Oracle connections at them and
 * registers the wizard classes; TearDown releases the wizard before it closes those connections.
 * Each test picks its sources, checks what the destination page proposes, steps Back and Next to
 * show that pages keep their state, and compares the session held at the summary page with an
 * expected INI text. The last test checks the item map's source cell and the query window its
 * button opens.
 */
#include "WizardWalk.h"

#include "E2ESupport.h"
#include "FakeOciFixture.h"
#include "TestSupport.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UIniFile.h"
#include "platform/uni/UUniConnection.h"
#include "session/UConvertSession.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UMongoQueryForm.h"
#include "ui/USummaryDlg.h"
#include "ui/UWizardRegistration.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

// The four wizards with an Oracle target: the fake OCI library (tools/fakeoci)
// answers the data dictionary from its script's tables, as the e2e Oracle
// runs load it; the source is a MongoDB test server of its own.
namespace
{

// SCOTT (the user who logs on) owns ORDERS and CUSTOMERS; HR owns STAFF.
const char *const kOracleTables = "table ORDERS\n"
                                  "column ORDERNO NUMBER(10)\n"
                                  "column NOTE VARCHAR2(40)\n"
                                  "primary-key ORDERNO\n"
                                  "table CUSTOMERS\n"
                                  "column ID NUMBER(12)\n"
                                  "column NAME VARCHAR2(30)\n"
                                  "table HR.STAFF\n"
                                  "column ID NUMBER(6)\n";

// Seed for the database "shop". Its three orders give "3 Records", and a query for orderNo above 1
// gives 2. "logs" has no Oracle table in the script, so it becomes "To Be Created".
const char *const kSeed = R"({"shop": {
    "orders": [{"orderNo": 1, "note": "n1"}, {"orderNo": 2, "note": "n2"}, {"orderNo": 3, "note": "n3"}],
    "logs": [{"line": "l1"}, {"line": "l2"}]}})";

class OracleWizards : public WizardWalk
{
protected:
    void SetUp() override
    {
        WizardWalk::SetUp();
        // The fake client is started and given its tables before the Oracle connection below
        // connects, so the data dictionary it answers holds these tables.
        ASSERT_TRUE(FOci.Start());
        FOci.SetScript(kOracleTables);
        TestSupport::WriteFile(FDir.Path(QStringLiteral("seed.json")), kSeed);
        // The server loads seed.json and keeps its data in the temporary folder; an empty Port
        // means it did not start, and the test stops there.
        FMongo = std::make_unique<E2E::MongoServer>(QStringLiteral("6.0"), FDir.Path(QStringLiteral("seed.json")),
                                                    QStringList(), FDir.Path());
        ASSERT_FALSE(FMongo->Port.isEmpty()) << "MongoDB test server did not start";
        TMongoConnection &mongo = MongoObjectFactory()->GetConnection();
        // The source connection opens "shop", so the wizards list its collections.
        mongo.Host = QStringLiteral("127.0.0.1");
        mongo.Port = FMongo->Port.toInt();
        mongo.Database = QStringLiteral("shop");
        mongo.Connect();
        TDBObjectFactory *target = DBObjectFactory();
        // The target logs on as scott, so SCOTT's tables are the ones the destination pages offer
        // first.
        target->SetDBType(QStringLiteral("Oracle"));
        TUniConnection &oracle = target->GetConnection();
        oracle.SetProviderName(QStringLiteral("Oracle"));
        oracle.SetServer(QStringLiteral("dbhost:1521:orcl"));
        oracle.SetUsername(QStringLiteral("scott"));
        oracle.SetPassword(QStringLiteral("tiger"));
        oracle.Connect();
        RegisterWizardClasses();
    }

    void TearDown() override
    {
        // The wizard is released before the connections it uses are closed and before the base
        // class frees the application.
        FWizard.reset();
        if (TDBObjectFactory *target = DBObjectFactory())
            target->GetConnection().Disconnect();
        MongoObjectFactory()->GetConnection().Disconnect();
        FOci.Stop();
        WizardWalk::TearDown();
    }

    // The item-map rows as source → destination.
    QMap<QString, QString> ItemPairs(QTableWidget *items)
    {
        QMap<QString, QString> pairs;
        // Column 1 holds the source name and column 2 a combo box with the chosen destination; if
        // a source name appears twice, the last row's choice is kept.
        for (int row = 0; row < items->rowCount(); ++row)
            pairs[items->item(row, 1)->text()] = qobject_cast<QComboBox *>(items->cellWidget(row, 2))->currentText();
        return pairs;
    }

    TestSupport::TempDir FDir;
    FakeOciClient FOci{FDir};
    std::unique_ptr<E2E::MongoServer> FMongo;
};

} // namespace

// One collection into one table: the schema is the user's, "orders" finds
// ORDERS, the columns match by name, and the update key lists the primary
// key first.
TEST_F(OracleWizards, CollectionToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    ASSERT_NE(source, nullptr);
    Choose(Find<QComboBox>(source, "cbbSourceCollection"), QStringLiteral("orders"));
    // These are the three seeded orders.
    EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), QStringLiteral("3 Records"));
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage()) << FMessages.join(u'\n').toStdString();
    auto *schema = Find<QComboBox>(dest, "cbbDestSchema");
    // The schema defaults to the logged-on user's; HR is offered too, because the script has
    // HR.STAFF.
    EXPECT_EQ(schema->currentText(), QStringLiteral("SCOTT"));
    EXPECT_GE(schema->findText(QStringLiteral("HR")), 0);
    auto *table = Find<QComboBox>(dest, "cbbDestTable");
    EXPECT_EQ(table->currentText(), QStringLiteral("ORDERS"));
    // Only SCOTT's two tables are listed, not HR.STAFF.
    EXPECT_EQ(table->count(), 2);
    auto *grid = Find<QTableWidget>(dest, "grdFields");
    // One row per field of the orders documents: orderNo and note.
    ASSERT_EQ(grid->rowCount(), 2);

    auto *loadType = Find<QComboBox>(dest, "cbbLoadType");
    // Upsert shows the update key list, whose first entry is the primary key ORDERNO. Append is
    // chosen again, and the expected session with LoadType=0 is the one saved with Append.
    Choose(loadType, QStringLiteral("Upsert"));
    auto *key = Find<QComboBox>(dest, "cbbUpdateKey");
    EXPECT_FALSE(key->isHidden());
    EXPECT_EQ(key->itemText(0), QStringLiteral("ORDERNO"));
    Choose(loadType, QStringLiteral("Append"));

    // Back then Next must keep the destination page, and the next Next must pass without any
    // message.
    Back(dest);
    EXPECT_EQ(Current(), source);
    Next(source);
    EXPECT_EQ(Current(), dest);
    FMessages.clear();
    Next(dest);
    EXPECT_EQ(FMessages, QStringList());
    EXPECT_EQ(Current(), wizard.SummaryPage());
    Back(wizard.SummaryPage());
    EXPECT_EQ(Current(), dest);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());

    // Columns, SelectedColumnNames and DestFields pair up in order: orderNo goes to ORDERNO
    // NUMBER, and note goes to NOTE VARCHAR2.
    ExpectSessionHolds("[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\n"
                       "DestType=Table\r\nSourceCollection=orders\r\nMapColumns=1\r\nColumns=1|2\r\n"
                       "SelectedColumnNames=orderNo|note\r\nDestSchema=SCOTT\r\nDestTable=ORDERS\r\nLoadType=0\r\n"
                       "DestFields=ORDERNO;NUMBER;;NULL|NOTE;VARCHAR2;;NULL\r\n");
}

// A query into one table: the collection the query reads names the table.
TEST_F(OracleWizards, QueryToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoQueryToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    auto *editor = source->findChild<QWidget *>(QStringLiteral("edtQuery"));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // The query is typed with real key events, and Show Data runs it; orderNo above 1 matches 2 of
    // the 3 orders.
    QTest::keyClicks(editor, QStringLiteral("db.orders.find({orderNo: {$gt: 1}})"));
    Click(Find<QPushButton>(source, "btnShowData"));
    EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), QStringLiteral("2 Records"));
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage()) << FMessages.join(u'\n').toStdString();
    // The table name comes from "orders" in the query text.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), QStringLiteral("ORDERS"));
    Back(dest);
    EXPECT_EQ(Current(), source);
    Next(source);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    ExpectSessionHolds("[Convert]\r\nConvertType=MongoQueryToTable\r\nSourceType=MongoQuery\r\nDestType=Table\r\n"
                       "Query=db.orders.find({orderNo: {$gt: 1}})\r\nDestSchema=SCOTT\r\nDestTable=ORDERS\r\n"
                       "LoadType=0\r\nMapColumns=1\r\nDestFields=ORDERNO;NUMBER;;NULL|NOTE;VARCHAR2;;NULL\r\n");
}

// Similar collections into one table: the first chosen collection names
// the table; the choice and the destination land in the session.
TEST_F(OracleWizards, CollectionsToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionSetToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    // All collections are cleared first, so only orders is checked; column 0 holds the check state
    // and column 1 the name.
    Click(Find<QPushButton>(source, "btnSelectNone"));
    auto *grid = Find<QTableWidget>(source, "grdCollectionList");
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1)->text() == QLatin1String("orders"))
            grid->item(row, 0)->setCheckState(Qt::Checked);
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage()) << FMessages.join(u'\n').toStdString();
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestSchema")->currentText(), QStringLiteral("SCOTT"));
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), QStringLiteral("ORDERS"));
    Back(dest);
    EXPECT_EQ(Current(), source);
    Next(source);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    ExpectSessionHolds("[Convert]\r\nConvertType=MongoCollectionSetToTable\r\nSourceType=MongoCollectionSet\r\n"
                       "DestType=Table\r\nSelectedItems=orders\r\nDestSchema=SCOTT\r\nDestTable=ORDERS\r\n"
                       "LoadType=0\r\n");
}

// Many collections into many tables: the schema page lists the user's
// tables, "orders" finds ORDERS, "logs" is to be created and has no fields
// to configure until it has a table.
TEST_F(OracleWizards, CollectionsToTablesWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionSetToTableSet"));
    wizard.Start();
    TWizardDlg *source = Current();
    // No source choice is made; the SelectedItems below show that both logs and orders start out
    // selected.
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage()) << FMessages.join(u'\n').toStdString();
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestSchema")->currentText(), QStringLiteral("SCOTT"));
    auto *tables = Find<QTableWidget>(dest, "grdTableList");
    QStringList names;
    for (int row = 0; row < tables->rowCount(); ++row)
        names << tables->item(row, 0)->text();
    // Only SCOTT's tables appear, not HR.STAFF.
    EXPECT_EQ(names, (QStringList{"CUSTOMERS", "ORDERS"}));
    Next(dest);
    TWizardDlg *map = Current();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Map"));
    auto *items = Find<QTableWidget>(map, "grdTables");
    const QMap<QString, QString> pairs = ItemPairs(items);
    EXPECT_EQ(pairs.value(QStringLiteral("orders")), QStringLiteral("ORDERS"));
    // logs has no table in the script, so its destination is "To Be Created".
    EXPECT_EQ(pairs.value(QStringLiteral("logs")), QStringLiteral("To Be Created"));
    int logsRow = -1;
    for (int row = 0; row < items->rowCount(); ++row)
        if (items->item(row, 1)->text() == QLatin1String("logs"))
            logsRow = row;
    ASSERT_GE(logsRow, 0);
    FMessages.clear();
    // Column 3 holds the fields button; for a row without a destination table, it only shows this
    // message.
    Click(items->cellWidget(logsRow, 3));
    EXPECT_EQ(FMessages,
              QStringList{QStringLiteral("Quillmere: You need choice a destination item before config fields.")});
    Back(map);
    EXPECT_EQ(Current(), dest);
    Next(dest);
    FMessages.clear();
    // Next must pass without messages, even though logs still has no table.
    Next(map);
    EXPECT_EQ(FMessages, QStringList());
    EXPECT_EQ(Current(), wizard.SummaryPage());
    Back(wizard.SummaryPage());
    EXPECT_EQ(Current(), map);
    Next(map);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    // LoadType is stored as text here, unlike the number in the single-table walks.
    ExpectSessionHolds("[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
                       "DestType=TableSet\r\nSelectedItems=logs,orders\r\nDestSchema=SCOTT\r\n"
                       "LoadType=Replace\r\n");
}

// The item map draws each source name once (its cell's text, with only the
// "..." button over it), and "..." opens the MongoDB query window on that
// collection and runs it.
TEST_F(OracleWizards, ItemMapSourceCellShowsTheNameOnceAndItsButtonRunsTheCollection)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionSetToTableSet"));
    wizard.Start();
    Next(Current());
    Next(Current());
    TWizardDlg *map = Current();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->windowTitle(), QStringLiteral("Map"));
    auto *items = Find<QTableWidget>(map, "grdTables");
    int ordersRow = -1;
    for (int row = 0; row < items->rowCount(); ++row) {
        const QString name = items->item(row, 1)->text();
        if (name == QLatin1String("orders"))
            ordersRow = row;
        // Everything in the cell that draws text: the cell's own text and the
        // labels and buttons of the widget laid over it.
        QStringList drawn{name};
        QWidget *cell = items->cellWidget(row, 1);
        ASSERT_NE(cell, nullptr);
        for (QLabel *label : cell->findChildren<QLabel *>())
            drawn << label->text();
        for (QAbstractButton *button : cell->findChildren<QAbstractButton *>())
            drawn << button->text();
        // Each name is counted once, so the widget laid over the cell does not repeat the cell's
        // text; the "..." button also appears exactly once.
        EXPECT_EQ(drawn.count(name), 1) << name.toStdString();
        EXPECT_EQ(drawn.count(QStringLiteral("...")), 1) << name.toStdString();
    }
    ASSERT_GE(ordersRow, 0);
    // A click on the name selects its row, as on any other cell.
    items->setCurrentCell(ordersRow == 0 ? 1 : 0, 1);
    QWidget *ordersCell = items->cellWidget(ordersRow, 1);
    // The click lands 5 pixels in from the left edge of the cell widget, away from its "..."
    // button.
    QTest::mouseClick(ordersCell, Qt::LeftButton, {}, QPoint(5, ordersCell->height() / 2));
    EXPECT_EQ(items->currentRow(), ordersRow);

    QString query, result, status;
    // Any other modal is rejected. The query window is left open until its result text fills,
    // because the run starts once it is shown; then its texts are captured and it is rejected.
    FOnModal = [&](QWidget *modal) {
        auto *form = modal->findChild<TMongoQueryForm *>();
        if (!form) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        if (form->ResultText().isEmpty())
            return; // the run starts once the window is shown
        query = form->QueryText();
        result = form->ResultText();
        status = form->StatusText();
        qobject_cast<QDialog *>(modal)->reject();
    };
    auto *button = items->cellWidget(ordersRow, 1)->findChild<QAbstractButton *>();
    ASSERT_NE(button, nullptr);
    Click(button);
    // Exactly one Query window opened. Its query reads the whole collection, the result holds the
    // last order, and the status counts all 3 records.
    EXPECT_EQ(FModalTitles, QStringList{QStringLiteral("Query")});
    EXPECT_EQ(query, QStringLiteral("orders.find()"));
    EXPECT_TRUE(result.contains(QStringLiteral("\"n3\""))) << result.toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("First 3 records in "))) << status.toStdString();
    // After the query window closes, the wizard is still on the map page.
    EXPECT_EQ(Current(), map);
}
