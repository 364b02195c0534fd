/*
 * Drives the Create Batch File dialog through the UiTest fixture, which records the messages
 * shown, the URLs opened, the titles of modal windows, and the requests to file dialogs and their
 * answers. DialogLogons supplies a fixed Mongo source and PostgreSQL target logon to
 * TLogonBatchFileCreator. The tests cover refusals that must write nothing and a full run against
 * live MongoDB and PostgreSQL servers: the dialog stores the logons in the session file and the
 * written batch file converts rows with them. They also cover the main window's menu actions and
 * the browse buttons.
 */
#include "E2ESupport.h"
#include "UiTestSupport.h"

#include "batch/UBatchFileWriter.h"
#include "batch/ULogonBatchFileCreator.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UMainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

// "Create Batch File": what it refuses, what it proposes for a saved
// session, and that the batch file it writes runs the session with the
// logons it stored in the session file.
namespace {

// Fills both logons so the dialog has a complete source and target to show; the refusal test then
// blanks mongo.Host for its last case.
struct DialogLogons
{
    DialogLogons()
    {
        mongo.Host = QStringLiteral("127.0.0.1");
        mongo.Database = QStringLiteral("shop");
        pg.Server = QStringLiteral("pg1");
        pg.Database = QStringLiteral("sales");
        pg.Username = QStringLiteral("loader");
        pg.Password = QStringLiteral("pg-secret");
    }
    TMongoLogonOption mongo;
    TPostgresDBLogonOption pg;
};

QLineEdit *Edit(QWidget *dialog, const char *name) { return dialog->findChild<QLineEdit *>(QLatin1String(name)); }

} // namespace

TEST_F(UiTest, BatchDialogRefusesWhatIsMissingAndCreatesNothing)
{
    TestSupport::TempDir dir;
    DialogLogons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    struct Case
    {
        // Each case leaves exactly one input empty and gives the message expected and the edit
        // that should take focus; the host case checks no focus.
        const char *Session, *Log, *Batch, *MongoHost, *Message, *Focus;
    };
    const Case cases[] = {
        {"", "s.log", "s.sh", "127.0.0.1", "Please enter sessoin file name.", "edtSessionFile"},
        {"s.uld", "", "s.sh", "127.0.0.1", "Please enter log file name.", "edtLogFile"},
        {"s.uld", "s.log", "", "127.0.0.1", "Please enter batch file name.", "edtBatchFile"},
        {"s.uld", "s.log", "s.sh", "", "Please enter Host (hostname or ip).", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        logons.mongo.Host = QLatin1String(c.MongoHost);
        // A new dialog per case, so text typed for one case cannot carry into the next.
        TLogonBatchFileCreateDlg dialog(creator, creator.NewOptions());
        dialog.show();
        // An empty name gives an empty path rather than the temp folder itself, so that edit is
        // left blank.
        const auto path = [&](const char *name) { return *name ? dir.Path(QLatin1String(name)) : QString(); };
        TypeInto(Edit(&dialog, "edtSessionFile"), path(c.Session));
        TypeInto(Edit(&dialog, "edtLogFile"), path(c.Log));
        TypeInto(Edit(&dialog, "edtBatchFile"), path(c.Batch));
        // Cleared right before the click, so only messages from this OK click are compared.
        FMessages.clear();
        Click(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")));
        // Exactly one message is expected, prefixed with "Quillmere: ".
        EXPECT_EQ(FMessages, QStringList{QStringLiteral("Quillmere: ") + QLatin1String(c.Message)});
        EXPECT_TRUE(dialog.isVisible());
        if (c.Focus) {
            EXPECT_EQ(dialog.focusWidget(), Edit(&dialog, c.Focus));
        }
        // The temp folder must still be empty: no session, log or batch file may be written on a
        // refusal.
        EXPECT_TRUE(QDir(dir.Path()).isEmpty()) << QDir(dir.Path()).entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_TRUE(FOpenedUrls.isEmpty());
    }
}

TEST_F(UiTest, BatchDialogForASavedSessionStoresItsLogonsAndTheBatchFileRunsIt)
{
    REQUIRE_PEER(E2E::HavePostgres(), "PostgreSQL");
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path("seed.json"),
                           R"({"shop": {"orders": [{"orderNo": 4, "note": "from"}, {"orderNo": 5, "note": "dialog"}]}})");
    // The stored password holds a space, double quotes and $1, so the final run logging on shows
    // it survived being stored in the session file and read back.
    E2E::MongoServer server("6.0", dir.Path("seed.json"), {"--auth", "--user", "shop:clerk:dlg \"pw\" $1"}, dir.Path());
    ASSERT_FALSE(server.Port.isEmpty()) << "MongoDB test server did not start";
    E2E::PgValue("drop table if exists dialog_orders");
    E2E::PgValue("create table dialog_orders (order_no integer, note text)");
    // A folder name with a space puts a space in every path the batch file uses and the shell
    // runs.
    const QString folder = dir.Path("my sessions");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString session = folder + "/sales.uld";
    TestSupport::WriteFile(session, E2E::OrdersToTableSession("dialog_orders"));

    TMongoLogonOption mongo;
    E2E::SetShopReaderLogon(mongo, server.Port, "clerk", "dlg \"pw\" $1");
    TPostgresDBLogonOption pg;
    E2E::SetPgPeerLogon(pg);
    TLogonBatchFileCreator creator(&mongo, &pg);
    creator.Executable = QM_QUILLMERE_EXE;

    QStringList shown;
    // Handles only the first Create Batch File modal: it records three edits and four labels,
    // seven values in all, then presses OK; the isEmpty check keeps it from recording twice.
    FOnModal = [&](QWidget *modal) {
        if (modal->windowTitle() != QStringLiteral("Create Batch File") || !shown.isEmpty())
            return;
        for (const char *name : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
            shown << Edit(modal, name)->text();
        for (const char *name : {"lblSourceType", "lblSourceParams", "lblTargetType", "lblTargetParams"})
            shown << modal->findChild<QLabel *>(QLatin1String(name))->text();
        Click(modal->findChild<QPushButton *>(QStringLiteral("btnOK")));
    };
    EXPECT_TRUE(ShowBatchDialogForSession(creator, session, nullptr));

    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown.mid(0, 3), (QStringList{session, folder + "/sales.log", folder + "/sales.sh"}));
    EXPECT_EQ(shown[2], folder + "/sales.sh");
    EXPECT_EQ(shown[3], QStringLiteral("Mongo (Source DB)"));
    // Source and target labels show passwords masked as ******; the loop then checks that no part
    // of either real password appears in any label.
    EXPECT_TRUE(shown[4].contains(QStringLiteral("password=\"******\""))) << shown[4].toStdString();
    EXPECT_EQ(shown[5], pg.GetLogonKind() + QStringLiteral(" (Target DB)"));
    EXPECT_TRUE(shown[6].contains(QStringLiteral("_password=\"******\""))) << shown[6].toStdString();
    for (const QString &label : shown.mid(3))
        EXPECT_FALSE(label.contains(QStringLiteral("dlg")) || label.contains("password=\"" + pg.Password + "\""))
            << label.toStdString();
    EXPECT_TRUE(FMessages.contains(QStringLiteral("Quillmere: File ") + folder + QStringLiteral("/sales.sh Created.")))
        << FMessages.join(u'\n').toStdString();
    // After creating the file, the dialog opens it, exactly once.
    EXPECT_EQ(FOpenedUrls, QStringList{QUrl::fromLocalFile(folder + "/sales.sh").toString()});

    // The logons went into the session file, passwords enciphered.
    const QString text = QString::fromUtf8(TestSupport::ReadFile(session));
    for (const char *section : {"[Convert]", "[SourceDB]", "[TargetDB]"})
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
    EXPECT_FALSE(text.contains(QStringLiteral("dlg \"pw\""))) << text.toStdString();
    // The trailing \r matches the end of a line in the session file, so this looks for the whole
    // plain line Password=pg-secret.
    EXPECT_FALSE(text.contains(QStringLiteral("Password=") + pg.Password + QStringLiteral("\r"))) << text.toStdString();
    TMongoLogonOption storedMongo;
    storedMongo.LoadFromIni(session, QStringLiteral("SourceDB"));
    EXPECT_EQ(storedMongo.Password, mongo.Password);
    TPostgresDBLogonOption storedPg;
    storedPg.LoadFromIni(session, QStringLiteral("TargetDB"));
    EXPECT_EQ(storedPg.Password, pg.Password);

    // The batch file logs on from them.
    QProcess run;
    run.start(QStringLiteral("/bin/sh"), {folder + "/sales.sh"});
    // Waits up to 120000 ms, two minutes, for the conversion run.
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString log = E2E::LogLines(folder + "/sales.log").join(u'\n');
    // Both seed orders, 4 and 5, must be converted; PgRows joins each row's columns with |.
    EXPECT_TRUE(log.contains(QStringLiteral("Total Convert Records: 2"))) << log.toStdString();
    EXPECT_EQ(E2E::PgRows("select order_no, note from dialog_orders order by order_no"),
              (QStringList{"4|from", "5|dialog"}));
}

TEST_F(UiTest, MainWindowOpensTheBatchDialogAndTheTaskList)
{
    TMainForm form;
    form.SetLoggedOnState();
    form.findChild<QAction *>(QStringLiteral("actCreateBatchFile"))->trigger();
    form.findChild<QAction *>(QStringLiteral("mniScheduledTasks"))->trigger();
    EXPECT_EQ(FModalTitles, (QStringList{"Create Batch File", "Task Scheduler"}));
    for (const QString &message : FMessages)
        EXPECT_FALSE(message.contains(QStringLiteral("not available yet"))) << message.toStdString();
}

// The log and batch file each have a browse button: a save dialog that
// starts at the edit's file and, for a name typed without extension, adds
// ".log" or this platform's batch file extension.
TEST_F(UiTest, BatchDialogBrowsesForTheLogAndTheBatchFileToWrite)
{
    TestSupport::TempDir dir;
    DialogLogons logons;
    TLogonBatchFileCreator creator(&logons.mongo, &logons.pg);
    TLogonBatchFileCreateDlg dialog(creator, creator.NewOptionsForSession(dir.Path("sales.uld")));
    dialog.show();
    QLineEdit *logFile = Edit(&dialog, "edtLogFile");
    QLineEdit *batchFile = Edit(&dialog, "edtBatchFile");
    auto *browseLog = dialog.findChild<QToolButton *>(QStringLiteral("btnLogFile"));
    auto *browseBatch = dialog.findChild<QToolButton *>(QStringLiteral("btnBatchFile"));
    ASSERT_NE(browseLog, nullptr);
    ASSERT_NE(browseBatch, nullptr);

    // FFiles answers the save dialogs in order: "night" has no extension and gains .log, and
    // "runs/night" gains this platform's batch extension.
    FFiles = {dir.Path("night"), dir.Path("runs/night")};
    Click(browseLog);
    Click(browseBatch);
    EXPECT_EQ(logFile->text(), dir.Path("night.log"));
    EXPECT_EQ(batchFile->text(), dir.Path("runs/night") + NativeBatchFileExtension());
    ASSERT_EQ(FRequests.size(), 2);
    EXPECT_EQ(FRequests[0].Kind, TDialogKind::SaveFile);
    // The save dialog starts at the file already in the edit, sales.log, derived from sales.uld.
    EXPECT_EQ(FRequests[0].Text, dir.Path("sales.log"));
    // Filters are given as "description|pattern".
    EXPECT_EQ(FRequests[0].Value, QStringLiteral("Log files (*.log)|*.log"));
    EXPECT_EQ(FRequests[1].Kind, TDialogKind::SaveFile);
    EXPECT_EQ(FRequests[1].Text, dir.Path("sales") + NativeBatchFileExtension());
    EXPECT_EQ(FRequests[1].Value, NativeBatchFileExtension() == QStringLiteral(".bat")
                                      ? QStringLiteral("Batch files (*.bat)|*.bat")
                                      : QStringLiteral("Shell scripts (*.sh)|*.sh"));
    // Cancelled: the edit keeps its file.
    Click(browseLog);
    EXPECT_EQ(logFile->text(), dir.Path("night.log"));

    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty()) << "choosing a file writes nothing";
}
