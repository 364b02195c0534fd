/*
 * Builds the application's main window and runs its session: the constructor assembles the trees,
 * tab strip, menus and toolbar in a fixed order; the first show prompts for logon; and logon and
 * logoff switch every conversion, session and query command on or off together. The MongoDB and
 * target sides each get an object view that fills a tree and a form manager that opens query and
 * conversion windows in the pager. The same QAction objects sit in the menus, toolbar drop-downs
 * and tree pop-ups, so enabling one enables it everywhere. InstallWindowApplication registers this
 * window as the GUI runner, along with the error and SSH host-key prompts.
 */
#include "ui/UMainForm.h"

#include "app/UVantorel.h"
#include "app/UVersionInfo.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/USSHHostKey.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBFacade.h"
#include "ui/UDBObjectView.h"
#include "ui/UDialogFactory.h"
#include "ui/UConvertWizard.h"
#include "ui/UDialogService.h"
#include "ui/UFormManager.h"
#include "ui/UHelp.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/UMDIPager.h"
#include "ui/UMongoObjectView.h"
#include "ui/UStartTaskDlg.h"
#include "ui/UVantorelInfoDlg.h"
#include "ui/UVantorelLogonForm.h"
#include "ui/UWaitCursor.h"
#include "ui/ui_UMainForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {
// One entry per conversion kind: the open-file filter and default extension of its session file.
struct TSessionKind
{
    const char *Filter;
    const char *Extension;
};

// Indexed by the same kind number as ConvertActions and SessionActions, so entry 0 belongs to
// Collection To Table and entry 3 to Similar Collections To 1 Table.
const TSessionKind kSessionKinds[kConvertKindCount] = {
    {"Convert Collection To Table Session File (*.uld)|*.uld", "uld"},
    {"Convert Qeury To Table Session File (*.ulq)|*.ulq", "ulq"},
    {"Convert Collectoins To Tables Session File (*.ula)|*.ula", "ula"},
    {"Convert Similar Collection To 1 Table Session File (*.uls)|*.uls", "uls"},
};

const char *const kSqlFilter = "Sql File (*.sql)|*.sql";

// Returns the process-wide MongoDB factory, turning a missing factory into an Exception, so no
// caller has to test for null.
TMongoObjectFactory &MongoFactory()
{
    TMongoObjectFactory *factory = MongoObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The MongoDB object factory is not created."));
    return *factory;
}

// Same contract as MongoFactory, for the target database factory.
TDBObjectFactory &TargetFactory()
{
    TDBObjectFactory *factory = DBObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The target object factory is not created."));
    return *factory;
}

// Adds a menu-only toolbar button that starts disabled; SetLoggedOnState enables it.
QToolButton *DropDownButton(QToolBar *bar, const char *name, const QString &hint, const QIcon &icon, QMenu *menu)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setMenu(menu);
    // The body opens the menu too.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setEnabled(false);
    bar->addWidget(button);
    return button;
}
} // namespace

// Throws through MongoFactory or TargetFactory if either factory has not been created.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), FUi(std::make_unique<Ui::TMainForm>())
{
    FUi->setupUi(this);
    // The window is built on the stack by the GUI runner, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The wizards' "Create New Table" opens the dialog of this window.
    InstallCreateTableDialog();
    FUi->pnlBg->setMinimumWidth(120);
    // Wide enough for both page captions ("Mongo (Source)", "PostgreSQL (Target)").
    FUi->splMain->setSizes({280, 952 - 280});
    FUi->splMain->setStretchFactor(1, 1);
    FUi->tvSourceDB->setSelectionMode(QAbstractItemView::SingleSelection);
    FUi->tvTargetDB->setSelectionMode(QAbstractItemView::SingleSelection);

    FChildStrip = new QTabBar(FUi->pnlChildren);
    FChildStrip->setObjectName(QStringLiteral("pgcChild"));
    FChildStrip->setFixedHeight(25);
    FChildStrip->setExpanding(false);
    FChildStrip->setDocumentMode(true);
    // Places the tab strip above the MDI area, as the first item of the panel's box layout.
    static_cast<QBoxLayout *>(FUi->pnlChildren->layout())->insertWidget(0, FChildStrip);
    FUi->mdiChildren->setViewMode(QMdiArea::SubWindowView);

    FPmMongoTree = new QMenu(this);
    FPmMongoTree->setObjectName(QStringLiteral("pmMongoTree"));
    FPmDBTree = new QMenu(this);
    FPmDBTree->setObjectName(QStringLiteral("pmDBTree"));
    // Both tree pop-ups share the four conversion actions, so their enabled state follows logon
    // and logoff.
    for (QMenu *menu : {FPmMongoTree, FPmDBTree})
        menu->addActions(ConvertActions());

    // The buttons must exist before ConnectActions wires FBtnTaskList and before SetLoggedOffState
    // disables them.
    CreateToolButtons();
    ConnectActions();

    // Window creation, in this order: logon form, dialog factory, the
    // MongoDB side, the target side, captions.
    FLogonForm = new TVantorelLogonForm(MongoFactory(), TargetFactory(), this);
    FDialogFactory = std::make_unique<TDialogFactory>(*this);
    // The pager has to exist before either form manager, because both are given it.
    FPager = new TMDIPager(FUi->mdiChildren, FChildStrip, this);
    FMongoFormManager = std::make_unique<TMongoConvertFormManager>(this, FPager);
    FMongoObjectView = std::make_unique<TMongoObjectView>(FUi->tvSourceDB, FPmMongoTree, this);
    FMongoObjectView->OnViewData = [this] { ViewCollectionData(); };
    FDBFacade = std::make_unique<TDBFacade>(TargetFactory());
    FDBFormManager = std::make_unique<TDBConvertFormManager>(this, FPager);
    FDBObjectView = std::make_unique<TDBObjectView>(FUi->tvTargetDB, FUi->lblSchema, FUi->cbbTargetSchema,
                                                    FPmDBTree, this);
    FDBObjectView->OnViewData = [this] { ViewTableData(); };
    FUi->mniAbout->setText(QStringLiteral("About Quillmere"));
    setWindowTitle(QStringLiteral("Quillmere"));
    SetLoggedOffState();
    UpdateWindowActions();
    // Centres the window on the primary screen's available area; with that area's centre at (960,
    // 520) and a 952×600 window, the top-left moves to (484, 220).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // The views hold pointers into the trees and menus of this window.
    FDBObjectView.reset();
    // The object views are released first, ahead of the other members.
    FMongoObjectView.reset();
    // QWidget's destructor closes the window after our members are gone, and
    // hiding the child windows makes the area report a new active window.
    disconnect(FUi->mdiChildren, nullptr, this, nullptr);
}

// Four actions in the fixed kind order; NewConversion and kSessionKinds use the same index.
QList<QAction *> TMainForm::ConvertActions() const
{
    return {FUi->actCollectionToTable, FUi->actQueryToTable, FUi->actCollectionsToTables,
            FUi->actCollectionsToTable};
}

QList<QAction *> TMainForm::SessionActions() const
{
    return {FUi->actCollectionToTableSession, FUi->actQueryToTableSession, FUi->actCollectionsToTablesSession,
            FUi->actCollectionsToTableSession};
}

void TMainForm::CreateToolButtons()
{
    QToolBar *bar = FUi->tlbMain;
    const QStyle *s = style();
    FUi->actLogon->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
    FUi->actLogoff->setIcon(s->standardIcon(QStyle::SP_DialogNoButton));
    if (QWidget *w = bar->widgetForAction(FUi->actLogon))
        w->setObjectName(QStringLiteral("btnLogon"));
    if (QWidget *w = bar->widgetForAction(FUi->actLogoff))
        w->setObjectName(QStringLiteral("btnLogoff"));

    FPmExport = new QMenu(this);
    FPmExport->setObjectName(QStringLiteral("pmExport"));
    FPmExport->addActions(ConvertActions());
    FPmQuery = new QMenu(this);
    FPmQuery->setObjectName(QStringLiteral("pmQuery"));
    FPmQuery->addAction(FUi->actQueryTarget);
    FPmSession = new QMenu(this);
    FPmSession->setObjectName(QStringLiteral("pmSession"));
    FPmSession->addActions(SessionActions());

    FBtnExport = DropDownButton(bar, "btnExport", QStringLiteral("Import"), s->standardIcon(QStyle::SP_ArrowRight),
                                FPmExport);
    FBtnQuery = DropDownButton(bar, "btnQuery", QStringLiteral("Sql Query"),
                               s->standardIcon(QStyle::SP_FileDialogContentsView), FPmQuery);
    FBtnSession = DropDownButton(bar, "btnSession", QStringLiteral("Open Session File"),
                                 s->standardIcon(QStyle::SP_DialogOpenButton), FPmSession);
    FBtnTaskList = new QToolButton(bar);
    FBtnTaskList->setObjectName(QStringLiteral("btnTaskList"));
    FBtnTaskList->setToolTip(QStringLiteral("Select Task"));
    FBtnTaskList->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    FBtnTaskList->setEnabled(false);
    bar->addWidget(FBtnTaskList);
}

void TMainForm::ConnectActions()
{
    connect(FUi->actLogon, &QAction::triggered, this, &TMainForm::Logon);
    connect(FUi->actLogoff, &QAction::triggered, this, &TMainForm::Logoff);
    connect(FUi->actExit, &QAction::triggered, this, &QWidget::close);
    const QList<QAction *> conversions = ConvertActions();
    const QList<QAction *> sessions = SessionActions();
    // Kind k wires conversion action k to NewConversion(k) and session action k to OpenSession(k).
    for (int kind = 0; kind < kConvertKindCount; ++kind) {
        connect(conversions[kind], &QAction::triggered, this, [this, kind] { NewConversion(kind); });
        connect(sessions[kind], &QAction::triggered, this, [this, kind] { OpenSession(kind); });
    }
    connect(FUi->actQuerySource, &QAction::triggered, this,
            [this] { FMongoFormManager->OpenQueryWindow(QString()); });
    connect(FUi->actQueryTarget, &QAction::triggered, this, [this] {
        // The caption names the target side, e.g. "Target PostgreSQL:"; the source query window
        // gets an empty caption.
        FDBFormManager->OpenQueryWindow(QStringLiteral("Target ") + GetTargetDBName() + u':');
    });
    connect(FUi->actOpenTargetSql, &QAction::triggered, this, &TMainForm::OpenTargetSql);
    connect(FUi->actCreateBatchFile, &QAction::triggered, this, [this] {
        // Errors from the batch-file dialog become an error box here rather than escaping the
        // signal handler.
        try {
            ShowBatchDialog(this);
        } catch (const std::exception &e) {
            TDialogService::Error(this, QString::fromUtf8(e.what()));
        }
    });
    connect(FUi->actViewTableData, &QAction::triggered, this, &TMainForm::ViewTableData);
    connect(FUi->actViewCollectionData, &QAction::triggered, this, &TMainForm::ViewCollectionData);
    connect(FUi->mniDatabaseInfo, &QAction::triggered, this, &TMainForm::ShowDatabaseInfo);
    connect(FUi->mniScheduledTasks, &QAction::triggered, this, [this] { FMongoFormManager->ShowTaskList(); });
    connect(FUi->mniContent, &QAction::triggered, this, [] { OpenHelpTopic(QString()); });
    connect(FUi->mniShowLog, &QAction::triggered, this, [this] { FMongoFormManager->ShowLog(); });
    connect(FUi->mniOpenExceptionFile, &QAction::triggered, this, &TMainForm::OpenExceptionFile);
    connect(FUi->mniAbout, &QAction::triggered, this, &TMainForm::ShowAbout);
    connect(FBtnTaskList, &QToolButton::clicked, this, [this] { FDialogFactory->ShowStartTaskDialog(); });

    // Standard edit actions act on the focused edit control.
    const std::pair<QAction *, const char *> edits[] = {
        {FUi->actEditCut, "cut"},     {FUi->actEditCopy, "copy"},          {FUi->actEditPaste, "paste"},
        {FUi->actEditSelectAll, "selectAll"}, {FUi->actEditUndo, "undo"}, {FUi->actEditDelete, "del"}};
    for (const auto &[action, method] : edits) {
        // Adding the actions to the window lets their shortcuts work even when they are not shown
        // in a menu.
        addAction(action);
        // The method name is copied into a local so the lambda captures the pointer to the string
        // literal, not the loop binding.
        const char *m = method;
        connect(action, &QAction::triggered, this, [this, m] { EditAction(m); });
    }

    QMdiArea *area = FUi->mdiChildren;
    connect(FUi->actWindowArrange, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    connect(FUi->actWindowCascade, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    connect(FUi->actWindowClose, &QAction::triggered, area, &QMdiArea::closeActiveSubWindow);
    connect(FUi->actWindowMinimizeAll, &QAction::triggered, area, [area] {
        for (QMdiSubWindow *child : area->subWindowList())
            child->showMinimized();
    });
    connect(FUi->actWindowTileHorizontal, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    connect(FUi->actWindowTileVertical, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    // The window commands are rechecked whenever the active child changes.
    connect(area, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowActions(); });
}

void TMainForm::UpdateWindowActions()
{
    // All six window commands are enabled only while the MDI area holds at least one child.
    const bool children = !FUi->mdiChildren->subWindowList().isEmpty();
    for (QAction *action : {FUi->actWindowArrange, FUi->actWindowCascade, FUi->actWindowClose,
                            FUi->actWindowMinimizeAll, FUi->actWindowTileHorizontal, FUi->actWindowTileVertical})
        action->setEnabled(children);
}

// Runs the named edit slot on whichever widget has focus; widgets other than line and text edits,
// or no focus at all, are ignored.
void TMainForm::EditAction(const char *method)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
        // QLineEdit has a del() member, which is called directly instead of through the
        // meta-object system.
        if (qstrcmp(method, "del") == 0)
            edit->del();
        else
            QMetaObject::invokeMethod(edit, method);
    } else if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)) {
        // Text edits have no del slot, so inserting an empty string replaces, and so deletes, the
        // current selection.
        if (qstrcmp(method, "del") == 0)
            QMetaObject::invokeMethod(focus, "insertPlainText", Q_ARG(QString, QString()));
        else
            QMetaObject::invokeMethod(focus, method);
    }
}

// The mirror of SetLoggedOffState: Logon is disabled and every other logon-dependent command is
// enabled.
void TMainForm::SetLoggedOnState()
{
    const bool on = true;
    FUi->actLogon->setEnabled(!on);
    for (QAction *action : ConvertActions() + SessionActions())
        action->setEnabled(on);
    for (QAction *action : {FUi->actLogoff, FUi->actQuerySource, FUi->actQueryTarget, FUi->actOpenTargetSql,
                            FUi->actCreateBatchFile})
        action->setEnabled(on);
    for (QWidget *button : {FBtnExport, FBtnSession, FBtnTaskList, FBtnQuery})
        button->setEnabled(on);
    FUi->mniOpenSession->setEnabled(on);
    // The session submenu is disabled both as a menu and through the action that shows it in the
    // menu bar.
    FUi->mniOpenSession->menuAction()->setEnabled(on);
}

void TMainForm::SetLoggedOffState()
{
    FUi->actLogon->setEnabled(true);
    for (QAction *action : ConvertActions() + SessionActions())
        action->setEnabled(false);
    for (QAction *action : {FUi->actLogoff, FUi->actQuerySource, FUi->actQueryTarget, FUi->actOpenTargetSql,
                            FUi->actCreateBatchFile})
        action->setEnabled(false);
    for (QWidget *button : {FBtnExport, FBtnSession, FBtnTaskList, FBtnQuery})
        button->setEnabled(false);
    FUi->mniOpenSession->setEnabled(false);
    FUi->mniOpenSession->menuAction()->setEnabled(false);
}

// Throws if the target factory is missing, so every caption built from it does too.
QString TMainForm::GetTargetDBName() const { return TargetFactory().GetConnection().ProviderName(); }

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later shows, e.g. restoring from minimised, must not prompt for logon again.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // After the window is on screen, so the logon dialog opens in front of it.
    QTimer::singleShot(0, this, &TMainForm::WindowShown);
}

void TMainForm::WindowShown()
{
    // Logon is prompted when either side is disconnected; it runs modally, so the check below sees
    // its result.
    if (!MongoFactory().GetConnection().IsConnected() || !FDBFacade->IsConnected())
        FUi->actLogon->trigger();
    // The start-task dialog is offered only once both connections are up, whether they already
    // were or the logon just made them.
    if (MongoFactory().GetConnection().IsConnected() && FDBFacade->IsConnected())
        FDialogFactory->ShowStartTaskDialogOnce();
}

void TMainForm::Logon()
{
    // A cancelled or failed logon leaves the logged-off state untouched.
    if (!FLogonForm->Execute())
        return;
    SetLoggedOnState();
    TMongoObjectFactory &mongo = MongoFactory();
    {
        TWaitCursor wait;
        // Each tree is filled under its own wait cursor, which is released before the next tab
        // caption changes.
        FMongoObjectView->Fill(mongo);
    }
    FUi->pgDBs->setTabText(0, QStringLiteral("Mongo (Source)"));
    {
        TWaitCursor wait;
        FDBObjectView->Fill(TargetFactory());
    }
    FUi->pgDBs->setTabText(1, GetTargetDBName() + QStringLiteral(" (Target)"));
    // E.g. "Quillmere -- Source Mongo: <title>  Target PostgreSQL: <connection text>".
    setWindowTitle(QStringLiteral("Quillmere -- Source Mongo: ") + mongo.GetLogon().GetConnectionTitle() +
                   QStringLiteral("  Target ") + GetTargetDBName() + QStringLiteral(": ") +
                   FDBFacade->GetConnectionText());
}

void TMainForm::Logoff()
{
    TMongoObjectFactory &mongo = MongoFactory();
    mongo.GetLogon().Disconnect();
    FDBFacade->Logoff();
    // If either side is still connected after the disconnect attempts, the window stays in the
    // logged-on state with its trees and child windows kept.
    if (mongo.GetLogon().IsConnected() || FDBFacade->IsConnected())
        return;
    SetLoggedOffState();
    FMongoObjectView->Clear();
    FDBObjectView->Clear();
    setWindowTitle(QStringLiteral("Quillmere -- Not Logged On"));
    FMongoFormManager->CloseAllForms();
    FDBFormManager->CloseAllForms();
}

// The kind number is turned into a wizard type by ConvertTypeOfKind; no session file is passed.
void TMainForm::NewConversion(int kind) { RunConvertWizard(ConvertTypeOfKind(kind)); }

void TMainForm::OpenSession(int kind)
{
    // kind must lie in 0..kConvertKindCount-1; it is used unchecked as an array index.
    const TSessionKind &session = kSessionKinds[kind];
    const QString file =
        TDialogService::OpenFile(this, QLatin1String(session.Filter), QLatin1String(session.Extension));
    // An empty name means the open dialog was cancelled.
    if (!file.isEmpty())
        OpenSessionInWizard(kind, file);
}

void TMainForm::OpenSessionInWizard(int kind, const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        TDialogService::Error(this, QStringLiteral("The session file does not exist: ") + fileName);
    else
        RunConvertWizard(ConvertTypeOfKind(kind), fileName);
    // These run on both branches, so the main window comes to the front after the error box or the
    // wizard.
    raise();
    activateWindow();
}

void TMainForm::ViewCollectionData()
{
    // An empty name means no collection is selected in the source tree.
    const QString name = FMongoObjectView->GetSelectedCollection();
    if (name.isEmpty()) {
        TDialogService::Information(this, QStringLiteral("Please select a collection."));
        return;
    }
    // For collection "orders" this runs "db.orders.find().limit(20)".
    FMongoFormManager->OpenQueryWindowAndRun(QStringLiteral("db.") + name + QStringLiteral(".find().limit(20)"),
                                             QString());
}

void TMainForm::ViewTableData()
{
    const QString name = FDBObjectView->GetSelectedObject();
    if (name.isEmpty()) {
        TDialogService::Information(this, QStringLiteral("Please select a ") + GetTargetDBName() +
                                              QStringLiteral(" table or view."));
        return;
    }
    const TDBObjectFactory &target = TargetFactory();
    // The dictionary builds the target dialect's select-all statement from the selected schema and
    // object.
    FDBFormManager->OpenQueryWindowAndRun(
        target.GetDictionary().GetSelectAllSql(FDBObjectView->GetSelectedSchema(), name),
        QStringLiteral("Target ") + GetTargetDBName() + u':');
}

void TMainForm::OpenTargetSql()
{
    // Cancelling the file dialog returns an empty name and nothing opens.
    const QString file = TDialogService::OpenFile(this, QLatin1String(kSqlFilter), QStringLiteral("sql"));
    if (file.isEmpty())
        return;
    FDBFormManager->OpenSqlFile(file, QStringLiteral("Target ") + GetTargetDBName() + u':');
}

void TMainForm::OpenExceptionFile()
{
    // The file name is appended to AppDataFolder with no separator added here.
    const QString file = AppPaths::AppDataFolder() + QStringLiteral("exception.log");
    if (!QFileInfo::exists(file)) {
        TDialogService::Information(this, QStringLiteral("No errors were logged: ") + file + QStringLiteral(" does not exist."));
        return;
    }
    // The log is opened through the desktop's handler for local files.
    TDialogService::OpenUrl(QUrl::fromLocalFile(file));
}

void TMainForm::ShowAbout()
{
    TDialogService::Information(this, VersionText(), QStringLiteral("About Quillmere"));
}

void TMainForm::ShowDatabaseInfo()
{
    TVantorelInfoDlg dialog(this);
    dialog.exec();
}

// Must run before the GUI runner starts, because the handlers it installs are used from the main
// window and from conversions.
void InstallWindowApplication()
{
    InstallCreateTableDialog();
    SetErrorReportHandler([](const QString &message) {
        // A conversion runs on a thread of its own; its report is shown on
        // the window thread.
        QMetaObject::invokeMethod(
            qApp, [message] { TDialogService::Error(QApplication::activeWindow(), message, QStringLiteral("Quillmere")); },
            QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    });
    SetSSHHostKeyQuestionHandler([](const QString &question) {
        // The answer is the user's yes or no from the confirm box.
        return TDialogService::Confirm(QApplication::activeWindow(), question, QStringLiteral("SSH Host Key"));
    });
    TVantorel::SetGuiRunner([] {
        QApplication::setApplicationName(QStringLiteral("Quillmere"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quillmere"));
        ReadShowLaunchDialog();
        // The main window lives on the runner's stack until QApplication::exec returns.
        TMainForm form;
        form.show();
        QApplication::exec();
    });
}
