/*
 * Checks the main window. In window mode the application shows it with the logon dialog in front
 * as an owned modal, and its actions, menus, shortcuts and toolbar buttons are enabled or disabled
 * to match the logged-off and logged-on states. Session actions add the file kind's extension, and
 * help, about, log, SSH host-key questions and error reports go through the test's dialog hooks.
 * Modal dialogs reach FOnModal and are recorded in FModalTitles, and file dialog requests are
 * recorded in FRequests and answered from FFiles.
 */
#include "UiTestSupport.h"

#include "app/UApp.h"
#include "platform/ULog.h"
#include "platform/URunMode.h"
#include "targetdb/USSHHostKey.h"
#include "ui/UMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// Started without arguments the application shows its main window and, in
// front of it, the logon dialog. Run once offscreen and once under Xvfb.
TEST_F(UiTest, WindowModeShowsTheMainWindowWithTheLogonDialogInFront)
{
    // Installs window mode so Run shows the main window instead of working from the command line.
    InstallWindowApplication();
    TApp &app = TApp::Instance();
    ASSERT_FALSE(app.IsCmdLineMode());

    QString mainTitle;
    bool mainVisible = false;
    bool dialogOwnedByMain = false;
    bool guiModeDuringRun = false;
    // Runs while the logon dialog is modal, which is the only moment the main window's state can
    // be seen during Run.
    FOnModal = [&](QWidget *modal) {
        guiModeDuringRun = IsGUIMode();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TMainForm *>(w)) {
                mainTitle = form->windowTitle();
                mainVisible = form->isVisible();
                dialogOwnedByMain = modal->parentWidget() == form;
            }
        // Rejecting the logon ends the modal loop. The zero-delay timer then closes the main form
        // once the loop resumes, which lets Run return.
        static_cast<QDialog *>(modal)->reject();
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TMainForm *>(w))
                    w->close();
        });
    };
    app.Run();

    EXPECT_EQ(mainTitle, QStringLiteral("Quillmere"));
    EXPECT_TRUE(mainVisible);
    EXPECT_EQ(FModalTitles, QStringList({QStringLiteral("Quillmere Logon")}));
    EXPECT_TRUE(dialogOwnedByMain);
    EXPECT_TRUE(guiModeDuringRun);
    // GUI mode is on only while Run executes and is off again after it returns.
    EXPECT_FALSE(IsGUIMode());
}

namespace {
// One action's expected caption, tooltip and enabled state in a freshly built, logged-off form.
struct ActionCase
{
    const char *Name;
    const char *Caption;
    const char *Hint;  // null: not checked
    // The logged-on state is expected to be the opposite, except for actExit and the actView
    // actions, which are skipped there.
    bool EnabledLoggedOff;
};

const ActionCase kActions[] = {
    {"actLogon", "Logon", "Logon", true},
    {"actLogoff", "Logoff", "Logoff", false},
    {"actCollectionToTable", "Collection To Table", "Collection To Table", false},
    {"actQueryToTable", "Query To Table", "Query To Table", false},
    {"actCollectionsToTables", "Collections To Tables", "Collections To Tables", false},
    {"actCollectionsToTable", "Similar Collections To 1 Table", "Collections To 1 Table", false},
    {"actCollectionToTableSession", "Collection To Table Session", "Collection To Table Session", false},
    {"actQueryToTableSession", "Query To Table Session", "Query To Table Session", false},
    {"actCollectionsToTablesSession", "Collections To Tables Session", "Collections To Tables Session", false},
    {"actCollectionsToTableSession", "Similar Collections To 1 Table Session",
     "Similar Collections To 1 Table Session", false},
    {"actQuerySource", "Source DB Sql Query", "Source DB Sql Query", false},
    {"actQueryTarget", "Target DB Sql Query", "Target DB Sql Query", false},
    {"actOpenTargetSql", "Open Target Sql File", nullptr, false},
    {"actCreateBatchFile", "Create Batch File", nullptr, false},
    {"actExit", "Exit", nullptr, true},
    {"actViewTableData", "View Table Data", nullptr, true},
    {"actViewCollectionData", "View Table Data", nullptr, true},
};

// Lists a menu's entries by text, with each separator as "-", so whole menus compare as one list.
QStringList MenuItems(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}
} // namespace

TEST_F(UiTest, MainWindowOffersTheActionsMenusAndToolbarOfBothLogonStates)
{
    TMainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillmere"));
    for (const ActionCase &c : kActions) {
        SCOPED_TRACE(c.Name);
        auto *action = form.findChild<QAction *>(QLatin1String(c.Name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QLatin1String(c.Caption));
        if (c.Hint) {
            EXPECT_EQ(action->toolTip(), QLatin1String(c.Hint));
        }
        EXPECT_EQ(action->isEnabled(), c.EnabledLoggedOff);
    }
    const std::pair<const char *, const char *> shortcuts[] = {{"actEditCut", "Ctrl+X"},   {"actEditCopy", "Ctrl+C"},
                                                               {"actEditPaste", "Ctrl+V"}, {"actEditSelectAll", "Ctrl+A"},
                                                               {"actEditUndo", "Ctrl+Z"},  {"actEditDelete", "Del"}};
    // Each shortcut is compared against the key sequence parsed from portable text such as
    // "Ctrl+X".
    for (const auto &[name, keys] : shortcuts)
        EXPECT_EQ(form.findChild<QAction *>(QLatin1String(name))->shortcut(), QKeySequence(QLatin1String(keys))) << name;

    QStringList menus;
    // Menu captions carry & mnemonic markers, which are removed before comparing.
    for (QAction *menu : form.menuBar()->actions())
        menus << menu->text().remove(u'&');
    EXPECT_EQ(menus, QStringList({"File", "Database", "Tools", "Window", "Help"}));
    auto *file = form.findChild<QMenu *>(QStringLiteral("mnuFile"));
    EXPECT_EQ(MenuItems(file),
              QStringList({"Collection To Table", "Query To Table", "Collections To Tables",
                           "Similar Collections To 1 Table", "Target DB Sql Query", "Open Target Sql File",
                           "Open Session", "-", "Exit"}));
    EXPECT_EQ(MenuItems(form.findChild<QMenu *>(QStringLiteral("mnuDatabase"))),
              QStringList({"Logon", "Logoff", "Database Information"}));
    EXPECT_EQ(MenuItems(form.findChild<QMenu *>(QStringLiteral("mnuTools"))),
              QStringList({"Create Batch File", "Scheduled Tasks"}));
    EXPECT_EQ(MenuItems(form.findChild<QMenu *>(QStringLiteral("mnuHelp"))),
              QStringList({"Content", "-", "Show Log", "Open Exception File", "-", "About Quillmere"}));
    auto *window = form.findChild<QMenu *>(QStringLiteral("mnuWindow"));
    EXPECT_EQ(MenuItems(window), QStringList({"Arrange", "Cascade", "Close", "Minimize All", "Tile Horizontally",
                                              "Tile Vertically"}));
    // Every Window menu entry starts disabled.
    for (QAction *action : window->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    const std::pair<const char *, const char *> buttons[] = {
        {"btnExport", "Import"}, {"btnQuery", "Sql Query"}, {"btnSession", "Open Session File"}, {"btnTaskList", "Select Task"}};
    for (const auto &[name, hint] : buttons) {
        auto *button = form.findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip(), QLatin1String(hint));
        EXPECT_FALSE(button->isEnabled()) << name;
    }
    EXPECT_NE(form.findChild<QWidget *>(QStringLiteral("btnLogon")), nullptr);
    EXPECT_FALSE(form.findChild<QMenu *>(QStringLiteral("mniOpenSession"))->menuAction()->isEnabled());
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("pgDBs"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Source MongoDB"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Target DB"));
    EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("cbbTargetSchema"))->isEnabled());
    EXPECT_FALSE(form.ChildStrip()->isVisible());

    // Logged on: exactly the reverse.
    form.SetLoggedOnState();
    for (const ActionCase &c : kActions) {
        // Exit and the view actions keep the same state in both logon states.
        if (QLatin1String(c.Name) == QLatin1String("actExit") || QLatin1String(c.Name).startsWith(QLatin1String("actView")))
            continue;
        EXPECT_EQ(form.findChild<QAction *>(QLatin1String(c.Name))->isEnabled(), !c.EnabledLoggedOff) << c.Name;
    }
    for (const auto &[name, hint] : buttons)
        EXPECT_TRUE(form.findChild<QToolButton *>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(form.findChild<QMenu *>(QStringLiteral("mniOpenSession"))->menuAction()->isEnabled());
    // Returning to logged off brings Logon back and disables Logoff again.
    form.SetLoggedOffState();
    EXPECT_TRUE(form.findChild<QAction *>(QStringLiteral("actLogon"))->isEnabled());
    EXPECT_FALSE(form.findChild<QAction *>(QStringLiteral("actLogoff"))->isEnabled());
}

TEST_F(UiTest, SessionFileTypedWithoutExtensionGetsTheKindsExtension)
{
    TMainForm form;
    form.SetLoggedOnState();
    // The path is typed without an extension, and the file dialog hook hands it back as the chosen
    // file.
    FFiles << QStringLiteral("/tmp/monthly");
    form.findChild<QAction *>(QStringLiteral("actCollectionsToTableSession"))->trigger();
    // Two dialog requests are expected. The first is the open-file one, whose filter takes the
    // form "description|pattern".
    ASSERT_EQ(FRequests.size(), 2);
    EXPECT_EQ(FRequests[0].Kind, TDialogKind::OpenFile);
    EXPECT_EQ(FRequests[0].Value,
              QStringLiteral("Convert Similar Collection To 1 Table Session File (*.uls)|*.uls"));
    // The shown message ends with the path plus the kind's ".uls" extension.
    EXPECT_TRUE(FMessages.last().endsWith(QStringLiteral("/tmp/monthly.uls"))) << FMessages.last().toStdString();
}

TEST_F(UiTest, HelpAboutAndLogOpenWithoutNetwork)
{
    TMainForm form;
    // Content opens the local help index as a URL, with no network involved.
    form.findChild<QAction *>(QStringLiteral("mniContent"))->trigger();
    ASSERT_EQ(FOpenedUrls.size(), 1);
    EXPECT_TRUE(FOpenedUrls[0].endsWith(QStringLiteral("/help/index.html"))) << FOpenedUrls[0].toStdString();
    form.findChild<QAction *>(QStringLiteral("mniAbout"))->trigger();
    ASSERT_FALSE(FMessages.isEmpty());
    // The about text opens with the application name and mentions Qt.
    EXPECT_TRUE(FMessages.last().startsWith(QStringLiteral("About Quillmere: Quillmere "))) << FMessages.last().toStdString();
    EXPECT_TRUE(FMessages.last().contains(QStringLiteral("Qt"))) << FMessages.last().toStdString();
    form.findChild<QAction *>(QStringLiteral("mniShowLog"))->trigger();
    // Show Log opens a modal dialog titled "Log".
    EXPECT_TRUE(FModalTitles.contains(QStringLiteral("Log"))) << FModalTitles.join(u',').toStdString();
}

TEST_F(UiTest, SshHostKeyQuestionAndErrorReportGoThroughDialogs)
{
    InstallWindowApplication();
    // Window mode must have installed a host-key question handler.
    ASSERT_TRUE(SSHHostKeyQuestionHandler());
    FConfirm = false;
    // The handler returns the confirmation answer, first a refusal and then an acceptance.
    EXPECT_FALSE(SSHHostKeyQuestionHandler()(QStringLiteral("Trust the key 7d:be?")));
    FConfirm = true;
    EXPECT_TRUE(SSHHostKeyQuestionHandler()(QStringLiteral("Trust the key 7d:be?")));
    // The question is shown under the "SSH Host Key" title, matching the prefix the SSH logon test
    // counts.
    EXPECT_EQ(FMessages.last(), QStringLiteral("SSH Host Key: Trust the key 7d:be?"));
    // An error report is shown as a message under the application's title.
    ShowErrorReport(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(FMessages.last(), QStringLiteral("Quillmere: ORA-03113: end-of-file on communication channel"));
}
