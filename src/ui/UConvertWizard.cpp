/*
 * Builds and runs a conversion wizard. Create picks the many-to-many, many-to-one or one-to-one
 * subclass and runs Build, which creates the pages and wires their events, then makes the UI
 * package, the session and the view configuration, in that order. Page events send Back, Next,
 * close and run-page actions into the wizard, which moves between pages by showing one page and
 * hiding the other. Execute and OpenSession wait in a local event loop that PageClosed quits once
 * every page has closed, and the destructor tears things down in reverse order.
 */
#include "ui/UConvertWizard.h"

#include "ui/UConvertSessionSaveLoadAgent.h"

#include "app/UConvertSessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "ui/U1To1Wizard.h"
#include "ui/UConvertDlg.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertController.h"
#include "ui/UNTo1Wizard.h"
#include "ui/UNToNWizard.h"
#include "ui/USummaryDlg.h"
#include "ui/UWizardRegistration.h"

#include <QEventLoop>
#include <optional>
#include <QPushButton>

namespace {
TConvertSessionObjectFactory &Factory()
{
    // Throws when the factory has not been created, so every caller can use the returned reference
    // without a null check.
    TConvertSessionObjectFactory *factory = ConvertSessionObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The convert session object factory is not created."));
    return *factory;
}

// The summary and run pages come from their own units; until their classes
// are registered the plain pages stand in.
template <class T>
std::unique_ptr<T> NewPageOr(const QString &className)
{
    // An unregistered qualified name gives a default-constructed T, and a registered class that is
    // not a T raises a cast error. Ownership moves from the RTTI object to the returned pointer
    // only after the cast has succeeded.
    const QString qualified = TRttiUtil::QualifiedName(className);
    if (!TRttiUtil::IsRegistered(qualified))
        return std::make_unique<T>();
    std::unique_ptr<TRttiObject> object = TRttiUtil::CreateInstance(qualified);
    auto *page = dynamic_cast<T *>(object.get());
    if (!page)
        TRttiUtil::RaiseCastError(*object, QLatin1String(T::staticMetaObject.className()));
    object.release();
    return std::unique_ptr<T>(page);
}
} // namespace

std::unique_ptr<TConvertWizard> TConvertWizard::Create(const TConvertTypeOptions &options)
{
    // Registration runs before any wizard class is constructed, since Build asks the factory for
    // pages by class name.
    RegisterWizardClasses();
    std::unique_ptr<TConvertWizard> wizard;
    if (options.IsManyToMany())
        wizard.reset(new TNToNWizard(options));
    else if (options.IsManyToOne())
        wizard.reset(new TNTo1Wizard(options));
    else
        wizard.reset(new T1To1Wizard(options));
    // Build runs after construction, not in the base constructor, because it calls the virtual
    // CreateSourcePages, CreateMapPage, FillStepNames and BindUIPackages, which only reach the
    // subclass once it is fully constructed.
    wizard->Build();
    return wizard;
}

TConvertWizard::TConvertWizard(const TConvertTypeOptions &options)
    : FConvertType(std::make_unique<TConvertTypeOptions>(options.Clone()))
{
}

TConvertWizard::~TConvertWizard()
{
    // The controllers hold the packages' controls and the session's options:
    // they go first, the pages last.
    FViewConfig.reset();
    FUIPackage.reset();
    FSession.reset();
    // Set before the pages are destroyed, so PageClosed ignores any close notification raised
    // while they go.
    FClosing = true;
    FPages.clear();
}

void TConvertWizard::Build()
{
    TConvertSessionObjectFactory &factory = Factory();
    const TConvertTypeOptions &type = *FConvertType;

    // 1. Pages, then their events.
    CreateSourcePages();
    // The destination page role differs for many-to-many, whose destination is a set of tables.
    const QString destRole = type.IsManyToMany() ? QStringLiteral("DestSet") : QStringLiteral("Dest");
    FDestPage = AddPage(NewPage(type.DestType, destRole));
    CreateMapPage();
    FSummaryPage = static_cast<TSummaryDlg *>(
        AddPage(NewPageOr<TSummaryDlg>(factory.WizardDialogClass(type.DestType, QStringLiteral("Summary")))));
    FRunPage = static_cast<TConvertDlg *>(
        AddPage(NewPageOr<TConvertDlg>(factory.WizardDialogClass(type.SourceType, QStringLiteral("Convert")))));
    // WireEvents loops over FPages, so it must follow the last AddPage. The run-page lambdas use
    // FViewConfig, which is only created in step 4, so those events must not fire before Build
    // ends.
    WireEvents();

    // 2. UI package.
    if (TConvertSessionObjectFactory::ConvertUIPackageClass(type) == QLatin1String("TBatchConvertUIPackage"))
        FUIPackage = std::make_unique<TBatchConvertUIPackage>(type);
    else
        FUIPackage = std::make_unique<TConvertUIPackage>(type);
    AfterCreateUIPackage();
    // BindUIPackages ties package parts to pages, so it needs both the pages and the package.
    BindUIPackages();

    // 3. Session.
    FSession = factory.NewSession(type);
    AfterCreateSession();

    // 4. Controllers.
    FViewConfig = std::make_unique<TConvertSessionViewConfiguration>(*FSession, *FUIPackage);

    // 5. Steps.
    FillStepNames();
    // Each page gets the full step list and its own index in page order.
    for (size_t i = 0; i < FPages.size(); ++i)
        FPages[i]->SetSteps(FSteps, static_cast<int>(i));
    // The first page has no previous page. BackFrom also never moves from it, because its search
    // starts at index 1.
    FPages.front()->BackButton()->hide();
}

void TConvertWizard::BindOneTablePackages(TWizardDlg *sourcePage)
{
    TConvertUIPackage &package = UIPackage();
    package.SourcePackage().BindForm(sourcePage);
    package.DestPackage().BindForm(DestPage());
    package.FieldMapPackage().BindForm(DestPage());
    package.RowsPackage().BindForm(SummaryPage());
    package.MiscPackage().BindForm(SummaryPage());
    package.PreviewPackage().BindForm(SummaryPage());
    package.RunPackage().BindForm(RunPage());
}

TWizardDlg *TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page)
{
    FPages.push_back(std::move(page));
    return FPages.back().get();
}

std::unique_ptr<TWizardDlg> TConvertWizard::NewPage(const QString &itemType, const QString &role) const
{
    std::unique_ptr<TRttiObject> object = Factory().NewWizardDialog(itemType, role);
    auto *page = dynamic_cast<TWizardDlg *>(object.get());
    if (!page)
        TRttiUtil::RaiseCastError(*object, QStringLiteral("TWizardDlg"));
    object.release();
    return std::unique_ptr<TWizardDlg>(page);
}

void TConvertWizard::WireEvents()
{
    for (const auto &page : FPages) {
        page->OnBack = [this](TWizardDlg *p) { BackFrom(p); };
        page->OnPageClose = [this](TWizardDlg *p) { PageClosed(p); };
    }
    FDestPage->OnNext = [this](TWizardDlg *) { DestNext(); };
    FSummaryPage->OnNext = [this](TWizardDlg *) { RunConversion(); };
    FRunPage->OnStop = [this] { FViewConfig->Stop(); };
    FRunPage->OnView = [this] { FViewConfig->View(); };
    FRunPage->OnSaveSession = [this] {
        FViewConfig->Agent().SetParentWidget(FRunPage);
        FViewConfig->Agent().SaveSession();
    };
    FRunPage->OnCloseQuery = [this](bool &canClose) {
        FViewConfig->Agent().SetParentWidget(FRunPage);
        canClose = FViewConfig->Agent().CloseQuery();
    };
}

TWizardDlg *TConvertWizard::CurrentPage() const
{
    // Returns the first visible page in page order.
    for (const auto &page : FPages)
        if (page->isVisible())
            return page.get();
    return nullptr;
}

void TConvertWizard::MovePage(TWizardDlg *current, TWizardDlg *next)
{
    next->show();
    next->raise();
    next->activateWindow();
    current->hide();
}

void TConvertWizard::ShowSummaryFrom(TWizardDlg *current)
{
    // The summary describes what the pages show, so everything is saved
    // first (no change notifications: nothing is rematched).
    FViewConfig->SaveAll();
    FSummaryPage->ShowSummary(*FSession);
    MovePage(current, FSummaryPage);
}

void TConvertWizard::BackFrom(TWizardDlg *page)
{
    // Moves to the page before `page` in page order. A page that is not found, or the first page,
    // does nothing.
    for (size_t i = 1; i < FPages.size(); ++i)
        if (FPages[i].get() == page) {
            MovePage(page, FPages[i - 1].get());
            return;
        }
}

void TConvertWizard::PageClosed(TWizardDlg *)
{
    // Closing the other pages below re-enters here through their OnPageClose. The flag turns those
    // calls away, so the loop closes each page once.
    if (FClosing)
        return;
    FClosing = true;
    for (const auto &page : FPages)
        if (page->isVisible())
            page->close();
    FClosing = false;
    // FFinished covers a close that happens before Execute enters its loop; FLoop is set only
    // while a loop waits.
    FFinished = true;
    if (FLoop)
        FLoop->quit();
}

void TConvertWizard::RunConversion()
{
    MovePage(FSummaryPage, FRunPage);
    // Saves every controller into the session before the run, as ShowSummaryFrom does before the
    // summary.
    FViewConfig->SaveAll();
    FRunPage->BeginConvert();
    try {
        FViewConfig->Run();
    } catch (...) {
        FRunPage->EndConvert();
        FViewConfig->ItemMapController().AfterConvert();
        throw;
    }
    FRunPage->EndConvert();
    FViewConfig->ItemMapController().AfterConvert();
}

void TConvertWizard::Start()
{
    FFinished = false;
    FPages.front()->show();
    FPages.front()->raise();
}

int TConvertWizard::Execute()
{
    Start();
    QEventLoop loop;
    FLoop = &loop;
    // exec runs only while the wizard is unfinished, because nothing else would quit the loop once
    // the pages are closed. The result is always 0.
    if (!FFinished)
        loop.exec();
    FLoop = nullptr;
    return 0;
}

void TConvertWizard::LoadSession(const QString &fileName)
{
    GetLogger().Debug(QStringLiteral("Load session file: ") + fileName);
    // The file is read into the view configuration first, then LoadAll pushes it into every
    // controller, before the summary shows it.
    FViewConfig->LoadFile(fileName);
    FViewConfig->LoadAll();
    FFinished = false;
    ShowSummaryModal();
}

void TConvertWizard::ShowSummaryModal()
{
    // Unlike ShowSummaryFrom, nothing is saved first, because the loaded session already holds the
    // values. No page is hidden, since none is shown yet.
    FSummaryPage->ShowSummary(*FSession);
    FSummaryPage->show();
    FSummaryPage->raise();
}

void TConvertWizard::OpenSession(const QString &fileName)
{
    LoadSession(fileName);
    QEventLoop loop;
    FLoop = &loop;
    if (!FFinished)
        loop.exec();
    FLoop = nullptr;
}

QString ConvertTypeOfKind(int kind)
{
    static const char *const types[] = {"MongoCollectionToTable", "MongoQueryToTable", "MongoCollectionSetToTableSet",
                                        "MongoCollectionSetToTable"};
    // Only kinds 0 to 3 are valid; 4 or a negative kind throws.
    if (kind < 0 || kind >= 4)
        throw Exception(QStringLiteral("Unknown conversion kind: ") + QString::number(kind));
    return QString::fromLatin1(types[kind]);
}

void RunConvertWizard(const QString &convertType, const QString &sessionFile)
{
    // A session file names its own kind; the action's kind only stands in
    // for a file that does not.
    std::optional<TConvertTypeOptions> options;
    // Options loaded from the file win. When no file is given, or the file yields none, the
    // options come from convertType.
    if (!sessionFile.isEmpty())
        options = TConvertTypeOptions::LoadFromSessionFile(sessionFile);
    if (!options)
        options = TConvertTypeOptions::CreateFromConvertType(convertType);
    std::unique_ptr<TConvertWizard> wizard = TConvertWizard::Create(*options);
    if (sessionFile.isEmpty())
        wizard->Execute();
    else
        wizard->OpenSession(sessionFile);
}
