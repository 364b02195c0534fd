#pragma once

#include <QMainWindow>
#include <memory>

namespace Ui {
class TMainForm;
}

class QAction;
class QMenu;
class QTabBar;
class QToolButton;
class TDBConvertFormManager;
class TDBFacade;
class TDBObjectView;
class TDialogFactory;
class TMDIPager;
class TMongoConvertFormManager;
class TMongoObjectView;
class TVantorelLogonForm;

// The application's only top-level window: the MongoDB and target trees on
// the left, a tab strip over the child windows, and the menus and toolbar
// that log on and off and start the conversions.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void SetLoggedOnState();
    void SetLoggedOffState();
    // The provider name of the target connection ("Oracle", "PostgreSQL").
    QString GetTargetDBName() const;

    // The procedures behind actLogon and actLogoff.
    void Logon();
    void Logoff();

    TVantorelLogonForm *LogonForm() const { return FLogonForm; }
    TDialogFactory &DialogFactory() const { return *FDialogFactory; }
    TMDIPager &Pager() const { return *FPager; }
    TMongoObjectView &MongoObjectView() const { return *FMongoObjectView; }
    TDBObjectView &DBObjectView() const { return *FDBObjectView; }
    QTabBar *ChildStrip() const { return FChildStrip; }
    // The four conversion actions and the four session actions, in the
    // order Collection To Table, Query To Table, Collections To Tables,
    // Similar Collections To 1 Table.
    QList<QAction *> ConvertActions() const;
    QList<QAction *> SessionActions() const;
    // Opens a session file of one of the four kinds (same order) in its wizard.
    void OpenSessionInWizard(int kind, const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateToolButtons();
    void ConnectActions();
    void WindowShown();
    void NewConversion(int kind);
    void OpenSession(int kind);
    void ViewCollectionData();
    void ViewTableData();
    void OpenTargetSql();
    void OpenHelpContent();
    void OpenExceptionFile();
    void ShowAbout();
    void ShowDatabaseInfo();
    void EditAction(const char *method);
    void UpdateWindowActions();

    std::unique_ptr<Ui::TMainForm> FUi;
    QTabBar *FChildStrip = nullptr;
    QToolButton *FBtnExport = nullptr;
    QToolButton *FBtnQuery = nullptr;
    QToolButton *FBtnSession = nullptr;
    QToolButton *FBtnTaskList = nullptr;
    QMenu *FPmExport = nullptr;
    QMenu *FPmQuery = nullptr;
    QMenu *FPmSession = nullptr;
    QMenu *FPmMongoTree = nullptr;
    QMenu *FPmDBTree = nullptr;
    TVantorelLogonForm *FLogonForm = nullptr;  // a child of this window
    std::unique_ptr<TDialogFactory> FDialogFactory;
    TMDIPager *FPager = nullptr;  // a child of this window
    std::unique_ptr<TMongoConvertFormManager> FMongoFormManager;
    std::unique_ptr<TMongoObjectView> FMongoObjectView;
    std::unique_ptr<TDBFacade> FDBFacade;
    std::unique_ptr<TDBConvertFormManager> FDBFormManager;
    std::unique_ptr<TDBObjectView> FDBObjectView;
    bool FShownOnce = false;
};

// Installs the window application as the GUI runner of the application
// object (title "Quillmere", the main window, the message loop until the
// main window closes), the error-report box and the SSH host-key question.
void InstallWindowApplication();
