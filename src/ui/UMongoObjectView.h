#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TMongoDictionary;
class TMongoObjectFactory;

// Fills the "Source MongoDB" tree (the database, then its collections) and
// carries the tree's popup items "Refresh", "Drop Collection" and "View
// Collection".
class TMongoObjectView : public QObject
{
    Q_OBJECT
public:
    TMongoObjectView(QTreeWidget *tree, QMenu *popup, QWidget *owner);
    ~TMongoObjectView() override;

    void Fill(TMongoObjectFactory &factory);
    void Refresh();
    void Clear();
    // The selected collection's name; empty when no collection is selected.
    QString GetSelectedCollection() const;

    // Called by "View Collection" and a double-click.
    std::function<void()> OnViewData;

    QAction *RefreshItem() const { return FRefreshItem; }
    QAction *DropItem() const { return FDropItem; }
    QAction *ViewItem() const { return FViewItem; }

    // The drop command for a collection: a JSON document, so a name holding
    // quotes stays one string.
    static QString DropCommand(const QString &collection);

private:
    void InsertMenuItems();
    void SelectionChanged();
    void DropCollection();
    QTreeWidgetItem *CollectionsNode() const;

    QTreeWidget *FTree;
    QMenu *FPopup;
    QWidget *FOwner;
    TMongoObjectFactory *FFactory = nullptr;
    TMongoDictionary *FDictionary = nullptr;
    QAction *FRefreshItem = nullptr;
    QAction *FDropItem = nullptr;
    QAction *FViewItem = nullptr;
};
