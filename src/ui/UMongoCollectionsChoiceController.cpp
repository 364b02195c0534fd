/*
 * Lets the user tick which collections of the connected MongoDB database to take as source items.
 * The collections-choice controller owns one items sub-controller: SetOptions points it at the
 * options' item list, and InitUIForSubControllers binds its view and fills the grid with the
 * dictionary's collection names. The view keeps one row per name, with a checkbox in column 0 and
 * the name in column 1, sorted by name. LoadOptionsToView and SaveViewToOptions copy between those
 * checkboxes and the list held by the options.
 */
#include "ui/UMongoCollectionsChoiceController.h"

#include "mongo/UMongoCollectionsChoiceOptions.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoObjectFactory.h"
#include "mongo/USourceItemsOptions.h"
#include "platform/UExceptions.h"
#include "ui/UDialogService.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

void TSourceItemsUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // Tries grdTableList first and falls back to grdCollectionList, so the package binds to a form
    // that uses either name.
    grdItems = FindOptionalControl<QTableWidget>(form, QStringLiteral("grdTableList"), "TNextGrid");
    if (!grdItems)
        grdItems = FindControl<QTableWidget>(form, QStringLiteral("grdCollectionList"), "TNextGrid");
    btnSelectAll = FindControl<QPushButton>(form, QStringLiteral("btnSelectAll"), "TButton");
    btnSelectNone = FindControl<QPushButton>(form, QStringLiteral("btnSelectNone"), "TButton");
}

void TMongoCollectionsChoiceUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // The nested items package is bound to the same form, so its grid and buttons are looked up
    // among this page's widgets.
    Items.BindForm(form);
}

TSourceItemsView::TSourceItemsView(TSourceItemsUIPackage &package) : FPackage(package)
{
    QTableWidget *grid = FPackage.grdItems;
    // Column 0 holds the include checkbox and column 1 the name. CheckAll, CheckedItems and
    // CheckItems read item(row, 0) and item(row, 1) directly, so they expect both cells in every
    // row, as FillItems creates them.
    grid->setColumnCount(2);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 240);
    grid->setSortingEnabled(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(FPackage.btnSelectAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(FPackage.btnSelectNone, &QPushButton::clicked, this, [this] { CheckAll(false); });
}

void TSourceItemsView::FillItems(const QStringList &names)
{
    QTableWidget *grid = FPackage.grdItems;
    // Sorting is off while rows are filled, because with sorting on Qt may move a row as soon as
    // an item is set, and later cells would land in the wrong row.
    grid->setSortingEnabled(false);
    // Dropping to zero rows first deletes the old items, so a refill keeps no stale checkboxes.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto *include = new QTableWidgetItem;
        // Each new row starts checked; only the checkbox cell is user-checkable, and the name cell
        // cannot be edited.
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        include->setCheckState(Qt::Checked);
        grid->setItem(row, 0, include);
        auto *name = new QTableWidgetItem(names[row]);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, 1, name);
    }
    grid->setSortingEnabled(true);
    // Rows end up sorted by name, e.g. b, a, c become a, b, c, so CheckedItems returns names in
    // that order rather than in the dictionary's order.
    grid->sortItems(1, Qt::AscendingOrder);
}

void TSourceItemsView::CheckAll(bool on)
{
    for (int row = 0; row < FPackage.grdItems->rowCount(); ++row)
        FPackage.grdItems->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QStringList TSourceItemsView::CheckedItems() const
{
    QStringList names;
    for (int row = 0; row < FPackage.grdItems->rowCount(); ++row)
        if (FPackage.grdItems->item(row, 0)->checkState() == Qt::Checked)
            names << FPackage.grdItems->item(row, 1)->text();
    return names;
}

void TSourceItemsView::CheckItems(const QStringList &names)
{
    // Every row is set, so a row whose name is not in the list is unchecked. For example, the list
    // [a] over rows a and b leaves only a checked, and an empty list unchecks all rows. Listed
    // names with no row are ignored.
    for (int row = 0; row < FPackage.grdItems->rowCount(); ++row)
        FPackage.grdItems->item(row, 0)->setCheckState(
            names.contains(FPackage.grdItems->item(row, 1)->text()) ? Qt::Checked : Qt::Unchecked);
}

bool TSourceItemsView::Validate()
{
    // Validation fails only when no row is checked; the user is told and focus moves to the grid.
    if (!CheckedItems().isEmpty())
        return true;
    TDialogService::Information(FPackage.grdItems->window(), QStringLiteral("Please select items."));
    FPackage.grdItems->setFocus();
    return false;
}

void TSourceItemsController::InitUI()
{
    auto *package = CastPart<TSourceItemsUIPackage>(UIPackage(), "TPartUIPackage", "TSourceItemsUIPackage");
    SetView(std::make_unique<TSourceItemsView>(*package));
}

void TSourceItemsController::LoadOptionsToView()
{
    const TViewEventsOff off(View());
    // FItems must have been set through SetItems before this call; the list is read in place while
    // view events are off.
    ItemsView().CheckItems(*FItems);
}

// The checked names overwrite, in place, the list held by the options.
void TSourceItemsController::SaveViewToOptions() { *FItems = ItemsView().CheckedItems(); }

TMongoCollectionsChoiceController::TMongoCollectionsChoiceController()
{
    AddSubController(std::make_unique<TSourceItemsController>());
}

TSourceItemsController &TMongoCollectionsChoiceController::ItemsController() const
{
    // The single sub-controller added in the constructor is the one read back here.
    return static_cast<TSourceItemsController &>(*SubControllers().front());
}

void TMongoCollectionsChoiceController::SetOptions(TDataConvertModel *options)
{
    TDataConvertController::SetOptions(options);
    auto *choice = CastPart<TMongoCollectionsChoiceOptions>(options, "TSourceSetChoiceOptions",
                                                            "TMongoCollectionsChoiceOptions");
    // The items controller now loads from and saves to the choice options' SourceItems().Items
    // directly.
    ItemsController().SetItems(&choice->SourceItems().Items);
}

void TMongoCollectionsChoiceController::InitUIForSubControllers()
{
    auto *package = CastPart<TMongoCollectionsChoiceUIPackage>(UIPackage(), "TPartUIPackage",
                                                               "TMongoCollectionsChoiceUIPackage");
    // The sub-controller is initialised with the nested items package before the grid is filled
    // through its view.
    ItemsController().Init(&package->Items);
    TMongoObjectFactory *mongo = MongoObjectFactory();
    // Without a MongoDB object factory there is no dictionary to list collections from, so setup
    // stops with an exception.
    if (!mongo)
        throw Exception(QStringLiteral("The MongoDB object factory is not created."));
    // The grid receives every collection name, all checked; LoadOptionsToView narrows the checks
    // to the saved list.
    ItemsController().ItemsView().FillItems(mongo->GetDictionary().GetCollectionNames());
}
