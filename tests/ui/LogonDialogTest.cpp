/*
 * Drives the logon dialog through its real widgets to check the MongoDB source page and the Oracle
 * and PostgreSQL target pages: field checks, connect and failure status, saved logons with
 * enciphered passwords, database listing, SSH tunnelling and help links. The LogonDialog fixture
 * builds and shows a fresh dialog for each test from the shared object factories. Its helpers find
 * controls by object name, so a renamed widget fails with that name in the message. Tests that
 * need a live server skip through REQUIRE_PEER. OracleLogon points the OCI library and TNS_ADMIN
 * at a temporary directory through environment variables before the dialog is built. Shown
 * messages, confirmation answers and opened links go through the base fixture's FMessages,
 * FConfirm and FOpenedUrls.
 */
#include "UiTestSupport.h"

#include "TestSupport.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoLogonOption.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UPasswordCipher.h"
#include "platform/USettingsStore.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBLogonOption.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UMainForm.h"
#include "ui/UMongoLogonForm.h"
#include "ui/UOracleLogonForm.h"
#include "ui/UPostgresLogonForm.h"
#include "ui/UVantorelLogonForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

namespace {
// Fixture owning one shown logon dialog per test, with helpers that reach into its pages by object
// name.
class LogonDialog : public UiTest
{
protected:
    // The base SetUp runs first so the object factories exist before the dialog is built from
    // them.
    void SetUp() override
    {
        UiTest::SetUp();
        FDialog = std::make_unique<TVantorelLogonForm>(*MongoObjectFactory(), *DBObjectFactory());
        FDialog->show();
        // Waiting for exposure makes sure the window is mapped before clicks and key presses are
        // sent, since focus and visibility checks depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base TearDown so it never outlives the factories it
        // was built from.
        FDialog.reset();
        UiTest::TearDown();
    }

    // Searches every descendant of page, not only direct children. A missing control records a
    // non-fatal failure naming it and returns null.
    template <typename T = QWidget>
    T *Control(QWidget *page, const char *name) const
    {
        T *control = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QWidget *Mongo() const { return FDialog->MongoPage(); }
    QString MongoStatus() const { return Control<QLabel>(Mongo(), "lblConnect")->text(); }
    // TargetPage follows the chosen target kind, so after ChoosePostgres this reads the PostgreSQL
    // page's label.
    QString TargetStatus() const { return Control<QLabel>(FDialog->TargetPage(), "lblConnect")->text(); }
    // Tab 0 holds the MongoDB page and tab 1 the current target page.
    QTabWidget *Pages() const { return FDialog->findChild<QTabWidget *>(QStringLiteral("pgLogon")); }

    // The server is always the loopback address. Empty user and password strings leave the fields
    // blank, for the server that runs without users.
    void FillMongo(int port, const QString &user, const QString &password, const QString &database)
    {
        TypeInto(Control(Mongo(), "edServer"), QStringLiteral("127.0.0.1"));
        TypeInto(Control(Mongo(), "edtPort"), QString::number(port));
        TypeInto(Control(Mongo(), "edUsername"), user);
        TypeInto(Control(Mongo(), "edPassword"), password);
        auto *database_ = Control<QComboBox>(Mongo(), "cbbDatabase");
        // The database box is an editable combo, so its text is selected and deleted first;
        // keyClicks alone would append to whatever is there.
        database_->lineEdit()->selectAll();
        QTest::keyClick(database_->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(database_->lineEdit(), database);
    }

    // Opens the target tab and presses Down on the kind combo, moving from the first kind (Oracle,
    // per the default tab text) to the next. The dialog is expected to swap in the PostgreSQL
    // page. The ASSERT only leaves this helper on failure, not the calling test.
    void ChoosePostgres()
    {
        Click(Pages()->tabBar());
        Pages()->setCurrentIndex(1);
        auto *kind = FDialog->findChild<QComboBox *>(QStringLiteral("cbbTargetKind"));
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down);
        ASSERT_NE(qobject_cast<TPostgresLogonForm *>(FDialog->TargetPage()), nullptr);
    }

    // Connection fields come from the QM_PG_* environment variables. The password is a parameter
    // so a test can try a wrong one first.
    void FillPostgres(const QString &password)
    {
        QWidget *page = FDialog->TargetPage();
        TypeInto(Control(page, "edtServer"), qEnvironmentVariable("QM_PG_HOST"));
        TypeInto(Control(page, "edtPort"), qEnvironmentVariable("QM_PG_PORT"));
        TypeInto(Control(page, "edtDatabase"), qEnvironmentVariable("QM_PG_DATABASE"));
        TypeInto(Control(page, "edtUsername"), qEnvironmentVariable("QM_PG_USER"));
        TypeInto(Control(page, "edtPassword"), password);
    }

    std::unique_ptr<TVantorelLogonForm> FDialog;
};
} // namespace

// btConnect is the dialog's own OK button, and btnConnect is each page's connect button.
TEST_F(LogonDialog, OkAsksForTheSideThatIsNotLoggedOnYet)
{
    REQUIRE_PEER(MongoPort() > 0, "the MongoDB test server");
    EXPECT_EQ(FDialog->windowTitle(), QStringLiteral("Quillmere Logon"));
    EXPECT_EQ(Pages()->tabText(0), QStringLiteral("Mongo (Source)"));
    EXPECT_EQ(Pages()->tabText(1), QStringLiteral("Oracle (Target)"));
    EXPECT_EQ(MongoStatus(), QStringLiteral("Not Connected."));

    // OK with nothing connected is expected to name MongoDB, switch back to tab 0 and keep the
    // dialog open.
    Pages()->setCurrentIndex(1);
    Click(FDialog->findChild<QPushButton *>(QStringLiteral("btConnect")));
    EXPECT_EQ(FMessages.last(), QStringLiteral("Quillmere: Please log on to MongoDB"));
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_TRUE(FDialog->isVisible());

    // Once MongoDB is connected, OK is expected to ask for the target instead, move to tab 1 and
    // still not close.
    FillMongo(MongoPort(), {}, {}, QStringLiteral("test"));
    Click(Control(Mongo(), "btnConnect"));
    EXPECT_EQ(MongoStatus(), QStringLiteral("Connected."));
    Click(FDialog->findChild<QPushButton *>(QStringLiteral("btConnect")));
    EXPECT_EQ(FMessages.last(), QStringLiteral("Quillmere: Please log on to target Oracle"));
    EXPECT_EQ(Pages()->currentIndex(), 1);
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_FALSE(FDialog->BothConnected());
}

TEST_F(LogonDialog, MongoWrongPasswordThenTheRightOneAndTheSavedPasswordIsEnciphered)
{
    REQUIRE_PEER(MongoAuthPort() > 0, "the MongoDB test server with users");
    FillMongo(MongoAuthPort(), QStringLiteral("reader"), QStringLiteral("wrong-pw"), QStringLiteral("test"));
    // Save-password is ticked before the failing attempt, so the check below also shows that a
    // refused logon is not kept.
    Click(Control(Mongo(), "chkSavePassword"));
    Click(Control(Mongo(), "btnConnect"));
    EXPECT_EQ(MongoStatus(), QStringLiteral("Cannot Connect."));
    ASSERT_FALSE(FMessages.isEmpty());
    EXPECT_FALSE(MongoObjectFactory()->GetConnection().IsConnected());
    // The count is taken here so the second, successful attempt can be shown to add no message.
    const int messages = FMessages.size();

    TypeInto(Control(Mongo(), "edPassword"), QStringLiteral("reader-pw"));
    Click(Control(Mongo(), "btnConnect"));
    EXPECT_EQ(MongoStatus(), QStringLiteral("Connected.")) << FMessages.join(u'\n').toStdString();
    EXPECT_EQ(FMessages.size(), messages);
    EXPECT_TRUE(MongoObjectFactory()->GetConnection().IsConnected());

    // The recent logon keeps the password only enciphered.
    TMongoLogonOption option;
    const QStringList names = option.GetSavedNames();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0], QStringLiteral("reader@127.0.0.1:%1:test").arg(MongoAuthPort()));
    // The stored Password value must equal the cipher of the plain text, not the plain text
    // itself.
    EXPECT_EQ(TSettingsStore(option.GetEntryKey(names[0])).ReadString(QStringLiteral("Password")),
              EncryptPassword(QStringLiteral("reader-pw")));
    // The user-scope native settings file is read as raw bytes, so the plain password must not
    // appear anywhere in it.
    const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brindlex"),
                                   QStringLiteral("Quillmere"))
                             .fileName();
    EXPECT_FALSE(TestSupport::ReadFile(file).contains("reader-pw"));

    // A new page fills itself from the recent logon, password included.
    TMongoLogonForm again(MongoObjectFactory()->GetLogon());
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("edPassword"))->text(), QStringLiteral("reader-pw"));
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("edUsername"))->text(), QStringLiteral("reader"));
}

TEST_F(LogonDialog, MongoDatabaseListIsFetchedOnceForTheSameText)
{
    REQUIRE_PEER(MongoPort() > 0, "the MongoDB test server");
    FillMongo(MongoPort(), {}, {}, QStringLiteral("test"));
    auto *database = Control<QComboBox>(Mongo(), "cbbDatabase");
    // Six pixels from the right edge at half height is meant to hit the drop-down arrow; a 200 by
    // 24 box gives the point (194, 12).
    const QPoint arrow(database->width() - 6, database->height() / 2);
    QTest::mouseClick(database, Qt::LeftButton, {}, arrow);
    database->hidePopup();
    QTest::mouseClick(database, Qt::LeftButton, {}, arrow);
    database->hidePopup();
    // Opening the list twice with unchanged text is expected to query the server only once.
    EXPECT_EQ(FDialog->MongoPage()->DatabaseListFetches(), 1);
    EXPECT_GT(database->count(), 0);

    // Select-all followed by typing replaces the text with "other", and the changed text is
    // expected to force a second fetch.
    database->lineEdit()->selectAll();
    QTest::keyClicks(database->lineEdit(), QStringLiteral("other"));
    QTest::mouseClick(database, Qt::LeftButton, {}, arrow);
    database->hidePopup();
    EXPECT_EQ(FDialog->MongoPage()->DatabaseListFetches(), 2);
}

TEST_F(LogonDialog, ListingTheDatabasesLeavesTheOpenConnectionAlone)
{
    REQUIRE_PEER(MongoPort() > 0, "the MongoDB test server");
    FillMongo(MongoPort(), {}, {}, QStringLiteral("test"));
    Click(Control(Mongo(), "btnConnect"));
    ASSERT_TRUE(MongoObjectFactory()->GetConnection().IsConnected());
    // Called directly rather than through the drop-down, right after the application's own
    // connection opened.
    FDialog->MongoPage()->FetchDatabaseNames();
    EXPECT_EQ(FDialog->MongoPage()->DatabaseListFetches(), 1);
    // The list comes over a connection of its own: the application's is
    // still open and still in its database.
    EXPECT_TRUE(MongoObjectFactory()->GetConnection().IsConnected());
    EXPECT_EQ(MongoObjectFactory()->GetConnection().Database, QStringLiteral("test"));
}

// Needs no server: only how the page copies its fields into an option is checked.
TEST_F(LogonDialog, BlanksAroundAPasswordArePartOfIt)
{
    TMongoLogonOption mongo;
    TypeInto(Control(Mongo(), "edPassword"), QStringLiteral(" pw "));
    TypeInto(Control(Mongo(), "edUsername"), QStringLiteral(" ann "));
    FDialog->MongoPage()->SaveToOption(mongo);
    EXPECT_EQ(mongo.Password, QStringLiteral(" pw "));
    // The username is trimmed while the password is kept exactly as typed, blanks included.
    EXPECT_EQ(mongo.Username, QStringLiteral("ann"));
}

TEST_F(LogonDialog, PostgresWrongPasswordThenTheRightOne)
{
    REQUIRE_PEER(HasPostgres(), "PostgreSQL");
    ChoosePostgres();
    EXPECT_EQ(Pages()->tabText(1), QStringLiteral("PostgreSQL (Target)"));
    FillPostgres(QStringLiteral("not-the-password"));
    Click(Control(FDialog->TargetPage(), "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Cannot Connect."));
    ASSERT_FALSE(FMessages.isEmpty());
    // The failure message must mention the password, which tells an authentication refusal apart
    // from other connection errors.
    EXPECT_TRUE(FMessages.last().contains(QStringLiteral("password"))) << FMessages.last().toStdString();
    EXPECT_FALSE(DBObjectFactory()->GetConnection().Connected());

    TypeInto(Control(FDialog->TargetPage(), "edtPassword"), qEnvironmentVariable("QM_PG_PASSWORD"));
    Click(Control(FDialog->TargetPage(), "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Connected.")) << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(DBObjectFactory()->GetConnection().Connected());
    // The kind of an open connection cannot be switched.
    EXPECT_FALSE(FDialog->findChild<QComboBox *>(QStringLiteral("cbbTargetKind"))->isEnabled());
}

namespace {
// One row per Oracle field check. An empty string leaves that field blank, Message lacks the title
// prefix, and Focus names the control expected to take focus.
struct OracleCheck
{
    // Chooses rbTCPIP when true and rbOCI otherwise. The OCI row fills only the alias, and the TCP
    // rows leave it empty.
    bool Tcp;
    const char *User;
    const char *Password;
    const char *Server;
    const char *Port;
    const char *Sid;
    const char *Alias;
    const char *Message;
    const char *Focus;
};
} // namespace

TEST_F(LogonDialog, OracleChecksTheFieldsInOrderAndFocusesTheOffendingOne)
{
    Pages()->setCurrentIndex(1);
    QWidget *page = FDialog->OraclePage();
    // Each TCP row blanks one field and fills all earlier ones, which pins the order of checks:
    // username, password, server, port, database. The OCI row leaves server, port and SID blank
    // yet expects the alias message, so TCP fields are not checked in OCI mode.
    const OracleCheck cases[] = {
        {true, "", "pw", "h", "1521", "orcl", "", "Please input Username", "edtUsername"},
        {true, "u", "", "h", "1521", "orcl", "", "Please input Password", "edtPassword"},
        {true, "u", "pw", "", "1521", "orcl", "", "Please input Server IP", "edtServer"},
        {true, "u", "pw", "h", "", "orcl", "", "Please input Port", "edtPort"},
        {true, "u", "pw", "h", "1521", "", "", "Please input Database", "edtDatabase"},
        {false, "u", "pw", "", "", "", "", "Please select or input Database", "cbbAliases"},
    };
    for (const OracleCheck &c : cases) {
        SCOPED_TRACE(c.Message);
        Click(Control(page, c.Tcp ? "rbTCPIP" : "rbOCI"));
        TypeInto(Control(page, "edtUsername"), QLatin1String(c.User));
        TypeInto(Control(page, "edtPassword"), QLatin1String(c.Password));
        if (c.Tcp) {
            TypeInto(Control(page, "edtServer"), QLatin1String(c.Server));
            TypeInto(Control(page, "edtPort"), QLatin1String(c.Port));
            TypeInto(Control(page, "edtDatabase"), QLatin1String(c.Sid));
        } else {
            // The alias box is editable, so its text is set directly rather than by choosing an
            // item.
            Control<QComboBox>(page, "cbbAliases")->setEditText(QLatin1String(c.Alias));
        }
        // Cleared so each click must yield exactly one message, the expected one.
        FMessages.clear();
        Click(Control(page, "btnConnect"));
        EXPECT_EQ(FMessages, QStringList({QStringLiteral("Quillmere: ") + QLatin1String(c.Message)}));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A focused widget without a name, such as a combo's inner line edit, is reported by its
        // parent's name. This is how the OCI row matches cbbAliases.
        const QString focused = focus->objectName().isEmpty() && focus->parentWidget()
                                    ? focus->parentWidget()->objectName()
                                    : focus->objectName();
        EXPECT_EQ(focused, QLatin1String(c.Focus));
    }
    // No row may leave a target connection open.
    EXPECT_FALSE(DBObjectFactory()->GetConnection().Connected());
}

namespace {
// The Oracle page against the fake OCI library (tools/fakeoci).
class OracleLogon : public LogonDialog
{
protected:
    // Everything the OCI library and TNS lookup read is placed in the temporary directory before
    // LogonDialog::SetUp builds the dialog.
    void SetUp() override
    {
        const QString library = TestSupport::FakeOciLibrary();
        // A failed ASSERT here ends SetUp, and gtest then does not run the test body.
        ASSERT_FALSE(library.isEmpty()) << "the fake OCI library is not built (ninja fakeoci)";
        qputenv("QUILLMERE_OCI_LIBRARY", library.toLocal8Bit());
        qputenv("FAKEOCI_LOG", FDir.Path(QStringLiteral("oci.log")).toLocal8Bit());
        qputenv("FAKEOCI_SCRIPT", FDir.Path(QStringLiteral("oci.script")).toLocal8Bit());
        qputenv("TNS_ADMIN", FDir.Path().toLocal8Bit());
        // An empty script leaves the OCI library with no scripted errors, which lets logons
        // succeed.
        TestSupport::WriteFile(FDir.Path(QStringLiteral("oci.script")), QByteArray());
        // The tnsnames file mixes a commented alias, a .WORLD alias and a multi-line entry with
        // nested parentheses. The alias test expects only "A" and "B.X.Y" from it.
        TestSupport::WriteFile(FDir.Path(QStringLiteral("tnsnames.ora")),
                               "# aliases of the test\n"
                               "  # COMMENTED = (DESCRIPTION = (ADDRESS = (HOST = x)))\n"
                               "A.WORLD = (DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = a)(PORT = 1521)))\n"
                               "  (CONNECT_DATA = (SERVICE_NAME = a)))\n"
                               "B.X.Y =\n (DESCRIPTION =\n  (ADDRESS = (HOST = b)(PORT = 1521))\n"
                               "  (CONNECT_DATA = (SID = (nested))))\n");
        LogonDialog::SetUp();
    }

    // The dialog goes first so nothing still holds the library while the variables are removed.
    void TearDown() override
    {
        LogonDialog::TearDown();
        for (const char *name : {"QUILLMERE_OCI_LIBRARY", "FAKEOCI_LOG", "FAKEOCI_SCRIPT", "TNS_ADMIN"})
            qunsetenv(name);
    }

    QString OciLog() const { return QString::fromUtf8(TestSupport::ReadFile(FDir.Path(QStringLiteral("oci.log")))); }

    // Constructed with the fixture, so its path is ready when SetUp runs.
    TestSupport::TempDir FDir;
};
} // namespace

TEST_F(OracleLogon, AliasesComeFromTnsnamesAndATypedAliasIsUsedAsTyped)
{
    Pages()->setCurrentIndex(1);
    QWidget *page = FDialog->OraclePage();
    Click(Control(page, "rbOCI"));
    auto *aliases = Control<QComboBox>(page, "cbbAliases");
    QStringList items;
    for (int i = 0; i < aliases->count(); ++i)
        items << aliases->itemText(i);
    // The commented entry is skipped and "A.WORLD" is listed as "A", while "B.X.Y" keeps its dots.
    EXPECT_EQ(items, QStringList({"A", "B.X.Y"}));
    // In OCI mode the server field is hidden and the alias box shown.
    EXPECT_FALSE(Control(page, "edtServer")->isVisible());
    EXPECT_TRUE(aliases->isVisible());

    TypeInto(Control(page, "edtUsername"), QStringLiteral("scott"));
    TypeInto(Control(page, "edtPassword"), QStringLiteral("tiger"));
    aliases->setFocus();
    // An alias missing from the list is typed over the box's text and must reach the OCI library
    // unchanged as dblink=SALES.
    aliases->lineEdit()->selectAll();
    QTest::keyClicks(aliases->lineEdit(), QStringLiteral("SALES"));
    Click(Control(page, "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Connected.")) << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(OciLog().contains(QStringLiteral("dblink=SALES"))) << OciLog().toStdString();
}

TEST_F(OracleLogon, RefusedLogonThenAcceptedOneThroughTcpIp)
{
    // The script makes the next logon fail with this ORA-01017 text, which the test expects to see
    // in the shown message.
    TestSupport::WriteFile(FDir.Path(QStringLiteral("oci.script")),
                           "logon-error ORA-01017: invalid username/password; logon denied\n");
    Pages()->setCurrentIndex(1);
    QWidget *page = FDialog->OraclePage();
    Click(Control(page, "rbTCPIP"));
    EXPECT_TRUE(Control(page, "edtServer")->isVisible());
    TypeInto(Control(page, "edtServer"), QStringLiteral("dbhost"));
    TypeInto(Control(page, "edtPort"), QStringLiteral("1521"));
    TypeInto(Control(page, "edtDatabase"), QStringLiteral("orcl"));
    TypeInto(Control(page, "edtUsername"), QStringLiteral("scott"));
    TypeInto(Control(page, "edtPassword"), QStringLiteral("wrong"));
    Click(Control(page, "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Cannot Connect."));
    ASSERT_FALSE(FMessages.isEmpty());
    EXPECT_TRUE(FMessages.last().contains(QStringLiteral("ORA-01017"))) << FMessages.last().toStdString();

    // Emptying the script lets the retry with the right password succeed.
    TestSupport::WriteFile(FDir.Path(QStringLiteral("oci.script")), QByteArray());
    TypeInto(Control(page, "edtPassword"), QStringLiteral("tiger"));
    Click(Control(page, "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Connected.")) << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(DBObjectFactory()->GetConnection().Connected());
}

TEST_F(LogonDialog, PostgresThroughAnSshTunnelAsksAboutTheHostKeyFirst)
{
    REQUIRE_PEER(HasPostgres(), "PostgreSQL");
    REQUIRE_PEER(!qEnvironmentVariableIsEmpty("QM_SSH_PORT"), "the test sshd");
    // Routes the host-key question through the dialog hooks, so FConfirm decides the answer.
    InstallWindowApplication();
    ChoosePostgres();
    FillPostgres(qEnvironmentVariable("QM_PG_PASSWORD"));
    QWidget *page = FDialog->TargetPage();
    auto *ssh = Control<QGroupBox>(page, "gbSSH");
    // A checkable group box toggles only on its title checkbox, so the checkbox rectangle is taken
    // from the style and clicked at its centre.
    QStyleOptionGroupBox option;
    option.initFrom(ssh);
    option.subControls = QStyle::SC_GroupBoxCheckBox;
    option.text = ssh->title();
    option.features = QStyleOptionFrame::None;
    const QRect box = ssh->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, ssh);
    QTest::mouseClick(ssh, Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(ssh->isChecked());
    TypeInto(Control(page, "edtSSHHost"), qEnvironmentVariable("QM_SSH_HOST"));
    TypeInto(Control(page, "edtSSHPort"), qEnvironmentVariable("QM_SSH_PORT"));
    TypeInto(Control(page, "edtSSHUsername"), qEnvironmentVariable("QM_SSH_USER"));
    TypeInto(Control(page, "edtSSHPassword"), qEnvironmentVariable("QM_SSH_PASSWORD"));

    // An unknown key refused: no connection.
    FConfirm = false;
    Click(Control(page, "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Cannot Connect."));
    ASSERT_FALSE(FMessages.isEmpty());
    // The refused attempt must have asked about the host key exactly once.
    EXPECT_TRUE(FMessages.filter(QStringLiteral("SSH Host Key: ")).size() == 1) << FMessages.join(u'\n').toStdString();
    EXPECT_FALSE(DBObjectFactory()->GetConnection().Connected());

    FConfirm = true;
    Click(Control(page, "btnConnect"));
    EXPECT_EQ(TargetStatus(), QStringLiteral("Connected.")) << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(DBObjectFactory()->GetConnection().Connected());
    // A second question is counted, so a refused key is not remembered and is asked about again.
    EXPECT_EQ(FMessages.filter(QStringLiteral("SSH Host Key: ")).size(), 2);
    // The recent logon is named after the database, not the tunnel's end.
    EXPECT_EQ(DBObjectFactory()->GetLogon().GetLogonOption().GetSavedNames(),
              QStringList({QStringLiteral("%1@%2:%3:%4")
                               .arg(qEnvironmentVariable("QM_PG_USER"), qEnvironmentVariable("QM_PG_HOST"),
                                    qEnvironmentVariable("QM_PG_PORT"), qEnvironmentVariable("QM_PG_DATABASE"))}));
}

// Three help clicks: the dialog's button on tab 0, the dialog's button on tab 1, then the Oracle
// page's own button.
TEST_F(LogonDialog, HelpOpensThePageOfTheCurrentLogonPage)
{
    Click(FDialog->findChild<QPushButton *>(QStringLiteral("btnHelp")));
    Pages()->setCurrentIndex(1);
    Click(FDialog->findChild<QPushButton *>(QStringLiteral("btnHelp")));
    Click(Control(FDialog->OraclePage(), "btnHelp"));
    ASSERT_EQ(FOpenedUrls.size(), 3);
    // Help for tab 0 is the MongoDB page, and both later clicks open the Oracle page, so the
    // dialog button follows the current tab.
    EXPECT_TRUE(FOpenedUrls[0].endsWith(QStringLiteral("/help/logon/mongo_logon.html"))) << FOpenedUrls[0].toStdString();
    EXPECT_TRUE(FOpenedUrls[1].endsWith(QStringLiteral("/help/logon/oracle_logon.html"))) << FOpenedUrls[1].toStdString();
    EXPECT_TRUE(FOpenedUrls[2].endsWith(QStringLiteral("/help/logon/oracle_logon.html"))) << FOpenedUrls[2].toStdString();
}
