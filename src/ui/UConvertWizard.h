#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QEventLoop;
class TConvertDlg;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TConvertUIPackage;
class TSummaryDlg;
class TWizardDlg;

// A conversion prepared page by page over one session: source page(s), the
// destination page, for many-to-many the item-map page, the summary page
// and the run page. Exactly one page is visible at a time; closing any page
// closes them all and ends the wizard. The three concrete wizards add their
// source pages and their Next rules.
class TConvertWizard
{
public:
    virtual ~TConvertWizard();

    // The wizard of the convert type, built in its fixed order: pages and
    // their events, UI package, session, view configuration, steps.
    static std::unique_ptr<TConvertWizard> Create(const TConvertTypeOptions &options);

    // Shows the first page and returns once every page has closed.
    int Execute();
    // Loads a session file into the session and every controller, then
    // shows the summary page until every page has closed.
    void OpenSession(const QString &fileName);
    // The same without waiting: the first page (or, after LoadSession, the
    // summary page) is shown and the caller's event loop drives the wizard.
    void Start();
    void LoadSession(const QString &fileName);
    bool IsFinished() const { return FFinished; }

    TConvertTypeOptions &ConvertTypeOptions() const { return *FConvertType; }
    TConvertSession &Session() const { return *FSession; }
    TConvertUIPackage &UIPackage() const { return *FUIPackage; }
    TConvertSessionViewConfiguration &ViewConfiguration() const { return *FViewConfig; }
    const QStringList &Steps() const { return FSteps; }
    const std::vector<std::unique_ptr<TWizardDlg>> &Pages() const { return FPages; }
    TWizardDlg *DestPage() const { return FDestPage; }
    TSummaryDlg *SummaryPage() const { return FSummaryPage; }
    TConvertDlg *RunPage() const { return FRunPage; }
    // The page shown now; null when none is.
    TWizardDlg *CurrentPage() const;

protected:
    explicit TConvertWizard(const TConvertTypeOptions &options);

    virtual void CreateSourcePages() = 0;
    virtual void CreateMapPage() {}
    virtual void FillStepNames() = 0;
    virtual void BindUIPackages() = 0;
    virtual void AfterCreateSession() {}
    virtual void AfterCreateUIPackage() {}
    virtual void DestNext() = 0;
    virtual void ShowSummaryModal();

    // Binds the packages of a conversion into one table: the source on
    // `sourcePage`, destination and field map on the destination page, rows,
    // options and preview on the summary page, the run on the run page.
    void BindOneTablePackages(TWizardDlg *sourcePage);
    // Adds a page in page order (owned).
    TWizardDlg *AddPage(std::unique_ptr<TWizardDlg> page);
    // A page from the factory by dialog role and item type.
    std::unique_ptr<TWizardDlg> NewPage(const QString &itemType, const QString &role) const;
    // Shows `next` in front and hides `current`.
    void MovePage(TWizardDlg *current, TWizardDlg *next);
    // ShowSummary on the summary page, then moves there from `current`.
    void ShowSummaryFrom(TWizardDlg *current);

    QStringList FSteps;

private:
    void Build();
    void WireEvents();
    void BackFrom(TWizardDlg *page);
    void PageClosed(TWizardDlg *page);
    void RunConversion();

    std::unique_ptr<TConvertTypeOptions> FConvertType;
    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TConvertUIPackage> FUIPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FViewConfig;
    std::vector<std::unique_ptr<TWizardDlg>> FPages;
    TWizardDlg *FDestPage = nullptr;
    TSummaryDlg *FSummaryPage = nullptr;
    TConvertDlg *FRunPage = nullptr;
    bool FClosing = false;
    bool FFinished = false;
    QEventLoop *FLoop = nullptr;  // while Execute waits
};

// The convert type of a main-window kind (TConvertKind order: collection to
// table, query to table, collections to tables, similar collections to one
// table).
QString ConvertTypeOfKind(int kind);
// Runs a new wizard of the convert type, or, with a session file, the
// wizard of that session on its summary page; returns when it has closed.
void RunConvertWizard(const QString &convertType, const QString &sessionFile = QString());
