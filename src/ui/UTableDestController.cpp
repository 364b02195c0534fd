/*
 * Binds and drives the target-table part of a conversion page: a schema view with its optional
 * table list, a table view with load type and update key, and controllers that move these to and
 * from the options. TTableDestController holds the schema controller at index 0 and the table
 * controller at index 1 and links them. A schema change pushes the new schema into the table view,
 * which refills its tables, and a table change raises the parent's change. Lists come from the
 * target dictionary, which must exist. Combos are refilled with signals blocked or view events
 * off, so loading options raises no change.
 */
#include "ui/UTableDestController.h"

#include "platform/UExceptions.h"
#include "session/USourceOptions.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDestTableCreator.h"
#include "targetdb/UTableDestOptions.h"
#include "ui/UDialogService.h"
#include "ui/UWaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace {
TDBObjectFactory &Target()
{
    // Every dictionary lookup goes through here, so a missing factory throws instead of being
    // dereferenced.
    TDBObjectFactory *factory = DBObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The target object factory is not created."));
    return *factory;
}

TDBDictionary &Dictionary() { return Target().GetDictionary(); }

void Tell(QWidget *control, const QString &text)
{
    // The message is parented to the control's window, and focus returns to the control the user
    // must fix.
    TDialogService::Information(control->window(), text);
    control->setFocus();
}

bool IsKeyedLoad(const QString &loadType)
{
    // Only these load types match rows by a key column; Append and the rest need none.
    return loadType == QLatin1String("Update") || loadType == QLatin1String("Upsert");
}
} // namespace

void TDestSchemaUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    lblDestSchema = FindControl<QLabel>(form, QStringLiteral("lblDestSchema"), "TLabel");
    cbbDestSchema = FindControl<QComboBox>(form, QStringLiteral("cbbDestSchema"), "TComboBox");
    grdTableList = FindOptionalControl<QTableWidget>(form, QStringLiteral("grdTableList"), "TNextGrid");
}

void TDestTableUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    cbbDestTable = FindControl<QComboBox>(form, QStringLiteral("cbbDestTable"), "TComboBox");
    btnNewTable = FindControl<QToolButton>(form, QStringLiteral("btnNewTable"), "TSpeedButton");
    btnRefreshTables = FindControl<QToolButton>(form, QStringLiteral("btnRefreshTables"), "TSpeedButton");
    cbbLoadType = FindControl<QComboBox>(form, QStringLiteral("cbbLoadType"), "TComboBox");
    lblUpdateKey = FindControl<QLabel>(form, QStringLiteral("lblUpdateKey"), "TLabel");
    cbbUpdateKey = FindControl<QComboBox>(form, QStringLiteral("cbbUpdateKey"), "TComboBox");
}

void TTableDestUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    Schema.BindForm(form);
    Table.BindForm(form);
}

// --- schema

TDestSchemaView::TDestSchemaView(TDestSchemaUIPackage &package) : FPackage(package)
{
    TDBDictionary &dictionary = Dictionary();
    // Schema controls appear only for server databases; otherwise the combo stays empty and
    // Schema() returns an empty text.
    const bool server = dictionary.IsServerDatabase();
    FPackage.lblDestSchema->setVisible(server);
    FPackage.cbbDestSchema->setVisible(server);
    FPackage.cbbDestSchema->clear();
    if (server) {
        FPackage.cbbDestSchema->addItems(dictionary.GetSchemas());
        SelectSchema(dictionary.GetCurrentSchema());
    }
    FillTableList();
    connect(FPackage.cbbDestSchema, &QComboBox::currentIndexChanged, this, [this] {
        FillTableList();
        DoChange();
    });
    RegisterEvent(FPackage.cbbDestSchema, QStringLiteral("OnChange"));
}

QString TDestSchemaView::Schema() const { return FPackage.cbbDestSchema->currentText(); }

void TDestSchemaView::SelectSchema(const QString &name)
{
    int index = FPackage.cbbDestSchema->findText(name, Qt::MatchFixedString);
    // An unknown name falls back to the first schema; with no schemas the index stays -1.
    if (index < 0 && FPackage.cbbDestSchema->count() > 0)
        index = 0;
    FPackage.cbbDestSchema->setCurrentIndex(index);
}

void TDestSchemaView::FillTableList()
{
    if (!FPackage.grdTableList)
        return;
    const TWaitCursor wait;
    const QStringList tables = Dictionary().GetTableNames(Schema());
    // Setting the count to zero first discards the old rows' items before the grid is sized for
    // the new list.
    FPackage.grdTableList->setRowCount(0);
    FPackage.grdTableList->setRowCount(static_cast<int>(tables.size()));
    for (int i = 0; i < tables.size(); ++i) {
        auto *item = new QTableWidgetItem(tables[i]);
        // Names in the list are read-only.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        FPackage.grdTableList->setItem(i, 0, item);
    }
}

void TDestSchemaController::InitUI()
{
    auto *package = CastPart<TDestSchemaUIPackage>(UIPackage(), "TPartUIPackage", "TDestSchemaUIPackage");
    SetView(std::make_unique<TDestSchemaView>(*package));
}

void TDestSchemaController::LoadOptionsToView()
{
    const TViewEventsOff off(View());
    SchemaView().SelectSchema(FSchema->Schema);
    // The table list is refilled explicitly because the selected index may not have changed.
    SchemaView().FillTableList();
}

void TDestSchemaController::SaveViewToOptions() { FSchema->Schema = SchemaView().Schema(); }

// --- table

TDestTableView::TDestTableView(TDestTableUIPackage &package) : FPackage(package)
{
    // Tables start from the dictionary's current schema until SetSchema gives another.
    FSchema = Dictionary().GetCurrentSchema();
    FillTables();
    FPackage.cbbDestTable->setCurrentIndex(-1);
    FPackage.cbbLoadType->setCurrentIndex(FPackage.cbbLoadType->findText(QStringLiteral("Append")));
    ShowUpdateKey();
    connect(FPackage.cbbDestTable, &QComboBox::currentIndexChanged, this, [this] {
        FillUpdateKeys();
        DoChange();
    });
    connect(FPackage.cbbLoadType, &QComboBox::currentIndexChanged, this, [this] {
        ShowUpdateKey();
        DoChange();
    });
    connect(FPackage.cbbUpdateKey, &QComboBox::currentTextChanged, this, [this] { DoChange(); });
    connect(FPackage.btnNewTable, &QToolButton::clicked, this, [this] { CreateNewTable(); });
    connect(FPackage.btnRefreshTables, &QToolButton::clicked, this, [this] { RefreshTables(); });
    RegisterEvent(FPackage.cbbDestTable, QStringLiteral("OnChange"));
    RegisterEvent(FPackage.cbbLoadType, QStringLiteral("OnChange"));
    RegisterEvent(FPackage.cbbUpdateKey, QStringLiteral("OnChange"));
}

void TDestTableView::FillTables()
{
    const TWaitCursor wait;
    // Signals are blocked so clearing and refilling the combo does not run the table-changed
    // handler and raise DoChange.
    const QSignalBlocker block(FPackage.cbbDestTable);
    FPackage.cbbDestTable->clear();
    FPackage.cbbDestTable->addItems(Dictionary().GetTableNames(FSchema));
    FPackage.cbbDestTable->setCurrentIndex(-1);
}

void TDestTableView::SetSchema(const QString &schema)
{
    // The same schema keeps the loaded list and its selection.
    if (schema == FSchema)
        return;
    FSchema = schema;
    RefreshTables();
}

void TDestTableView::RefreshTables()
{
    // The selection is remembered by name and restored after the refill; a table no longer present
    // leaves nothing selected.
    const QString table = Table();
    FillTables();
    SelectTable(table);
}

QString TDestTableView::Table() const { return FPackage.cbbDestTable->currentText(); }

bool TDestTableView::SelectTable(const QString &name)
{
    // An empty name clears the selection; the match ignores case, so "orders" finds "ORDERS".
    const int index = name.isEmpty() ? -1 : FPackage.cbbDestTable->findText(name, Qt::MatchFixedString);
    {
        const QSignalBlocker block(FPackage.cbbDestTable);
        FPackage.cbbDestTable->setCurrentIndex(index);
    }
    // With signals blocked, the update keys are refilled here instead of by the handler, and no
    // change is raised.
    FillUpdateKeys();
    return index >= 0;
}

void TDestTableView::FillUpdateKeys()
{
    const QSignalBlocker block(FPackage.cbbUpdateKey);
    FPackage.cbbUpdateKey->clear();
    FPackage.cbbUpdateKey->setEditText(QString());
    const QString table = Table();
    if (table.isEmpty())
        return;
    TDBDictionary &dictionary = Dictionary();
    // The columns that alone carry a unique index come first.
    QStringList keys = dictionary.GetUniqueColumns(FSchema, table);
    // For example unique columns [ID] and fields [id, NAME, CITY] give [ID, NAME, CITY]; a field
    // already listed, in any case, is not added again.
    for (const QString &field : dictionary.GetFieldNames(FSchema, table))
        if (!keys.contains(field, Qt::CaseInsensitive))
            keys << field;
    FPackage.cbbUpdateKey->addItems(keys);
    // No key is preselected; the user or the loaded options choose one.
    FPackage.cbbUpdateKey->setCurrentIndex(-1);
    FPackage.cbbUpdateKey->setEditText(QString());
}

void TDestTableView::ShowUpdateKey()
{
    const bool keyed = IsKeyedLoad(FPackage.cbbLoadType->currentText());
    FPackage.lblUpdateKey->setVisible(keyed);
    FPackage.cbbUpdateKey->setVisible(keyed);
}

void TDestTableView::CreateNewTable()
{
    TDestTableCreator creator(&Target());
    creator.SetSourceOptions(FSource);
    creator.SetSchemaName(FSchema);
    // A false result from Execute leaves the list and selection untouched.
    if (!creator.Execute())
        return;
    FillTables();
    SelectTable(creator.GetCreatedTableName());
    DoChange();
}

bool TDestTableView::Validate()
{
    // Checks run in the order table, load type, update key; the first missing value is reported
    // and focused, and the rest are not checked.
    if (Table().trimmed().isEmpty()) {
        Tell(FPackage.cbbDestTable, QStringLiteral("select table name"));
        return false;
    }
    const QString loadType = FPackage.cbbLoadType->currentText();
    if (loadType.trimmed().isEmpty()) {
        Tell(FPackage.cbbLoadType, QStringLiteral("select load type"));
        return false;
    }
    if (IsKeyedLoad(loadType) && FPackage.cbbUpdateKey->currentText().trimmed().isEmpty()) {
        Tell(FPackage.cbbUpdateKey, QStringLiteral("select update key"));
        return false;
    }
    return true;
}

void TDestTableController::InitUI()
{
    auto *package = CastPart<TDestTableUIPackage>(UIPackage(), "TPartUIPackage", "TDestTableUIPackage");
    SetView(std::make_unique<TDestTableView>(*package));
}

void TDestTableController::LoadOptionsToView()
{
    auto *package = static_cast<TDestTableUIPackage *>(UIPackage());
    const TViewEventsOff off(View());
    TDestTableView &view = TableView();
    // An empty stored schema keeps the view's current schema.
    if (!FTable->Schema.isEmpty())
        view.SetSchema(FTable->Schema);
    view.SelectTable(FTable->TableName);
    view.FillUpdateKeys();
    const int loadType = package->cbbLoadType->findText(FTable->LoadType);
    if (loadType >= 0)
        package->cbbLoadType->setCurrentIndex(loadType);
    // Visibility follows the loaded load type; the stored key is set as edit text last, after the
    // refills that clear it, so it shows even when it is not in the list.
    view.ShowUpdateKey();
    package->cbbUpdateKey->setEditText(FTable->UpdateKey);
}

void TDestTableController::SaveViewToOptions()
{
    auto *package = static_cast<TDestTableUIPackage *>(UIPackage());
    FTable->Schema = TableView().Schema();
    FTable->TableName = TableView().Table();
    FTable->LoadType = package->cbbLoadType->currentText();
    // The key is trimmed and stored only for keyed loads; other load types save an empty key.
    FTable->UpdateKey = IsKeyedLoad(FTable->LoadType) ? package->cbbUpdateKey->currentText().trimmed() : QString();
}

// --- one table

TTableDestController::TTableDestController()
{
    // The order of these two calls fixes the indexes that SchemaController and TableController
    // cast from.
    AddSubController(std::make_unique<TDestSchemaController>());
    AddSubController(std::make_unique<TDestTableController>());
    // A schema change refills the table view for the new schema; a table change is passed up as
    // this controller's change.
    SchemaController().OnChange = [this] { TableController().TableView().SetSchema(SchemaController().SchemaView().Schema()); };
    TableController().OnChange = [this] { DoChange(); };
}

TDestSchemaController &TTableDestController::SchemaController() const
{
    return static_cast<TDestSchemaController &>(*SubControllers()[0]);
}

TDestTableController &TTableDestController::TableController() const
{
    return static_cast<TDestTableController &>(*SubControllers()[1]);
}

void TTableDestController::SetOptions(TDataConvertModel *options)
{
    TDestController::SetOptions(options);
    FDest = CastPart<TTableDestOptions>(options, "TDestOptions", "TTableDestOptions");
    SchemaController().SetSchemaOptions(&FDest->SchemaOptions);
    TableController().SetTableOptions(&FDest->TableOptions);
}

void TTableDestController::SetSourceOptions(TSourceOptions *source)
{
    TDestController::SetSourceOptions(source);
    // Before InitUI the table view does not exist; InitUIForSubControllers hands it the source
    // options then.
    if (TableController().View())
        TableController().TableView().SetSourceOptions(source);
}

void TTableDestController::InitUIForSubControllers()
{
    auto *package = CastPart<TTableDestUIPackage>(UIPackage(), "TPartUIPackage", "TTableDestUIPackage");
    SchemaController().Init(&package->Schema);
    TableController().Init(&package->Table);
    TableController().TableView().SetSourceOptions(SourceOptions());
    // The table view then starts with the schema the schema view selected.
    TableController().TableView().SetSchema(SchemaController().SchemaView().Schema());
}

void TTableDestController::SourceChanged()
{
    TSourceOptions *source = SourceOptions();
    if (!source)
        return;
    TDestTableView &view = TableController().TableView();
    const TViewEventsOff off(&view);
    // The target table follows the source item's name only when a table of that name exists; only
    // then are the options saved and a change raised.
    if (view.SelectTable(source->GetSourceItemName())) {
        TableController().SaveViewToOptions();
        DoChange();
    }
}

void TTableDestController::ShowData()
{
    // The target's SQL window comes with the run page's "View".
}
