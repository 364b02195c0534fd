/*
 * Keeps a tab strip and the MDI child windows in step through a numeric tag. The tag is set on
 * each form and its child window and stored as the tab's data. OpenChildForm makes the form, wraps
 * it in a child that deletes itself on close and reports the close, and adds a tab. Closing a
 * child removes its tab and activates a neighbour, and selecting a tab brings its child to the
 * front. Strip signals are blocked while the pager changes the current tab itself, so TabChanged
 * does not run a second time.
 */
#include "ui/UMDIPager.h"

#include "ui/UDialogService.h"
#include "ui/UTabRenameDlg.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>

namespace {
// A child window that tells when it has accepted its close, so its tab goes
// at once (the window itself is deleted later by the event loop).
class TMDIChild : public QMdiSubWindow
{
public:
    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted() && OnClosed) {
            // OnClosed is moved out before it is called, so it runs only once even if another
            // close is accepted before deletion.
            auto closed = std::move(OnClosed);
            closed();
        }
    }
};

const char *const kTagProperty = "qmTag";
const char *const kSupportAddress = "support@brindlex.com";

// A missing property converts to 0, which no child carries, because tags start at 1.
quint64 TagOf(const QObject *object) { return object->property(kTagProperty).toULongLong(); }
} // namespace

TMDIPager::TMDIPager(QMdiArea *area, QTabBar *strip, QWidget *owner)
    : QObject(owner), FArea(area), FStrip(strip), FOwner(owner), FPopup(new QMenu(strip)),
      FRenameDlg(new TTabRenameDlg(owner))
{
    FPopup->setObjectName(QStringLiteral("pmTabs"));
    QAction *close = FPopup->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("mniCloseTab"));
    QAction *rename = FPopup->addAction(QStringLiteral("Rename"));
    rename->setObjectName(QStringLiteral("mniRenameTab"));
    connect(close, &QAction::triggered, this, &TMDIPager::CloseClick);
    connect(rename, &QAction::triggered, this, &TMDIPager::RenameClick);
    FStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FStrip, &QTabBar::customContextMenuRequested, this, &TMDIPager::ContextPopup);
    connect(FStrip, &QTabBar::currentChanged, this, &TMDIPager::TabChanged);
    FStrip->setVisible(false);
}

TMDIPager::~TMDIPager() = default;

QWidget *TMDIPager::OpenChildForm(const TFormMaker &maker, const QString &caption)
{
    QWidget *form = nullptr;
    try {
        // Exceptions from the maker are swallowed and treated like a null form.
        form = maker();
    } catch (const std::exception &) {
        form = nullptr;
    }
    if (!form) {
        TDialogService::Error(FOwner,
                              QStringLiteral("Form create error, please send mail to ") +
                                  QLatin1String(kSupportAddress) + u'!',
                              QStringLiteral("System Error"));
        return nullptr;
    }
    // Tags only increase, so a closed window's tag is never given out again and a late close
    // cannot remove another window's tab.
    const quint64 tag = FNextTag++;
    form->setWindowTitle(caption);
    form->setProperty(kTagProperty, tag);
    auto *child = new TMDIChild;
    child->setWidget(form);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setProperty(kTagProperty, tag);
    child->OnClosed = [this, tag] { ChildClosed(tag); };
    FArea->addSubWindow(child);
    // Blocking the strip keeps currentChanged from running BringToFront before the child exists in
    // the area. The child is maximised and activated explicitly below.
    const QSignalBlocker block(FStrip);
    const int index = FStrip->addTab(caption);
    FStrip->setTabData(index, tag);
    FStrip->setCurrentIndex(index);
    FStrip->setVisible(true);
    child->showMaximized();
    FArea->setActiveSubWindow(child);
    return form;
}

void TMDIPager::ActivateForm(int index)
{
    if (index < 0 || index >= FStrip->count())
        return;
    {
        const QSignalBlocker block(FStrip);
        FStrip->setCurrentIndex(index);
    }
    BringToFront(index);
}

int TMDIPager::FormCount() const { return FStrip->count(); }

void TMDIPager::CloseAllForms()
{
    const QList<QMdiSubWindow *> children = FArea->subWindowList(QMdiArea::CreationOrder);
    // Each accepted close removes its tab through ChildClosed.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        children[i]->close();
}

QMdiSubWindow *TMDIPager::ChildOfTab(int index) const
{
    if (index < 0 || index >= FStrip->count())
        return nullptr;
    return ChildOfTag(FStrip->tabData(index).toULongLong());
}

QMdiSubWindow *TMDIPager::ChildOfTag(quint64 tag) const
{
    for (QMdiSubWindow *child : FArea->subWindowList())
        if (TagOf(child) == tag && child->isVisible())
            return child;
    return nullptr;
}

int TMDIPager::TabOfTag(quint64 tag) const
{
    for (int i = 0; i < FStrip->count(); ++i)
        if (FStrip->tabData(i).toULongLong() == tag)
            return i;
    return -1;
}

void TMDIPager::BringToFront(int index)
{
    if (QMdiSubWindow *child = ChildOfTab(index)) {
        child->showMaximized();
        FArea->setActiveSubWindow(child);
    }
}

void TMDIPager::TabChanged(int index) { BringToFront(index); }

void TMDIPager::ContextPopup(const QPoint &pos)
{
    const int index = FStrip->tabAt(pos);
    if (index < 0)
        return;
    // The clicked tab is remembered for Close and Rename, because the popup's actions carry no
    // index.
    FPopupTab = index;
    ActivateForm(index);
    FPopup->popup(FStrip->mapToGlobal(pos));
}

void TMDIPager::CloseClick()
{
    if (QMdiSubWindow *child = ChildOfTab(FPopupTab))
        child->close();
}

void TMDIPager::RenameClick()
{
    if (FPopupTab < 0 || FPopupTab >= FStrip->count())
        return;
    const int index = FPopupTab;
    if (!FRenameDlg->Execute(FStrip->tabText(index)))
        return;
    const QString name = FRenameDlg->NewName();
    // A name of blanks only would leave an unreadable tab: nothing changes.
    if (name.trimmed().isEmpty())
        return;
    FStrip->setTabText(index, name);
    // Both the child window and its form get the new name, so their titles match the tab.
    if (QMdiSubWindow *child = ChildOfTab(index)) {
        child->setWindowTitle(name);
        if (child->widget())
            child->widget()->setWindowTitle(name);
    }
}

void TMDIPager::ChildClosed(quint64 tag)
{
    const int index = TabOfTag(tag);
    if (index < 0)
        return;
    {
        const QSignalBlocker block(FStrip);
        FStrip->removeTab(index);
    }
    if (FStrip->count() == 0) {
        FStrip->setVisible(false);
        // The reset makes Close and Rename from a stale popup find no tab.
        FPopupTab = -1;
        return;
    }
    // The tab before the closed one; the last tab when the first was closed.
    ActivateForm(index == 0 ? FStrip->count() - 1 : index - 1);
}
