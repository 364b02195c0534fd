/*
 * Tests the main window's two object trees, the MongoDB source tree and the PostgreSQL target
 * tree, after a logon through the real logon dialog. SetUp seeds a MongoDB database and a
 * PostgreSQL schema, each holding a plain object and one whose name contains quotes, then shows
 * the main window. The logon and start-task dialogs that the window opens are answered by Answer
 * through the FOnModal hook, with typed keys and clicks. The tests then read tree nodes, drop
 * objects through the trees' context menus, open the database information dialog and check when
 * the start dialog appears.
 */
#include "UiTestSupport.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/USettingsStore.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDBLogonForm.h"
#include "ui/UDBObjectView.h"
#include "ui/UMainForm.h"
#include "ui/UMongoLogonForm.h"
#include "ui/UMongoObjectView.h"
#include "ui/UStartTaskDlg.h"
#include "ui/UVantorelInfoDlg.h"
#include "ui/UVantorelLogonForm.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {
// These names are shared by the seeding, the keys typed at logon and the expected tree contents,
// so they must agree with one another.
const QString kMongoDatabase = QStringLiteral("qm_ui_tree");
// A collection name that holds both a double and a single quote; the drop test goes through the
// tree's popup with it.
const QString kOddCollection = QStringLiteral("we\"ird'name");
const QString kSchema = QStringLiteral("qm_ui_tree");
// A table name that holds a double quote, a semicolon and the words of a second statement; the
// drop test checks that only this table goes and keep stays.
const QString kOddTable = QStringLiteral("we\"ird;drop table keep");

// Settings come from the QM_PG_* environment variables; an unset or non-numeric port reads as 0.
void ConfigurePostgres(TUniConnection &connection)
{
    connection.SetProviderName(QStringLiteral("PostgreSQL"));
    connection.SetServer(qEnvironmentVariable("QM_PG_HOST"));
    connection.SetPort(qEnvironmentVariableIntValue("QM_PG_PORT"));
    connection.SetDatabase(qEnvironmentVariable("QM_PG_DATABASE"));
    connection.SetUsername(qEnvironmentVariable("QM_PG_USER"));
    connection.SetPassword(qEnvironmentVariable("QM_PG_PASSWORD"));
}

// The main window logged on to the MongoDB test server and PostgreSQL
// through its own logon dialog, driven with real clicks and keys.
class ObjectTrees : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Both peers are needed; without either one the whole fixture is skipped before anything
        // is seeded.
        if (MongoPort() <= 0 || !HasPostgres())
            GTEST_SKIP() << "the MongoDB test server and PostgreSQL are not running (scripts/peers.sh)";
        SeedMongo();
        SeedPostgres();
        FForm = std::make_unique<TMainForm>();
        // Set before show(), because showing the window opens the logon dialog that Answer fills
        // in.
        FOnModal = [this](QWidget *modal) { Answer(modal); };
        FForm->show();
        // The title starts with "Quillmere -- Source" only after a successful logon; on a timeout,
        // the recorded messages are printed.
        ASSERT_TRUE(WaitFor([this] { return FForm->windowTitle().startsWith(QStringLiteral("Quillmere -- Source")); }))
            << FMessages.join(u'\n').toStdString();
    }

    void TearDown() override
    {
        FForm.reset();
        UiTest::TearDown();
    }

    void SeedMongo()
    {
        TMongoConnection connection;
        connection.Host = QStringLiteral("127.0.0.1");
        connection.Port = MongoPort();
        connection.Database = kMongoDatabase;
        connection.Connect();
        // Each collection is dropped (the error for a missing one is ignored) and then recreated
        // with one document.
        for (const QString &name : {QStringLiteral("keep"), kOddCollection}) {
            try {
                connection.RunCommand(TMongoObjectView::DropCommand(name));
            } catch (const std::exception &) {
            }
            // The name is JSON-encoded by wrapping it in a one-element array and stripping the
            // brackets, so ["we\"ird'name"] becomes "we\"ird'name", with its double quote escaped,
            // placed after "insert".
            connection.RunCommand(QStringLiteral("{\"insert\": %1, \"documents\": [{\"a\": 1}]}")
                                      .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact))
                                               .mid(1)
                                               .chopped(1)));
        }
    }

    void SeedPostgres()
    {
        TUniConnection connection;
        ConfigurePostgres(connection);
        connection.Connect();
        // cascade also removes the tables and the view left behind by an earlier run.
        connection.ExecSQL(QStringLiteral("drop schema if exists qm_ui_tree cascade"));
        connection.ExecSQL(QStringLiteral("create schema qm_ui_tree"));
        connection.ExecSQL(QStringLiteral("create table qm_ui_tree.keep (a int)"));
        // Inside a quoted identifier a double quote is written twice, so this creates exactly the
        // table named by kOddTable.
        connection.ExecSQL(QStringLiteral("create table qm_ui_tree.\"we\"\"ird;drop table keep\" (a int)"));
        connection.ExecSQL(QStringLiteral("create view qm_ui_tree.keep_view as select a from qm_ui_tree.keep"));
    }

    // Logs on in the logon dialog; the start dialog is recorded and closed.
    void Answer(QWidget *modal)
    {
        if (auto *logon = qobject_cast<TVantorelLogonForm *>(modal)) {
            // If the logon dialog is reported again while it is still being filled in, the nested
            // call returns at once.
            if (FLoggingOn)
                return;
            FLoggingOn = true;
            QWidget *mongo = logon->MongoPage();
            TypeInto(mongo->findChild<QLineEdit *>(QStringLiteral("edServer")), QStringLiteral("127.0.0.1"));
            TypeInto(mongo->findChild<QLineEdit *>(QStringLiteral("edtPort")), QString::number(MongoPort()));
            auto *database = mongo->findChild<QComboBox *>(QStringLiteral("cbbDatabase"));
            // selectAll makes the typed keys replace whatever database name is already in the
            // combo's edit.
            database->lineEdit()->selectAll();
            QTest::keyClicks(database->lineEdit(), kMongoDatabase);
            // Connects the source page before the dialog switches to its target tab.
            Click(mongo->findChild<QPushButton *>(QStringLiteral("btnConnect")));
            logon->findChild<QTabWidget *>(QStringLiteral("pgLogon"))->setCurrentIndex(1);
            auto *kind = logon->findChild<QComboBox *>(QStringLiteral("cbbTargetKind"));
            kind->setFocus();
            // A single Down key moves the target kind to the next entry; the fields typed next are
            // the PostgreSQL ones.
            QTest::keyClick(kind, Qt::Key_Down);
            QWidget *target = logon->TargetPage();
            TypeInto(target->findChild<QLineEdit *>(QStringLiteral("edtServer")), qEnvironmentVariable("QM_PG_HOST"));
            TypeInto(target->findChild<QLineEdit *>(QStringLiteral("edtPort")), qEnvironmentVariable("QM_PG_PORT"));
            TypeInto(target->findChild<QLineEdit *>(QStringLiteral("edtDatabase")),
                     qEnvironmentVariable("QM_PG_DATABASE"));
            TypeInto(target->findChild<QLineEdit *>(QStringLiteral("edtUsername")), qEnvironmentVariable("QM_PG_USER"));
            TypeInto(target->findChild<QLineEdit *>(QStringLiteral("edtPassword")),
                     qEnvironmentVariable("QM_PG_PASSWORD"));
            Click(target->findChild<QPushButton *>(QStringLiteral("btnConnect")));
            // The dialog's own btConnect logs on with both pages' settings, after each page's
            // btnConnect has been clicked.
            Click(logon->findChild<QPushButton *>(QStringLiteral("btConnect")));
            FLoggingOn = false;
            return;
        }
        if (auto *start = qobject_cast<TStartTaskDlg *>(modal)) {
            // When FCheckNotShow is set, "Do not show on start" is ticked before closing; the
            // start-dialog test later reads that choice back from the settings.
            if (FCheckNotShow)
                Click(start->findChild<QCheckBox *>(QStringLiteral("chkNotShow")));
            Click(start->findChild<QPushButton *>(QStringLiteral("btnClose")));
        }
    }

    // Looks a tree up by object name among the main window's children; returns null when there is
    // none.
    QTreeWidget *Tree(const char *name) const { return FForm->findChild<QTreeWidget *>(QLatin1String(name)); }

    // Returns the sorted texts of the node's direct children, so comparisons ignore tree order; a
    // null node gives an empty list instead of crashing.
    static QStringList Children(const QTreeWidgetItem *node)
    {
        QStringList names;
        for (int i = 0; node && i < node->childCount(); ++i)
            names << node->child(i)->text(0);
        names.sort();
        return names;
    }

    // Returns the first item anywhere in the tree whose column-0 text exactly equals text, or
    // null.
    QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text) const
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Selects the node with a click and chooses an item of the tree's popup.
    void PopupOn(QTreeWidget *tree, QTreeWidgetItem *item, const QString &caption)
    {
        // The left click selects the item so that the popup acts on it; an ASSERT inside this void
        // helper only returns from the helper, so a missing popup skips the menu click.
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        RightClick(tree->viewport(), at);
        QMenu *menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = OpenPopup()) != nullptr; }));
        ClickMenuItem(menu, caption);
    }

    void ChooseSchema(const QString &schema)
    {
        auto *schemas = FForm->findChild<QComboBox *>(QStringLiteral("cbbTargetSchema"));
        // Shows the target tab, index 1, before the schema combo is given focus and keys.
        FForm->findChild<QTabWidget *>(QStringLiteral("pgDBs"))->setCurrentIndex(1);
        schemas->setFocus();
        const int target = schemas->findText(schema);
        ASSERT_GE(target, 0);
        // Steps with arrow keys as a user would; for example, going from index 0 to index 2 takes
        // two Down keys.
        while (schemas->currentIndex() != target)
            QTest::keyClick(schemas, schemas->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

    std::unique_ptr<TMainForm> FForm;
    // True while Answer is filling in the logon dialog.
    bool FLoggingOn = false;
    // Makes the next start-dialog answer tick "Do not show on start".
    bool FCheckNotShow = false;
};
} // namespace

TEST_F(ObjectTrees, FilledAfterLogonAndEmptiedAfterLogoff)
{
    // The title joins the Mongo host, port and database with the target dictionary's own
    // connection title.
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Quillmere -- Source Mongo: @127.0.0.1:%1:%2  Target PostgreSQL: ")
                                        .arg(MongoPort())
                                        .arg(kMongoDatabase) +
                                        DBObjectFactory()->GetDictionary().GetConnectionTitle());
    auto *pages = FForm->findChild<QTabWidget *>(QStringLiteral("pgDBs"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Mongo (Source)"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("PostgreSQL (Target)"));

    QTreeWidget *mongo = Tree("tvSourceDB");
    ASSERT_EQ(mongo->topLevelItemCount(), 1);
    EXPECT_EQ(mongo->topLevelItem(0)->text(0), kMongoDatabase);
    // Both seeded collections appear under the Collections node, shown here in sorted order.
    EXPECT_EQ(Children(Find(mongo, QStringLiteral("Collections"))), QStringList({"keep", kOddCollection}));

    // The target tree shows one schema at a time, chosen in the schema combo.
    ChooseSchema(kSchema);
    QTreeWidget *target = Tree("tvTargetDB");
    EXPECT_EQ(target->topLevelItem(0)->text(0), kSchema);
    EXPECT_EQ(Children(Find(target, QStringLiteral("Tables"))), QStringList({"keep", kOddTable}));
    EXPECT_EQ(Children(Find(target, QStringLiteral("Views"))), QStringList({"keep_view"}));
    EXPECT_TRUE(FForm->findChild<QAction *>(QStringLiteral("actLogoff"))->isEnabled());

    // Logging off empties both trees and disables the schema combo and the drop item.
    Click(FForm->findChild<QWidget *>(QStringLiteral("btnLogoff")));
    EXPECT_EQ(mongo->topLevelItemCount(), 0);
    EXPECT_EQ(target->topLevelItemCount(), 0);
    EXPECT_FALSE(FForm->findChild<QComboBox *>(QStringLiteral("cbbTargetSchema"))->isEnabled());
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Quillmere -- Not Logged On"));
    EXPECT_TRUE(FForm->findChild<QAction *>(QStringLiteral("actLogon"))->isEnabled());
    EXPECT_FALSE(FForm->findChild<QAction *>(QStringLiteral("actLogoff"))->isEnabled());
    EXPECT_FALSE(FForm->MongoObjectView().DropItem()->isEnabled());
}

TEST_F(ObjectTrees, DropCollectionWithQuotesInItsNameAfterConfirmation)
{
    QTreeWidget *mongo = Tree("tvSourceDB");
    EXPECT_FALSE(FForm->MongoObjectView().DropItem()->isEnabled());
    QTreeWidgetItem *odd = Find(mongo, kOddCollection);
    ASSERT_NE(odd, nullptr);

    // FConfirm answers the next confirmation; false declines it, so the question is asked but the
    // collection stays.
    FConfirm = false;
    PopupOn(mongo, odd, QStringLiteral("Drop Collection"));
    EXPECT_EQ(FMessages.last(), QStringLiteral("Confirm: Drop collection ") + kOddCollection + u'?');
    EXPECT_EQ(Children(Find(mongo, QStringLiteral("Collections"))), QStringList({"keep", kOddCollection}));

    FConfirm = true;
    PopupOn(mongo, Find(mongo, kOddCollection), QStringLiteral("Drop Collection"));
    EXPECT_EQ(Children(Find(mongo, QStringLiteral("Collections"))), QStringList({"keep"}));
    // Checks the server through the dictionary, not only the tree.
    EXPECT_EQ(MongoObjectFactory()->GetDictionary().GetCollectionNames(), QStringList({"keep"}));
}

TEST_F(ObjectTrees, DropTableWithQuotesInItsNameDropsOnlyThatTable)
{
    ChooseSchema(kSchema);
    QTreeWidget *target = Tree("tvTargetDB");
    QTreeWidgetItem *view = Find(target, QStringLiteral("keep_view"));
    ASSERT_NE(view, nullptr);
    // With a view selected, the drop-table item is disabled, while the selected object still reads
    // as the view's name.
    QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, target->visualItemRect(view).center());
    EXPECT_FALSE(FForm->DBObjectView().DropTableItem()->isEnabled());
    EXPECT_EQ(FForm->DBObjectView().GetSelectedObject(), QStringLiteral("keep_view"));

    // Only kOddTable goes: keep remains both in the tree and in the schema's table names read from
    // the server.
    PopupOn(target, Find(target, kOddTable), QStringLiteral("Drop Table"));
    EXPECT_EQ(FMessages.last(), QStringLiteral("Confirm: Drop table ") + kOddTable + u'?');
    EXPECT_EQ(Children(Find(target, QStringLiteral("Tables"))), QStringList({"keep"}));
    EXPECT_EQ(DBObjectFactory()->GetDictionary().GetTableNames(kSchema), QStringList({"keep"}));
}

TEST_F(ObjectTrees, DatabaseInformationShowsBothServersAndCopiesToTheClipboard)
{
    QString shown;
    // Replaces the logon handler for this test, since SetUp has already logged on; the handler
    // keeps the dialog's text, copies it and closes the dialog.
    FOnModal = [&shown](QWidget *modal) {
        auto *info = qobject_cast<TVantorelInfoDlg *>(modal);
        if (!info)
            return;
        shown = info->Text();
        Click(info->findChild<QPushButton *>(QStringLiteral("btnCopy")));
        Click(info->findChild<QPushButton *>(QStringLiteral("btnClose")));
    };
    FForm->findChild<QAction *>(QStringLiteral("mniDatabaseInfo"))->trigger();
    EXPECT_TRUE(FModalTitles.contains(QStringLiteral("Database Information")));
    EXPECT_TRUE(shown.contains(QStringLiteral("System Decimal Separator: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Source DB Version: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Dest DB Version: PostgreSQL"))) << shown.toStdString();
    // The Copy button puts exactly the shown text on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

TEST_F(ObjectTrees, StartDialogOpensOnceAndNeverAfterDoNotShowOnStart)
{
    // The first logon, in SetUp, showed the start dialog once.
    EXPECT_EQ(FModalTitles.count(QStringLiteral("Start a task - Quillmere")), 1);
    // Logging on again in the same window does not show it again.
    FForm->Logoff();
    FForm->findChild<QAction *>(QStringLiteral("actLogon"))->trigger();
    ASSERT_TRUE(WaitFor([this] { return FForm->findChild<QAction *>(QStringLiteral("actLogoff"))->isEnabled(); }));
    EXPECT_EQ(FModalTitles.count(QStringLiteral("Start a task - Quillmere")), 1);

    // The toolbar button shows it regardless; there "Do not show on start" is checked.
    FCheckNotShow = true;
    Click(FForm->findChild<QWidget *>(QStringLiteral("btnTaskList")));
    EXPECT_EQ(FModalTitles.count(QStringLiteral("Start a task - Quillmere")), 2);
    // The ticked box is stored as "-1" under NotShowLaunch.
    EXPECT_EQ(TSettingsStore(QStringLiteral("Software\\Brindlex\\Quillmere")).ReadString(QStringLiteral("NotShowLaunch")),
              QStringLiteral("-1"));

    // A new window of a new run does not show it.
    FCheckNotShow = false;
    // Destroying the window and disconnecting both shared connections stands in for a new run;
    // ReadShowLaunchDialog then rereads the stored choice.
    FForm.reset();
    MongoObjectFactory()->GetConnection().Disconnect();
    DBObjectFactory()->GetConnection().Disconnect();
    ReadShowLaunchDialog();
    FForm = std::make_unique<TMainForm>();
    FForm->show();
    ASSERT_TRUE(WaitFor([this] { return FForm->windowTitle().startsWith(QStringLiteral("Quillmere -- Source")); }));
    // A short wait gives a start dialog time to appear before the count confirms that none did.
    QTest::qWait(100);
    EXPECT_EQ(FModalTitles.count(QStringLiteral("Start a task - Quillmere")), 2);
}
