/*
 * Shows one MongoDB database as a tree: the database node, a Collections node beneath it, and one
 * leaf per collection. It also adds Refresh, Drop Collection and View Collection to the tree's
 * popup menu. Fill stores the factory and its dictionary and builds the two fixed nodes, while
 * Refresh rebuilds only the leaves from the dictionary. The selection decides which actions are
 * enabled: Drop and View need a leaf, and dropping runs a drop command through the factory's
 * connection before refreshing.
 */
#include "ui/UMongoObjectView.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoObjectFactory.h"
#include "ui/UDialogService.h"
#include "ui/UWaitCursor.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

TMongoObjectView::TMongoObjectView(QTreeWidget *tree, QMenu *popup, QWidget *owner)
    : QObject(owner), FTree(tree), FPopup(popup), FOwner(owner)
{
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, converted from viewport to screen coordinates.
    connect(FTree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { FPopup->popup(FTree->viewport()->mapToGlobal(pos)); });
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TMongoObjectView::SelectionChanged);
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double-click does nothing until a handler is assigned to OnViewData.
        if (OnViewData)
            OnViewData();
    });
}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::InsertMenuItems()
{
    // The actions are created once, so a later Fill returns here and adds no duplicates.
    if (FRefreshItem)
        return;
    QAction *first = FPopup->actions().isEmpty() ? nullptr : FPopup->actions().first();
    FRefreshItem = new QAction(QStringLiteral("Refresh"), FPopup);
    FRefreshItem->setObjectName(QStringLiteral("mniMongoRefresh"));
    FRefreshItem->setToolTip(QStringLiteral("Refresh Object Tree"));
    FDropItem = new QAction(QStringLiteral("Drop Collection"), FPopup);
    FDropItem->setObjectName(QStringLiteral("mniDropCollection"));
    FDropItem->setToolTip(QStringLiteral("Drop Collection"));
    FViewItem = new QAction(QStringLiteral("View Collection"), FPopup);
    FViewItem->setObjectName(QStringLiteral("mniViewCollection"));
    FViewItem->setToolTip(QStringLiteral("View Collection"));
    // The three actions and a separator go before the popup's existing first action; on an empty
    // popup first is null and they are appended.
    FPopup->insertActions(first, {FRefreshItem, FDropItem, FViewItem});
    FPopup->insertSeparator(first);
    connect(FRefreshItem, &QAction::triggered, this, &TMongoObjectView::Refresh);
    connect(FDropItem, &QAction::triggered, this, &TMongoObjectView::DropCollection);
    connect(FViewItem, &QAction::triggered, this, [this] {
        if (OnViewData)
            OnViewData();
    });
}

void TMongoObjectView::Fill(TMongoObjectFactory &factory)
{
    FFactory = &factory;
    FDictionary = &factory.GetDictionary();
    InsertMenuItems();
    // Clear disables all three actions, so Refresh is enabled again here, while Drop and View wait
    // for a collection to be selected.
    Clear();
    FRefreshItem->setEnabled(true);
    auto *root = new QTreeWidgetItem(FTree, {FDictionary->GetDatabaseName()});
    root->setIcon(0, FTree->style()->standardIcon(QStyle::SP_DriveHDIcon));
    auto *collections = new QTreeWidgetItem(root, {QStringLiteral("Collections")});
    collections->setIcon(0, FTree->style()->standardIcon(QStyle::SP_DirIcon));
    collections->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    Refresh();
}

QTreeWidgetItem *TMongoObjectView::CollectionsNode() const
{
    QTreeWidgetItem *root = FTree->topLevelItem(0);
    // The Collections node is the first child of the first top-level item; before Fill there is no
    // such item and null is returned.
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
}

void TMongoObjectView::Refresh()
{
    QTreeWidgetItem *collections = CollectionsNode();
    // Before Fill there is neither a node nor a dictionary, so Refresh does nothing.
    if (!collections || !FDictionary)
        return;
    TWaitCursor wait;
    // The old leaves are taken out and deleted before the names are listed again.
    qDeleteAll(collections->takeChildren());
    const QIcon icon = FTree->style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &name : FDictionary->GetCollectionNames()) {
        auto *item = new QTreeWidgetItem(collections, {name});
        item->setIcon(0, icon);
    }
    FTree->expandAll();
    FTree->scrollToTop();
    // The selected leaf may just have been deleted, so the action states are worked out again.
    SelectionChanged();
}

void TMongoObjectView::Clear()
{
    FTree->clear();
    for (QAction *item : {FRefreshItem, FDropItem, FViewItem})
        if (item)
            item->setEnabled(false);
}

QString TMongoObjectView::GetSelectedCollection() const
{
    const QTreeWidgetItem *item = FTree->currentItem();
    // Only a selected item two levels below the top counts; the database and Collections nodes
    // give an empty name.
    if (!item || !item->isSelected() || !item->parent() || !item->parent()->parent())
        return {};
    return item->text(0);
}

void TMongoObjectView::SelectionChanged()
{
    const bool collection = !GetSelectedCollection().isEmpty();
    if (FDropItem)
        FDropItem->setEnabled(collection);
    if (FViewItem)
        FViewItem->setEnabled(collection);
}

QString TMongoObjectView::DropCommand(const QString &collection)
{
    // A collection named a"b gives {"drop":"a\"b"}.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("drop"), collection}}).toJson(QJsonDocument::Compact));
}

void TMongoObjectView::DropCollection()
{
    const QString name = GetSelectedCollection();
    if (name.isEmpty()) {
        TDialogService::Information(FOwner, QStringLiteral("Please select a collection."));
        return;
    }
    // Nothing is dropped unless the user confirms.
    if (!TDialogService::Confirm(FOwner, QStringLiteral("Drop collection ") + name + u'?'))
        return;
    {
        TWaitCursor wait;
        FFactory->GetConnection().RunCommand(DropCommand(name));
    }
    // The tree is rebuilt after the command, so the dropped collection's leaf goes away.
    Refresh();
}
