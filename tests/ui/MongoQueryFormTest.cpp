/*
 * Drives the MongoDB query window against the MongoDB test server. Each test of the
 * MongoQueryWindow fixture starts with a freshly seeded collection c of thirty numbered documents,
 * types a query into the editor and presses F5, then reads the result and status texts. Other
 * tests save and reopen a query file through the form's actions, open a query window from the main
 * window, and check the text and log viewers on their own.
 */
#include "UiTestSupport.h"

#include "TestSupport.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/ULog.h"
#include "ui/ULogViewerForm.h"
#include "ui/UMainForm.h"
#include "ui/UMDIPager.h"
#include "ui/UMongoQueryForm.h"
#include "ui/UTextViewerForm.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;

// The MongoDB query window against the MongoDB test server, and the viewers.
namespace {

class MongoQueryWindow : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The fixture needs a positive MongoDB test port before any connection is made; the same
        // port is then given to the connection.
        REQUIRE_PEER(MongoPort() > 0, "The MongoDB test server");
        // The connection belongs to the shared factory that Bind hands to the form below, so the
        // form queries this same qm_ui_query database.
        TMongoConnection &connection = MongoObjectFactory()->GetConnection();
        connection.Host = u"127.0.0.1"_s;
        connection.Port = MongoPort();
        connection.Database = u"qm_ui_query"_s;
        connection.Connect();
        // Dropping c and none gives every test the same thirty documents and no none collection; a
        // drop of a collection that does not exist may throw, and that is swallowed.
        for (const char *name : {"c", "none"}) {
            try {
                connection.RunCommand(QStringLiteral("{\"drop\": \"%1\"}").arg(QLatin1String(name)));
            } catch (const std::exception &) {
            }
        }
        // One insert adds documents n = 1 to 30, each named "doc n", so tests can count names and
        // tell "doc 5" from "doc 6".
        QStringList documents;
        for (int i = 1; i <= 30; ++i)
            documents << QStringLiteral("{\"n\": %1, \"name\": \"doc %1\"}").arg(i);
        connection.RunCommand(u"{\"insert\": \"c\", \"documents\": ["_s + documents.join(u',') + u"]}"_s);
        FForm = std::make_unique<TMongoQueryForm>();
        FForm->Bind(*MongoObjectFactory());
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

    // Replaces the editor's text and sends F5 with the editor focused, as a user would; callers
    // read the results right after the key click returns.
    void Run(const QString &query)
    {
        FForm->Editor()->setText(query);
        FForm->Editor()->setFocus();
        QTest::keyClick(FForm->Editor(), Qt::Key_F5);
    }

    std::unique_ptr<TMongoQueryForm> FForm;
};

TEST_F(MongoQueryWindow, AFindShowsItsDocumentsAndCount)
{
    Run(u"db.c.find().limit(5)"_s);
    const QString shown = FForm->ResultText();
    // limit(5) over 30 documents gives exactly five "name" keys, ending with doc 5.
    EXPECT_EQ(shown.count(u"\"name\""_s), 5) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"\"doc 5\""_s));
    EXPECT_FALSE(shown.contains(u"\"doc 6\""_s));
    // The status reads like "First 5 records in 0.012 seconds. ", with three decimals and a
    // trailing space.
    EXPECT_TRUE(QRegularExpression(u"^First 5 records in \\d+\\.\\d{3} seconds\\. $"_s)
                    .match(FForm->StatusText())
                    .hasMatch())
        << FForm->StatusText().toStdString();

    // More than twenty are not "the first".
    Run(u"db.c.find({\"n\": {\"$gt\": 5}})"_s);
    // n > 5 leaves 25 of the 30 documents, and that status starts with the bare count, without
    // "First".
    EXPECT_TRUE(FForm->StatusText().startsWith(u"25 records in "_s)) << FForm->StatusText().toStdString();
}

TEST_F(MongoQueryWindow, NoDocumentsReadsEmptyAndAnErrorShowsItsMessage)
{
    // none was dropped in SetUp, so the find returns nothing and the result pane shows "Empty".
    Run(u"db.none.find()"_s);
    EXPECT_EQ(FForm->ResultText(), u"Empty"_s);
    EXPECT_TRUE(FForm->StatusText().startsWith(u"First 0 records in "_s));

    // A malformed query puts an error message in the result pane and leaves the status line empty.
    Run(u"db.c.find({\"n\": }).limit(x)"_s);
    EXPECT_FALSE(FForm->ResultText().isEmpty());
    EXPECT_NE(FForm->ResultText(), u"Empty"_s);
    EXPECT_TRUE(FForm->StatusText().isEmpty());
    // The window goes on.
    Run(u"db.c.find().limit(1)"_s);
    EXPECT_TRUE(FForm->StatusText().startsWith(u"First 1 records in "_s));
}

TEST_F(MongoQueryWindow, QueryFilesAreSavedAndOpened)
{
    TempDir dir;
    // The ë checks that a non-ASCII character comes back unchanged from disk.
    FForm->SetQueryText(u"db.c.find({\"name\": \"Zoë\"})"_s);
    // The name queued for the save dialog has no extension; the saved file is expected as mine.mq.
    FFiles << dir.Path(u"mine"_s);
    FForm->findChild<QAction *>(u"actSaveSql"_s)->trigger();
    const QString file = dir.Path(u"mine.mq"_s);
    // The first recorded request carries the dialog's filter as description|pattern.
    EXPECT_EQ(FRequests.value(0).Value, u"Mongo Query File (*.mq)|*.mq"_s);
    EXPECT_EQ(FMessages.last(), u"Quillmere: Mongo Query File \""_s + file + u"\" Saved"_s);
    // Clearing the text first means the query seen afterwards can only have come from the opened
    // file.
    FForm->SetQueryText(QString());
    FFiles << file;
    FForm->findChild<QAction *>(u"actOpenSqlFile"_s)->trigger();
    EXPECT_EQ(FForm->QueryText(), u"db.c.find({\"name\": \"Zoë\"})"_s);
}

TEST_F(MongoQueryWindow, TheMainWindowOpensQueryWindows)
{
    // A main window set to logged on has actQuerySource enabled; triggering it adds one pager form
    // whose tab reads " Query".
    TMainForm main;
    main.SetLoggedOnState();
    main.findChild<QAction *>(u"actQuerySource"_s)->trigger();
    ASSERT_EQ(main.Pager().FormCount(), 1);
    EXPECT_EQ(main.ChildStrip()->tabText(0), u" Query"_s);
    EXPECT_EQ(main.findChildren<TMongoQueryForm *>().size(), 1);
    // Closes the query window before the main window is destroyed at the end of the test.
    main.Pager().CloseAllForms();
}

TEST_F(UiTest, TheTextViewerShowsTextOrHexadecimalDigits)
{
    TTextViewerForm viewer;
    EXPECT_EQ(viewer.windowTitle(), u"Text"_s);
    viewer.SetText(u"line 1\nline 2"_s);
    EXPECT_EQ(viewer.Text(), u"line 1\nline 2"_s);
    // Bytes 00 ff 10 come out as upper-case hex digits with no separators.
    viewer.SetBytes(QByteArray::fromHex("00ff10"));
    EXPECT_EQ(viewer.Text(), u"00FF10"_s);
}

TEST_F(UiTest, TheLogViewerShowsTheInMemoryLog)
{
    // No other test writes this line, so finding it shows that LoadLog read this process's
    // in-memory log.
    GetLogger().Error(u"a line only the log viewer test writes"_s);
    TLogViewerForm viewer;
    viewer.LoadLog();
    EXPECT_EQ(viewer.windowTitle(), u"Log"_s);
    EXPECT_TRUE(viewer.Text().contains(u"a line only the log viewer test writes"_s));
}

} // namespace
