/*
 * Drives the target database tree: Fill binds a factory, loads the schema list, adds the root with
 * its Tables and Views groups, inserts the popup items once, and Refresh reloads both groups for
 * the selected schema. Selection changes enable dropping and viewing structure only while a table
 * node is selected. Creating and viewing a table share one dialog that is rebound to a new table
 * creator on each use, and a successful create or a drop refreshes the tree. Clear empties the
 * tree and the schema list and disables the popup items until the next Fill.
 */
#include "ui/UDBObjectView.h"

#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UUniSqlExecutor.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDialogService.h"
#include "ui/UFormManager.h"
#include "ui/UWaitCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {
// Child positions of the root's group nodes, in the order Fill creates them.
enum { kTables = 0, kViews = 1 };

// The action is parented to the popup, which then owns it; it is added to the menu by the caller.
QAction *MenuItem(QMenu *popup, const char *name, const QString &caption, const QString &hint)
{
    auto *item = new QAction(caption, popup);
    item->setObjectName(QLatin1String(name));
    item->setToolTip(hint);
    return item;
}
} // namespace

TDBObjectView::TDBObjectView(QTreeWidget *tree, QLabel *schemaLabel, QComboBox *schemas, QMenu *popup,
                             QWidget *owner)
    : QObject(owner), FTree(tree), FSchemaLabel(schemaLabel), FSchemas(schemas), FPopup(popup), FOwner(owner)
{
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { FPopup->popup(FTree->viewport()->mapToGlobal(pos)); });
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::SelectionChanged);
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnViewData)
            OnViewData();
    });
    connect(FSchemas, &QComboBox::activated, this, &TDBObjectView::SchemaChanged);
}

TDBObjectView::~TDBObjectView() = default;

TCreateTableDlg &TDBObjectView::CreateTableDialog()
{
    // Created on first use and kept for the view's lifetime, parented to the owner widget.
    if (!FCreateTableDlg)
        FCreateTableDlg = std::make_unique<TCreateTableDlg>(FOwner);
    // The target kind may have changed since the last use.
    FCreator = FFactory->CreateTableCreator();
    FCreator->SetSqlExecutor(&FFactory->GetSqlExecutor());
    FCreateTableDlg->SetTableCreator(FCreator.get());
    FCreateTableDlg->SetDictionary(FDictionary, GetSelectedSchema());
    return *FCreateTableDlg;
}

void TDBObjectView::CreateTable()
{
    // Before Fill has bound a factory there is no target to create in.
    if (!FFactory)
        return;
    TCreateTableDlg &dialog = CreateTableDialog();
    dialog.SetViewOnly(false);
    // Clearing the name and columns resets whatever a previous use left in the form.
    dialog.SetTableName(QString());
    dialog.FillFromSourceColumns({});
    dialog.exec();
    // The tree is refreshed only when OK actually created the table; a cancelled dialog leaves it
    // as is.
    if (dialog.Created())
        Refresh();
}

void TDBObjectView::ViewTableStruct()
{
    const QString table = GetSelectedTable();
    if (table.isEmpty()) {
        TDialogService::Information(FOwner, QStringLiteral("Please select a table."));
        return;
    }
    std::unique_ptr<TTableInfo> info;
    {
        TWaitCursor wait;
        // The structure is read for the drop-down's current schema, the one the tree was last
        // refreshed with.
        info = FDictionary->GetTableInfo(GetSelectedSchema(), table);
    }
    TCreateTableDlg &dialog = CreateTableDialog();
    dialog.SetViewOnly(true);
    dialog.FillFromTableInfo(*info);
    dialog.exec();
}

void TDBObjectView::InsertMenuItems()
{
    // Runs once: a later Fill with another factory reuses the items already inserted.
    if (FRefreshItem)
        return;
    // The new items go before the popup's existing first action, followed by a separator; with an
    // empty menu the null action appends them at the end.
    QAction *first = FPopup->actions().isEmpty() ? nullptr : FPopup->actions().first();
    FRefreshItem = MenuItem(FPopup, "mniDBRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh Object Tree"));
    FCreateTableItem =
        MenuItem(FPopup, "mniCreateTable", QStringLiteral("Create Table"), QStringLiteral("Create New Table"));
    FDropTableItem = MenuItem(FPopup, "mniDropTable", QStringLiteral("Drop Table"), QStringLiteral("Drop Table"));
    FViewStructItem =
        MenuItem(FPopup, "mniViewTableStruct", QStringLiteral("View Table Struct"), QStringLiteral("View Table Struct"));
    FViewDataItem =
        MenuItem(FPopup, "mniViewTableData", QStringLiteral("View Table Data"), QStringLiteral("View Table Data"));
    FPopup->insertActions(first, {FRefreshItem, FCreateTableItem, FDropTableItem, FViewStructItem, FViewDataItem});
    FPopup->insertSeparator(first);
    connect(FRefreshItem, &QAction::triggered, this, &TDBObjectView::Refresh);
    connect(FCreateTableItem, &QAction::triggered, this, &TDBObjectView::CreateTable);
    connect(FDropTableItem, &QAction::triggered, this, &TDBObjectView::DropTable);
    connect(FViewStructItem, &QAction::triggered, this, &TDBObjectView::ViewTableStruct);
    connect(FViewDataItem, &QAction::triggered, this, [this] {
        if (OnViewData)
            OnViewData();
    });
}

void TDBObjectView::Fill(TDBObjectFactory &factory)
{
    FFactory = &factory;
    FDictionary = &factory.GetDictionary();
    const bool server = FDictionary->IsServerDatabase();
    FSchemaLabel->setVisible(server);
    FSchemas->setVisible(server);
    {
        TWaitCursor wait;
        const QSignalBlocker block(FSchemas);
        FSchemas->clear();
        FSchemas->addItems(FDictionary->GetSchemas());
        const int index = FSchemas->findText(FDictionary->GetCurrentSchema());
        // When the current schema is not in the list, the first entry is selected.
        FSchemas->setCurrentIndex(index >= 0 ? index : 0);
        FSchemas->setEnabled(true);
    }
    InsertMenuItems();
    FTree->clear();
    // The root is captioned with the connection's database name; SchemaChanged later replaces the
    // caption with the chosen schema.
    auto *root = new QTreeWidgetItem(FTree, {factory.GetConnection().Database()});
    root->setIcon(0, FTree->style()->standardIcon(QStyle::SP_DriveHDIcon));
    for (const QString &group : {QStringLiteral("Tables"), QStringLiteral("Views")}) {
        auto *node = new QTreeWidgetItem(root, {group});
        node->setIcon(0, FTree->style()->standardIcon(QStyle::SP_DirIcon));
        // Shows the expand arrow even while a group has no children.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    Refresh();
    for (QAction *item : {FRefreshItem, FCreateTableItem, FDropTableItem, FViewStructItem, FViewDataItem})
        item->setEnabled(true);
    SelectionChanged();
}

QTreeWidgetItem *TDBObjectView::GroupNode(int index) const
{
    QTreeWidgetItem *root = FTree->topLevelItem(0);
    // Null before Fill, after Clear, or when the root lacks that group, so callers must check it.
    return root && root->childCount() > index ? root->child(index) : nullptr;
}

void TDBObjectView::Refresh()
{
    QTreeWidgetItem *tables = GroupNode(kTables);
    QTreeWidgetItem *views = GroupNode(kViews);
    if (!tables || !views || !FDictionary)
        return;
    TWaitCursor wait;
    const QString schema = GetSelectedSchema();
    // takeChildren detaches the old nodes and qDeleteAll frees them, since the tree no longer owns
    // them.
    qDeleteAll(tables->takeChildren());
    qDeleteAll(views->takeChildren());
    const QIcon tableIcon = FTree->style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon viewIcon = FTree->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (const QString &name : FDictionary->GetTableNames(schema))
        (new QTreeWidgetItem(tables, {name}))->setIcon(0, tableIcon);
    for (const QString &name : FDictionary->GetViewNames(schema))
        (new QTreeWidgetItem(views, {name}))->setIcon(0, viewIcon);
    FTree->expandAll();
    FTree->scrollToTop();
    // The previous selection may have been deleted with its node, so the popup items are
    // re-evaluated.
    SelectionChanged();
}

void TDBObjectView::SchemaChanged()
{
    // The root's caption follows the chosen schema before the groups are reloaded for it.
    if (QTreeWidgetItem *root = FTree->topLevelItem(0))
        root->setText(0, FSchemas->currentText());
    Refresh();
}

void TDBObjectView::Clear()
{
    const QSignalBlocker block(FSchemas);
    FSchemas->clear();
    FSchemas->setEnabled(false);
    FTree->clear();
    // The items are null until the first Fill inserts them, hence the check.
    for (QAction *item : {FRefreshItem, FCreateTableItem, FDropTableItem, FViewStructItem, FViewDataItem})
        if (item)
            item->setEnabled(false);
}

QString TDBObjectView::SelectedUnder(int group) const
{
    const QTreeWidgetItem *item = FTree->currentItem();
    // Only a selected direct child of the given group counts; the root and the group nodes
    // themselves give an empty result.
    if (!item || !item->isSelected() || !item->parent() || item->parent() != GroupNode(group))
        return {};
    return item->text(0);
}

QString TDBObjectView::GetSelectedTable() const { return SelectedUnder(kTables); }

QString TDBObjectView::GetSelectedObject() const
{
    const QString table = SelectedUnder(kTables);
    // Tries the tables group first, then the views group; empty when neither holds the selection.
    return table.isEmpty() ? SelectedUnder(kViews) : table;
}

QString TDBObjectView::GetSelectedSchema() const { return FSchemas->currentText(); }

void TDBObjectView::SelectionChanged()
{
    // Before Fill the items do not exist or no factory is bound, so nothing is toggled.
    if (!FDropTableItem || !FFactory)
        return;
    const bool table = !GetSelectedTable().isEmpty();
    FDropTableItem->setEnabled(table);
    FViewStructItem->setEnabled(table);
}

void TDBObjectView::DropTable()
{
    const QString table = GetSelectedTable();
    if (table.isEmpty()) {
        TDialogService::Information(FOwner, QStringLiteral("Please select a table."));
        return;
    }
    // Nothing is dropped unless the user confirms.
    if (!TDialogService::Confirm(FOwner, QStringLiteral("Drop table ") + table + u'?'))
        return;
    {
        TWaitCursor wait;
        // One statement, not a script: a name holding ";" stays inside its
        // quotes.
        FFactory->GetConnection().ExecSQL(FDictionary->GetDropTableSql(GetSelectedSchema(), table));
    }
    // Reloads both groups so the dropped table disappears and the selection is re-evaluated.
    Refresh();
}
