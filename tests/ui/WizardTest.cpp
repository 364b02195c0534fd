/*
 * Drives the MongoDB-to-PostgreSQL conversion wizards end to end with keyboard and mouse, and
 * tests the wizard framework's control binding, event silencing and error texts on their own.
 * Before each test, the Wizards fixture reseeds a MongoDB database and a PostgreSQL schema, points
 * the shared object factories at them, and registers the wizard classes. Each test then builds a
 * wizard through NewWizard and walks it with Choose, Next and Back. Each step is checked against
 * the page controls and the messages gathered in FMessages. ExpectSessionIsReference writes the
 * walked session to a file and compares it with a reference file. It then reopens that reference
 * and checks that each page shows what the walk left. The WizardFramework tests need no servers
 * and build their widgets and controllers locally.
 */
#include "PageValues.h"
#include "WizardWalk.h"

#include "TestSupport.h"
#include "platform/UExceptions.h"
#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UIniFile.h"
#include "platform/uni/UUniConnection.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableDestOptions.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertWizard.h"
#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"
#include "ui/UMongoCollectionSourceController.h"
#include "ui/USummaryDlg.h"
#include "ui/UTableFieldMapController.h"
#include "ui/UWizardDlg.h"
#include "ui/UWizardRegistration.h"

#include <QCheckBox>
#include <QEvent>
#include <QMap>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {
// The database and the schema share one name, and SeedPostgres and the session texts below also
// spell the schema literally, so renaming it means changing those strings as well.
const QString kDatabase = QStringLiteral("qm_ui_wizard");
const QString kSchema = QStringLiteral("qm_ui_wizard");

// Every PostgreSQL setting comes from a QM_PG_* environment variable. The seeding connection and
// the factory's target connection both go through here, so they reach the same server. An unset or
// non-numeric port becomes 0.
void ConfigurePostgres(TUniConnection &connection)
{
    connection.SetProviderName(QStringLiteral("PostgreSQL"));
    connection.SetServer(qEnvironmentVariable("QM_PG_HOST"));
    connection.SetPort(qEnvironmentVariableIntValue("QM_PG_PORT"));
    connection.SetDatabase(qEnvironmentVariable("QM_PG_DATABASE"));
    connection.SetUsername(qEnvironmentVariable("QM_PG_USER"));
    connection.SetPassword(qEnvironmentVariable("QM_PG_PASSWORD"));
}

// Builds a JSON array of count copies of document, with every '#' replaced by the 1-based index.
// For example, Documents(2, "{\"line\": \"l#\"}") gives [{"line": "l1"},{"line": "l2"}], and a
// count of 0 gives []. The copy is needed because replace changes its string in place.
QString Documents(int count, const QString &document)
{
    QStringList documents;
    for (int i = 1; i <= count; ++i)
        documents << QString(document).replace(QStringLiteral("#"), QString::number(i));
    return u'[' + documents.join(u',') + u']';
}

// The wizards logged on to the MongoDB test server (database qm_ui_wizard)
// and the PostgreSQL peer (schema qm_ui_wizard), as the main window leaves
// the process after a logon.
class Wizards : public WizardWalk
{
protected:
    void SetUp() override
    {
        WizardWalk::SetUp();
        // If either peer is absent the test is skipped rather than failed, and nothing below runs.
        if (MongoPort() <= 0 || !HasPostgres())
            GTEST_SKIP() << "the MongoDB test server and PostgreSQL are not running (scripts/peers.sh)";
        // Seeding comes before the factory connections open, so each test starts from freshly
        // dropped and recreated data.
        SeedMongo();
        SeedPostgres();
        TMongoConnection &mongo = MongoObjectFactory()->GetConnection();
        mongo.Host = QStringLiteral("127.0.0.1");
        mongo.Port = MongoPort();
        mongo.Database = kDatabase;
        mongo.Connect();
        TDBObjectFactory *target = DBObjectFactory();
        target->SetDBType(QStringLiteral("PostgreSQL"));
        ConfigurePostgres(target->GetConnection());
        target->GetConnection().Connect();
        // Unqualified table names on the target connection resolve inside the test schema from
        // here on.
        target->GetConnection().ExecSQL(QStringLiteral("set search_path to ") + kSchema);
        // Registration is the last step, after both factory connections are open.
        RegisterWizardClasses();
    }

    // Uses its own connection and drops the whole database, leaving exactly four collections:
    // orders (3 documents), items (12), logs (2) and mixed (2). The tests rely on these counts,
    // such as four rows in the collection list and "First 10 Records" for items.
    void SeedMongo()
    {
        TMongoConnection connection;
        connection.Host = QStringLiteral("127.0.0.1");
        connection.Port = MongoPort();
        connection.Database = kDatabase;
        connection.Connect();
        connection.RunCommand(QStringLiteral("{\"dropDatabase\": 1}"));
        // Sends a raw insert command. arg with two strings fills %1 and %2 in a single pass, so a
        // '%' inside the JSON is not substituted again.
        const auto insert = [&](const QString &collection, const QString &documents) {
            connection.RunCommand(QStringLiteral("{\"insert\": \"%1\", \"documents\": %2}").arg(collection, documents));
        };
        insert(QStringLiteral("orders"), Documents(3, QStringLiteral("{\"orderNo\": #, \"note\": \"n#\"}")));
        insert(QStringLiteral("items"), Documents(12, QStringLiteral("{\"sku\": \"s#\", \"qty\": #}")));
        insert(QStringLiteral("logs"), Documents(2, QStringLiteral("{\"line\": \"l#\"}")));
        // The second document carries a field, late, that the first lacks;
        // FieldMapShowsFieldsOfLaterDocuments relies on this.
        insert(QStringLiteral("mixed"), QStringLiteral("[{\"a\": 1}, {\"a\": 2, \"late\": \"x\"}]"));
    }

    // Recreates the schema with cascade so leftover tables, such as paths from the field-map test,
    // are gone. orders matches the collection name and has orderno as primary key. customers has
    // two columns for positional matching and stock serves the duplicate-destination check. There
    // is no logs table, so logs maps to "To Be Created".
    void SeedPostgres()
    {
        TUniConnection connection;
        ConfigurePostgres(connection);
        connection.Connect();
        connection.ExecSQL(QStringLiteral("drop schema if exists qm_ui_wizard cascade"));
        connection.ExecSQL(QStringLiteral("create schema qm_ui_wizard"));
        connection.ExecSQL(QStringLiteral("create table qm_ui_wizard.orders (orderno int primary key, note text)"));
        connection.ExecSQL(QStringLiteral("create table qm_ui_wizard.customers (id int, name text)"));
        connection.ExecSQL(QStringLiteral("create table qm_ui_wizard.stock (a text, b text)"));
    }

    // The session file saved from the wizard's session holds the keys of the
    // reference session of tests/data/sessions (which the command-line tests
    // run) with the same values, and no others but the log file of the day;
    // and a wizard opened on the reference shows every page, Back from its
    // summary page, as the walk left it.
    void ExpectSessionIsReference(const char *reference)
    {
        const TestSupport::TempDir dir;
        const QString referenceFile = QM_SOURCE_DIR "/tests/data/sessions/" + QLatin1String(reference);
        ASSERT_TRUE(QFile::exists(referenceFile)) << reference;
        // The saved file keeps the reference's suffix (uld, uls, ula or ulq), so both files differ
        // only in content.
        const QString savedFile = dir.Path(QStringLiteral("saved.") + QFileInfo(referenceFile).suffix());
        // The views are stored into the session before it is written, so the file reflects what
        // the pages currently show.
        FWizard->ViewConfiguration().SaveAll();
        FWizard->Session().Save(savedFile);
        TIniFile expected(referenceFile);
        TIniFile saved(savedFile);
        const QString section = QStringLiteral("Convert");
        QStringList expectedKeys = expected.ReadSection(section);
        QStringList savedKeys = saved.ReadSection(section);
        // LogFile is removed only from the saved keys, because the reference has none. Both lists
        // are sorted, so key order in the files does not matter.
        savedKeys.removeAll(QStringLiteral("LogFile"));
        expectedKeys.sort();
        savedKeys.sort();
        EXPECT_EQ(savedKeys.join(u' ').toStdString(), expectedKeys.join(u' ').toStdString()) << reference;
        // A key absent from the saved file reads as "<missing>", so it cannot pass against an
        // empty expected value.
        for (const QString &key : expectedKeys)
            EXPECT_EQ(saved.ReadString(section, key, QStringLiteral("<missing>")).toStdString(),
                      expected.ReadString(section, key, QString()).toStdString())
                << reference << ": " << key.toStdString();

        // Page values are collected in page order, leaving out the run page, which the walk back
        // from the summary below never reaches.
        QList<QStringList> walked;
        for (const auto &page : FWizard->Pages())
            if (page.get() != FWizard->RunPage())
                walked << PageValues(page.get());
        // A second wizard with the same convert type options loads the reference file and must
        // open on its summary page.
        const std::unique_ptr<TConvertWizard> loaded = TConvertWizard::Create(FWizard->ConvertTypeOptions());
        loaded->LoadSession(referenceFile);
        TWizardDlg *page = loaded->CurrentPage();
        ASSERT_EQ(page, loaded->SummaryPage()) << reference;
        QList<QStringList> shown{PageValues(page)};
        // Steps back, collecting each page's values at the front so shown ends in the same order
        // as walked. The loop stops when Back is hidden or when the current page is null or
        // unchanged, so a Back that does nothing cannot loop forever.
        while (!page->BackButton()->isHidden()) {
            Click(page->BackButton());
            TWizardDlg *previous = loaded->CurrentPage();
            if (!previous || previous == page)
                break;
            page = previous;
            shown.prepend(PageValues(page));
        }
        // The walk back must end on the first page and visit as many pages as the walk forward
        // left.
        EXPECT_EQ(page, loaded->Pages().front().get()) << reference;
        ASSERT_EQ(shown.size(), walked.size()) << reference;
        // The reference names no log file (the command line is given one);
        // a new session proposes the log of the day.
        const QRegularExpression logFile(QStringLiteral("^edtLogFile="));
        // The edtLogFile line is removed from both sides before each page is compared.
        for (int i = 0; i < shown.size(); ++i) {
            shown[i].removeIf([&](const QString &line) { return logFile.match(line).hasMatch(); });
            walked[i].removeIf([&](const QString &line) { return logFile.match(line).hasMatch(); });
            EXPECT_EQ(shown[i].join(u'\n').toStdString(), walked[i].join(u'\n').toStdString())
                << reference << " page " << i;
        }
    }
};

// One collection into one table, walked with keys and clicks, Back and
// Next; the session then holds what a command-line session of the same
// choices holds.
TEST_F(Wizards, CollectionToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->windowTitle(), QStringLiteral("Source"));
    EXPECT_EQ(source->StepCaptions(), (QStringList{"Source", "Target", "Summary", "Convert"}));
    EXPECT_TRUE(Find<QPushButton>(source, "btnBack")->isHidden());

    // Pressing Next with no collection chosen shows the prompt and stays on the source page.
    Next(source);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: choice or input collection name")});
    EXPECT_EQ(Current(), source);

    Choose(Find<QComboBox>(source, "cbbSourceCollection"), QStringLiteral("orders"));
    // orders holds 3 documents, fewer than ten, so the label gives the exact count.
    EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), QStringLiteral("3 Records"));
    // The JSON preview shows the second order's note.
    EXPECT_TRUE(Find<QPlainTextEdit>(source, "memJson")->toPlainText().contains(QStringLiteral("\"n2\"")));
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage());
    EXPECT_EQ(dest->windowTitle(), QStringLiteral("Target"));
    // The table of the collection's name is chosen, and the columns match it.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestSchema")->currentText(), kSchema);
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), QStringLiteral("orders"));
    auto *grid = Find<QTableWidget>(dest, "grdFields");
    ASSERT_EQ(grid->rowCount(), 2);

    // Back and Next are tried in both directions, from the target and from the summary, before the
    // session is compared.
    Back(dest);
    EXPECT_EQ(Current(), source);
    Next(source);
    EXPECT_EQ(Current(), dest);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    Back(wizard.SummaryPage());
    EXPECT_EQ(Current(), dest);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());

    ExpectSessionIsReference("collection-to-table.uld");
}

// The collection preview's rows label: exactly ten documents read "First
// 10 Records", fewer their number.
TEST_F(Wizards, CollectionPreviewCountsTheDocuments)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    // items has 12 documents, more than ten, so its label reads "First 10 Records"; orders (3) and
    // logs (2) read their own counts.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("items"), QStringLiteral("First 10 Records")},
        {QStringLiteral("orders"), QStringLiteral("3 Records")},
        {QStringLiteral("logs"), QStringLiteral("2 Records")},
    };
    for (const auto &[collection, rows] : cases) {
        Choose(Find<QComboBox>(source, "cbbSourceCollection"), collection);
        EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), rows) << collection.toStdString();
    }
}

// A saved session whose collection is gone: the message names it, the
// drop-down stays empty, and Next asks for a collection.
TEST_F(Wizards, LoadedSessionWithVanishedCollection)
{
    // The session text uses CRLF line endings and names a collection that SeedMongo never creates.
    const TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("gone.uld"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
              "SourceCollection=vanished\r\nDestSchema=qm_ui_wizard\r\nDestTable=orders\r\nLoadType=0\r\n");
    out.close();
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    // The load reports the missing collection in a message but still ends on the summary page.
    wizard.LoadSession(file);
    EXPECT_TRUE(FMessages.contains(QStringLiteral("Quillmere: Source Collection: \"vanished\" not exists.")))
        << FMessages.join(u'\n').toStdString();
    EXPECT_EQ(Current(), wizard.SummaryPage());
    // Two Backs lead from the summary page through the target to the source page.
    Back(wizard.SummaryPage());
    Back(wizard.DestPage());
    TWizardDlg *source = Current();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Find<QComboBox>(source, "cbbSourceCollection")->currentText(), QString());
    // Messages from the load are cleared so the check below sees only what Next raises.
    FMessages.clear();
    Next(source);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: choice or input collection name")});
    EXPECT_EQ(Current(), source);
}

// Append needs no update key and hides it; Upsert shows it and requires it;
// the key list starts with the columns that alone are unique.
TEST_F(Wizards, UpsertRequiresTheUpdateKey)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    Choose(Find<QComboBox>(Current(), "cbbSourceCollection"), QStringLiteral("orders"));
    Next(Current());
    TWizardDlg *dest = wizard.DestPage();
    auto *loadType = Find<QComboBox>(dest, "cbbLoadType");
    auto *key = Find<QComboBox>(dest, "cbbUpdateKey");
    // A fresh target page starts on Append, with the update key hidden.
    EXPECT_EQ(loadType->currentText(), QStringLiteral("Append"));
    EXPECT_TRUE(key->isHidden());
    Choose(loadType, QStringLiteral("Upsert"));
    EXPECT_FALSE(key->isHidden());
    EXPECT_FALSE(Find<QLabel>(dest, "lblUpdateKey")->isHidden());
    // The first key offered is orderno, the primary key that SeedPostgres gives the orders table.
    EXPECT_EQ(key->itemText(0), QStringLiteral("orderno"));
    FMessages.clear();
    // With Upsert chosen but no key selected, Next is refused and the page stays.
    Next(dest);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: select update key")});
    EXPECT_EQ(Current(), dest);
    Choose(loadType, QStringLiteral("Append"));
    EXPECT_TRUE(key->isHidden());
    FMessages.clear();
    Next(dest);
    EXPECT_EQ(FMessages, QStringList());
    EXPECT_EQ(Current(), wizard.SummaryPage());
}

// Cancel on any page closes every page, each once, and ends the wizard.
TEST_F(Wizards, CancelOnAnyPageClosesEveryPageOnce)
{
    // Runs four rounds, each with a new wizard; round index presses Cancel on page index.
    for (int index = 0; index < 4; ++index) {
        TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
        QMap<QObject *, int> closes;
        // Counts Close events for each page it watches. It returns false so each close still goes
        // through.
        struct Counter : QObject
        {
            QMap<QObject *, int> *Closes;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Close)
                    ++(*Closes)[watched];
                return false;
            }
        } counter;
        counter.Closes = &closes;
        // The filter is installed on every page before Start, so closes during the start are
        // counted too.
        for (const auto &page : wizard.Pages())
            page->installEventFilter(&counter);
        wizard.Start();
        for (int i = 0; i < index; ++i)
            wizard.Pages()[i + 1]->show();  // several shown at once: all must close
        Click(Find<QPushButton>(wizard.Pages()[index].get(), "btnCancel"));
        EXPECT_TRUE(wizard.IsFinished()) << index;
        EXPECT_EQ(Current(), nullptr) << index;
        // Every page that received a Close event must have received exactly one.
        for (const auto &[page, count] : closes.asKeyValueRange())
            EXPECT_EQ(count, 1) << index;
    }
}

// A new many-collection wizard checks every collection; a loaded session
// only the collections it names.
TEST_F(Wizards, CollectionListChecksNewAllLoadedSaved)
{
    TConvertWizard &fresh = NewWizard(QStringLiteral("MongoCollectionSetToTable"));
    fresh.Start();
    auto *grid = Find<QTableWidget>(Current(), "grdCollectionList");
    // There are four rows, one per seeded collection, and a new wizard checks all of them.
    ASSERT_EQ(grid->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grid->item(row, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(Find<QPushButton>(Current(), "btnBack")->isHidden());

    const TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("two.uls"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only orders and logs are named, so after loading exactly those two rows must be checked.
    out.write("[Convert]\r\nConvertType=MongoCollectionSetToTable\r\nSourceType=MongoCollectionSet\r\n"
              "DestType=Table\r\nSelectedItems=orders,logs\r\nDestSchema=qm_ui_wizard\r\nDestTable=orders\r\n"
              "LoadType=0\r\n");
    out.close();
    TConvertWizard &loaded = NewWizard(QStringLiteral("MongoCollectionSetToTable"));
    loaded.LoadSession(file);
    grid = Find<QTableWidget>(loaded.Pages()[0].get(), "grdCollectionList");
    QStringList checked;
    // Column 0 holds the check state and column 1 the collection name. The names are sorted so the
    // grid's row order does not matter.
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->checkState() == Qt::Checked)
            checked << grid->item(row, 1)->text();
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"logs", "orders"}));
}

// Similar collections into one table, walked to the summary: the choice and
// the destination land in the session.
TEST_F(Wizards, CollectionsToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionSetToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    EXPECT_EQ(source->StepCaptions(), (QStringList{"Open Source", "Target", "Summary", "Convert"}));
    // With nothing selected, Next is refused with the selection prompt.
    Click(Find<QPushButton>(source, "btnSelectNone"));
    Next(source);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: Please select items.")});
    auto *grid = Find<QTableWidget>(source, "grdCollectionList");
    // Only orders is checked again, found by its name in column 1.
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1)->text() == QLatin1String("orders"))
            grid->item(row, 0)->setCheckState(Qt::Checked);
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage());
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), QStringLiteral("orders"));
    Back(dest);
    EXPECT_EQ(Current(), source);
    Next(source);
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    ExpectSessionIsReference("similar-collections-to-table.uls");
}

// Many collections into many tables: "orders" finds its table, "logs" is
// to be created and has no fields to configure until it has a table.
TEST_F(Wizards, CollectionsToTablesWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionSetToTableSet"));
    wizard.Start();
    TWizardDlg *source = Current();
    EXPECT_EQ(source->StepCaptions(), (QStringList{"Open Source", "Target", "Map", "Summary", "Convert"}));
    auto *grid = Find<QTableWidget>(source, "grdCollectionList");
    // items and mixed are unchecked, leaving orders and logs.
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1)->text() == QLatin1String("items") || grid->item(row, 1)->text() == QLatin1String("mixed"))
            grid->item(row, 0)->setCheckState(Qt::Unchecked);
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage());
    auto *tables = Find<QTableWidget>(dest, "grdTableList");
    // Three rows are expected; the seeded schema holds three tables (orders, customers and stock).
    EXPECT_EQ(tables->rowCount(), 3);
    Next(dest);
    TWizardDlg *map = Current();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Map"));
    auto *items = Find<QTableWidget>(map, "grdTables");
    QMap<QString, QString> pairs;
    int logsRow = -1;
    // Each row of the map grid has the source name in column 1, a target drop-down in column 2 and
    // a configure button in column 3. The row of logs is remembered for that button.
    for (int row = 0; row < items->rowCount(); ++row) {
        const QString source = items->item(row, 1)->text();
        pairs[source] = qobject_cast<QComboBox *>(items->cellWidget(row, 2))->currentText();
        if (source == QLatin1String("logs"))
            logsRow = row;
    }
    EXPECT_EQ(pairs.value(QStringLiteral("orders")), QStringLiteral("orders"));
    EXPECT_EQ(pairs.value(QStringLiteral("logs")), QStringLiteral("To Be Created"));
    ASSERT_GE(logsRow, 0);
    FMessages.clear();
    // logs has no table yet, so configuring its fields is refused.
    Click(items->cellWidget(logsRow, 3));
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: You need choice a destination item before config fields.")});
    // Going Back to the target and forward again must leave the map able to advance without any
    // message.
    Back(map);
    EXPECT_EQ(Current(), dest);
    Next(dest);
    FMessages.clear();
    Next(map);
    EXPECT_EQ(FMessages, QStringList());
    EXPECT_EQ(Current(), wizard.SummaryPage());
    ExpectSessionIsReference("collections-to-tables.ula");
}

// The query page: nothing to run, then a query that fails on the server,
// then one that runs; Next only after a run.
TEST_F(Wizards, QueryToTableWalk)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoQueryToTable"));
    wizard.Start();
    TWizardDlg *source = Current();
    auto *run = Find<QPushButton>(source, "btnShowData");
    Click(run);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: Please input query.")});
    FMessages.clear();
    Next(source);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: Please Run Query.")});
    // The editor is looked up as a plain QWidget because only its focus and key input are needed.
    auto *editor = source->findChild<QWidget *>(QStringLiteral("edtQuery"));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // The filter orderNo > 1 keeps orders 2 and 3 of the three seeded, hence "2 Records" below.
    QTest::keyClicks(editor, QStringLiteral("db.orders.find({orderNo: {$gt: 1}})"));
    Click(run);
    EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), QStringLiteral("2 Records"));
    Next(source);
    TWizardDlg *dest = Current();
    ASSERT_EQ(dest, wizard.DestPage());
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), QStringLiteral("orders"));
    Next(dest);
    EXPECT_EQ(Current(), wizard.SummaryPage());
    ExpectSessionIsReference("query-to-table.ulq");
}

// Matching source columns to a table's columns: by name (case ignored), by
// the name with its path separators made underscores, and by position when
// the counts agree; a duplicate destination names the later row.
TEST_F(Wizards, FieldMapMatchesByNameSanitisedNameAndPosition)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    Choose(Find<QComboBox>(Current(), "cbbSourceCollection"), QStringLiteral("orders"));
    Next(Current());
    TUniConnection &pg = DBObjectFactory()->GetConnection();
    // The table is created after the target page is reached and is dropped with the schema in the
    // next SetUp.
    pg.ExecSQL(QStringLiteral("create table qm_ui_wizard.paths (a_b_c text, x text, extra text)"));
    // The casts assume the controller and option types of the collection-to-table wizard.
    auto &controller = static_cast<TFieldMapController &>(wizard.ViewConfiguration().FieldMapController());
    TSourceOptions &source = *controller.Source();
    auto &dest = static_cast<TTableDestOptions &>(*controller.Dest());
    struct Case
    {
        QStringList sourceColumns;
        const char *table;
        QStringList expected;
    } cases[] = {
        {{"a.b.c", "X"}, "paths", {"a_b_c", "x"}},
        {{"p", "q"}, "customers", {"id", "name"}},
        {{"p", "q", "r"}, "customers", {"", "", ""}},
    };
    for (const Case &c : cases) {
        // The source columns are set directly and the sample rows cleared before DestChanged
        // rematches against the new table.
        source.OriginColumns = c.sourceColumns;
        source.SampleRows.clear();
        dest.TableOptions.TableName = QLatin1String(c.table);
        controller.DestChanged();
        TFieldMapView &view = controller.FieldMapView();
        ASSERT_EQ(view.RowCount(), c.sourceColumns.size());
        for (int row = 0; row < view.RowCount(); ++row)
            EXPECT_EQ(view.Row(row).DestField, c.expected[row]) << c.table << " row " << row;
    }
    // Against stock (a, b), rows 2 and 3 both pick b. The message counts from 1 and names the
    // later one, #3, against #2.
    source.OriginColumns = {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")};
    dest.TableOptions.TableName = QStringLiteral("stock");
    controller.DestChanged();
    TFieldMapView &view = controller.FieldMapView();
    view.SelectDest(0, QStringLiteral("a"));
    view.SelectDest(1, QStringLiteral("b"));
    view.SelectDest(2, QStringLiteral("b"));
    FMessages.clear();
    EXPECT_FALSE(controller.IsValid());
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: field #3 should not same as field #2 please change it.")});
}

// Documents that differ: the map lists the field only a later document
// holds, and the page says so.
TEST_F(Wizards, FieldMapShowsFieldsOfLaterDocuments)
{
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    wizard.Start();
    Choose(Find<QComboBox>(Current(), "cbbSourceCollection"), QStringLiteral("mixed"));
    Next(Current());
    // Column 1 of the field grid holds the source field name.
    auto *grid = Find<QTableWidget>(wizard.DestPage(), "grdFields");
    QStringList columns;
    for (int row = 0; row < grid->rowCount(); ++row)
        columns << grid->item(row, 1)->text();
    // The columns are those of the first document; the page names the rest.
    EXPECT_EQ(columns, QStringList{QStringLiteral("a")});
    // mixed's first document has only a, and its second adds late, so the grid lists a and the
    // note names late.
    EXPECT_EQ(Find<QLabel>(wizard.DestPage(), "lblFieldsNote")->text(),
              QStringLiteral("Later sample documents hold fields the first lacks: late"));
}

// Loading a saved session into the pages raises no change notification:
// nothing is rematched behind the user's back.
TEST_F(Wizards, LoadingRaisesNoChangeEvents)
{
    const TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("orders.uld"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // LoadType=3 with UpdateKey=orderno must come back as Upsert with that key selected.
    out.write("[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
              "SourceCollection=orders\r\nDestSchema=qm_ui_wizard\r\nDestTable=orders\r\nLoadType=3\r\n"
              "UpdateKey=orderno\r\n");
    out.close();
    TConvertWizard &wizard = NewWizard(QStringLiteral("MongoCollectionToTable"));
    int changes = 0;
    TConvertSessionViewConfiguration &config = wizard.ViewConfiguration();
    // Each controller's OnChange is wrapped to count calls and still run any earlier handler, so
    // existing reactions are kept.
    for (TDataConvertController *controller : {&config.SourceSetController(), &config.DestSetController(),
                                               &config.FieldMapController()}) {
        auto previous = controller->OnChange;
        controller->OnChange = [&changes, previous] {
            ++changes;
            if (previous)
                previous();
        };
    }
    wizard.LoadSession(file);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Find<QComboBox>(wizard.DestPage(), "cbbLoadType")->currentText(), QStringLiteral("Upsert"));
    EXPECT_EQ(Find<QComboBox>(wizard.DestPage(), "cbbUpdateKey")->currentText(), QStringLiteral("orderno"));
    // A user choice after loading must raise changes, which shows the counter is wired.
    Choose(Find<QComboBox>(wizard.Pages()[0].get(), "cbbSourceCollection"), QStringLiteral("logs"));
    EXPECT_GT(changes, 0);
}

// The two ways a page can lack what a package binds, with the texts the
// window shows.
TEST(WizardFramework, PackageBindingErrorsNameTheComponent)
{
    // The form is named SetTableDlg and holds a QLabel named like a combo box. One case looks up a
    // name that does not exist, the other a name whose widget has the wrong type.
    QWidget form;
    form.setObjectName(QStringLiteral("SetTableDlg"));
    auto *label = new QLabel(&form);
    label->setObjectName(QStringLiteral("cbbDestTable"));
    struct Case
    {
        const char *name;
        const char *message;
    } cases[] = {
        {"cbbMissing", "Can not find 'cbbMissing' in 'SetTableDlg'"},
        {"cbbDestTable", "Cast Error: QWidget to TComboBox, Real type: QLabel"},
    };
    for (const Case &c : cases) {
        try {
            // The third argument is the type name used in the cast message. Any return instead of
            // a throw counts as a failure.
            TUIPackage::FindControl<QComboBox>(&form, QLatin1String(c.name), "TComboBox");
            ADD_FAILURE() << c.name;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
    }
}

// Switching a view's events off silences every registered control, also
// one registered for two events, and switching them on restores exactly
// the state each control had.
TEST(WizardFramework, ViewEventsOffRaiseNoChanges)
{
    QComboBox combo;
    combo.setObjectName(QStringLiteral("cbbLoadType"));
    combo.addItems({QStringLiteral("Append"), QStringLiteral("Upsert")});
    QCheckBox box;
    box.setObjectName(QStringLiteral("chkIncludeMongoID"));
    // The box is blocked before the view touches it, to check that the view later restores this
    // state rather than unblocking it.
    box.blockSignals(true);  // blocked by its owner before the view
    TDataConvertView view;
    int changes = 0;
    view.OnChange = [&] { ++changes; };
    // A change of the combo reaches OnChange only through this connection to DoChange.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &view, [&] { view.DoChange(); });
    // The combo is registered for two events, and RegisteredEvents lists each as objectName.event.
    view.RegisterEvent(&combo, QStringLiteral("OnChange"));
    view.RegisterEvent(&combo, QStringLiteral("OnSelect"));
    view.RegisterEvent(&box, QStringLiteral("OnClick"));
    EXPECT_EQ(view.RegisteredEvents(),
              (QStringList{"cbbLoadType.OnChange", "cbbLoadType.OnSelect", "chkIncludeMongoID.OnClick"}));
    {
        // While off exists, the combo's index change raises nothing. Leaving the scope unblocks
        // the combo and leaves the box blocked.
        const TViewEventsOff off(&view);
        combo.setCurrentIndex(1);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(combo.signalsBlocked());
    EXPECT_TRUE(box.signalsBlocked());
    // Moving from index 1 back to 0 is a real change, so exactly one change is counted.
    combo.setCurrentIndex(0);
    EXPECT_EQ(changes, 1);
}

namespace {
// A part whose loading and saving fail, under an owner with one sub-part.
class FailingPart : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TFailingPart"); }
    // Both overrides throw with their own texts, which the owner's load and save calls must not
    // pass on unchanged.
    void LoadOptionsToView() override { throw Exception(QStringLiteral("no such collection")); }
    void SaveViewToOptions() override { throw Exception(QStringLiteral("no such table")); }
};

class Owner : public TDataConvertController
{
public:
    // Every owner holds exactly one FailingPart.
    explicit Owner(bool initialises) : FInitialises(initialises) { AddSubController(std::make_unique<FailingPart>()); }
    QString ClassName() const override { return QStringLiteral("TOwner"); }
    // With initialises true, the owner hands its UI package to that part itself. Otherwise the
    // base version runs, which the test below expects to throw.
    void InitUIForSubControllers() override
    {
        if (FInitialises)
            SubControllers().front()->Init(UIPackage());
        else
            TDataConvertController::InitUIForSubControllers();
    }

private:
    bool FInitialises;
};
} // namespace

// Errors of a part become the wizard's two texts; an owner that leaves its
// parts uninitialised is told so.
TEST(WizardFramework, LoadAndSaveErrorsBecomeTheSessionTexts)
{
    TPartUIPackage package;
    Owner lazy(false);
    try {
        // An owner that leaves its part uninitialised must make Init throw a message naming its
        // class name.
        lazy.Init(&package);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Should inherited InitUIForSubControllers for TOwner"));
    }
    Owner owner(true);
    owner.Init(&package);
    // The part's own message (no such collection, no such table) does not appear in the text
    // caught here; only the session-level text does.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { owner.LoadSessionOptions(); }, "Can not load session"},
        {[&] { owner.SaveSessionOptions(); }, "Can not save session"},
    };
    for (const auto &[call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), message);
        }
    }
}

} // namespace
