#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDBDictionary;
class TCreateTableDlg;
class TDBObjectFactory;
class TTableCreator;

// Fills the "Target DB" tree (the database, its tables and views in the
// schema of the "Schema" drop-down) and carries the tree's popup items.
class TDBObjectView : public QObject
{
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget *tree, QLabel *schemaLabel, QComboBox *schemas, QMenu *popup, QWidget *owner);
    ~TDBObjectView() override;

    void Fill(TDBObjectFactory &factory);
    void Refresh();
    void Clear();
    // A table's name when a table is selected; empty otherwise.
    QString GetSelectedTable() const;
    // A table's or view's name when one is selected; empty otherwise.
    QString GetSelectedObject() const;
    QString GetSelectedSchema() const;

    // Called by "View Table Data" and a double-click.
    std::function<void()> OnViewData;

    QAction *RefreshItem() const { return FRefreshItem; }
    QAction *CreateTableItem() const { return FCreateTableItem; }
    QAction *DropTableItem() const { return FDropTableItem; }
    QAction *ViewStructItem() const { return FViewStructItem; }
    QAction *ViewDataItem() const { return FViewDataItem; }

private:
    void InsertMenuItems();
    void SchemaChanged();
    void SelectionChanged();
    void DropTable();
    void CreateTable();
    void ViewTableStruct();
    // The tree's one create-table dialog, bound anew for each use.
    TCreateTableDlg &CreateTableDialog();
    QTreeWidgetItem *GroupNode(int index) const;
    // The selected level-2 node's caption under the group; empty otherwise.
    QString SelectedUnder(int group) const;

    QTreeWidget *FTree;
    QLabel *FSchemaLabel;
    QComboBox *FSchemas;
    QMenu *FPopup;
    QWidget *FOwner;
    TDBObjectFactory *FFactory = nullptr;
    TDBDictionary *FDictionary = nullptr;
    QAction *FRefreshItem = nullptr;
    QAction *FCreateTableItem = nullptr;
    QAction *FDropTableItem = nullptr;
    QAction *FViewStructItem = nullptr;
    QAction *FViewDataItem = nullptr;
    std::unique_ptr<TTableCreator> FCreator;
    std::unique_ptr<TCreateTableDlg> FCreateTableDlg;
};
