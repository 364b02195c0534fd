/*
 * Implements the item map step: a grid that pairs each chosen source collection with a table of
 * the target schema or the "To Be Created" entry, and keeps a field map per source item. The
 * controller fills the grid from the session's source set and the target dictionary, matches names
 * automatically and writes the rows back to the item map options. The view only reports clicks and
 * choices through its three callbacks. One TFieldsMapper is reused for every row: PointAt aims the
 * session's current source and destination at a row, and every automatic or hand-edited map is
 * built only after that call.
 */
#include "ui/UNToNItemMapController.h"

#include "mongo/UMongoObjectFactory.h"
#include "platform/UExceptions.h"
#include "session/UConvertSession.h"
#include "session/UDestSetContainOptions.h"
#include "session/UFieldsMapStringTranslator.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "platform/UStringListUtil.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/USchemaContainOptions.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableItemMapDestColumnOptions.h"
#include "ui/UDialogService.h"
#include "ui/UMapFieldsDlg.h"
#include "ui/UMongoQueryForm.h"
#include "ui/UTableFieldMapController.h"

#include <QComboBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {
// Every target lookup goes through here, so a missing factory raises an exception instead of being
// dereferenced.
TDBObjectFactory &Target()
{
    TDBObjectFactory *factory = DBObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The target object factory is not created."));
    return *factory;
}

// The message is shown over the control's top-level window, not over the control itself.
void Tell(QWidget *control, const QString &text) { TDialogService::Information(control->window(), text); }
} // namespace

void TItemMapUIPackage::BindForm(QWidget *form)
{
    // The base part binds first; then the grid and both selection buttons are found by name on the
    // form.
    TPartUIPackage::BindForm(form);
    grdTables = FindControl<QTableWidget>(form, QStringLiteral("grdTables"), "TNextGrid");
    btnSelectAll = FindControl<QPushButton>(form, QStringLiteral("btnSelectAll"), "TButton");
    btnSelectNone = FindControl<QPushButton>(form, QStringLiteral("btnSelectNone"), "TButton");
}

// --- fields mapper

TFieldsMapper::TFieldsMapper()
    : FDialog(std::make_unique<TMapFieldsDlg>()), FPackage(std::make_unique<TFieldMapUIPackage>()),
      FController(std::make_unique<TTableFieldMapController>())
{
    // The package is bound to the dialog before the controller's Init receives it, so Init gets a
    // package whose controls are already found.
    FPackage->BindForm(FDialog.get());
    FController->Init(FPackage.get());
}

TFieldsMapper::~TFieldsMapper() = default;

bool TFieldsMapper::Edit(const QString &storedText)
{
    // Both branches work on whatever source and destination the controller was last given, so
    // callers run PointAt first.
    if (storedText.isEmpty())
        FController->DestChanged();
    else
        FController->SetFieldMapText(storedText);
    return FDialog->exec() == QDialog::Accepted;
}

// --- view

TItemMapView::TItemMapView(TItemMapUIPackage &package) : FPackage(package)
{
    QTableWidget *grid = FPackage.grdTables;
    // Six columns, indexed by the Column enum in the header.
    grid->setColumnCount(6);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(26);
    // MongoDB sources convert every chosen collection: no Include column.
    grid->setColumnHidden(colInclude, true);
    // Result and Rows stay hidden; SetSourceItems never fills them.
    grid->setColumnHidden(colResult, true);
    grid->setColumnHidden(colRows, true);
    grid->setColumnWidth(colSource, 200);
    grid->setColumnWidth(colDest, 200);
    grid->horizontalHeader()->setStretchLastSection(true);
    // With the Include column hidden, the buttons beside it are hidden too.
    FPackage.btnSelectAll->hide();
    FPackage.btnSelectNone->hide();
}

int TItemMapView::RowCount() const { return FPackage.grdTables->rowCount(); }

void TItemMapView::SetSourceItems(const QStringList &items)
{
    QTableWidget *grid = FPackage.grdTables;
    // Signals are blocked while the grid is rebuilt, so filling it is not reported as user edits.
    const QSignalBlocker block(grid);
    // Shrinking to zero rows first deletes every old item and cell widget before the new rows are
    // made.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        // Every row starts included; the Include cell can be checked but not edited or selected.
        auto *include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        include->setCheckState(Qt::Checked);
        grid->setItem(row, colInclude, include);
        grid->setItem(row, colSource, new QTableWidgetItem(items[row]));
        grid->item(row, colSource)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

        // The cell's item draws the name; the widget laid over the cell
        // holds only the "..." button at its right end.
        auto *cell = new QWidget(grid);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto *query = new QToolButton(cell);
        // Object names count rows from 1, e.g. row 0 gets btnQuery1, cbbDestItem1 and btnFields1.
        query->setObjectName(QStringLiteral("btnQuery") + QString::number(row + 1));
        query->setText(QStringLiteral("..."));
        // Each lambda captures its row number, so the callbacks stay correct only while rows are
        // rebuilt through this method rather than inserted or removed.
        connect(query, &QToolButton::clicked, this, [this, row] {
            if (OnQueryClick)
                OnQueryClick(row);
        });
        layout->addWidget(query);
        grid->setCellWidget(row, colSource, cell);

        auto *dest = new QComboBox(grid);
        dest->setObjectName(QStringLiteral("cbbDestItem") + QString::number(row + 1));
        dest->addItems(FDestItems);
        // No destination is selected at first; AutoMatchItems or LoadOptionsToView chooses one.
        dest->setCurrentIndex(-1);
        // activated fires only on a user's choice, not on setCurrentIndex, so selecting from code
        // never calls OnDestChosen.
        connect(dest, &QComboBox::activated, this, [this, row] {
            if (OnDestChosen)
                OnDestChosen(row);
        });
        grid->setCellWidget(row, colDest, dest);

        auto *fields = new QToolButton(grid);
        fields->setObjectName(QStringLiteral("btnFields") + QString::number(row + 1));
        fields->setText(QStringLiteral("Fields"));
        connect(fields, &QToolButton::clicked, this, [this, row] {
            if (OnFieldsClick)
                OnFieldsClick(row);
        });
        grid->setCellWidget(row, colFields, fields);
    }
}

void TItemMapView::SetDestItems(const QStringList &items)
{
    // Kept so that rows built later by SetSourceItems get the same list.
    FDestItems = items;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox *dest = DestCombo(row);
        const QSignalBlocker block(dest);
        const QString current = dest->currentText();
        dest->clear();
        dest->addItems(items);
        // The previous choice is restored by text with case ignored; when it is gone, findText
        // gives -1 and the combo is left with nothing selected.
        dest->setCurrentIndex(dest->findText(current, Qt::MatchFixedString));
    }
}

QComboBox *TItemMapView::DestCombo(int row) const
{
    // Null when the row has no combo, e.g. row 0 of an empty grid; Validate relies on that.
    return qobject_cast<QComboBox *>(FPackage.grdTables->cellWidget(row, colDest));
}

// The row must be in range: the name is read from the cell's item, not from the widget laid over
// it.
QString TItemMapView::SourceItem(int row) const { return FPackage.grdTables->item(row, colSource)->text(); }

QString TItemMapView::DestItem(int row) const { return DestCombo(row)->currentText(); }

bool TItemMapView::Included(int row) const
{
    return FPackage.grdTables->item(row, colInclude)->checkState() == Qt::Checked;
}

void TItemMapView::SetIncluded(int row, bool on)
{
    // Grid signals are blocked so the check change is not reported as an edit.
    const QSignalBlocker block(FPackage.grdTables);
    FPackage.grdTables->item(row, colInclude)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TItemMapView::SelectDest(int row, const QString &name)
{
    QComboBox *dest = DestCombo(row);
    const QSignalBlocker block(dest);
    // If the To Be Created fallback is missing as well, index -1 leaves the combo with nothing
    // selected; the fallback is looked up by exact text.
    int index = dest->findText(name, Qt::MatchFixedString);
    if (index < 0)
        index = dest->findText(ToBeCreatedText());
    dest->setCurrentIndex(index);
}

void TItemMapView::SelectRow(int row)
{
    FPackage.grdTables->setFocus();
    FPackage.grdTables->selectRow(row);
}

// --- controller

TNToNItemMapController::TNToNItemMapController() = default;
TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetOptions(TDataConvertModel *options)
{
    TDataConvertController::SetOptions(options);
    // FItemMap must be set before any method that reads Items or DestColumn.
    FItemMap = CastPart<TNToNItemMapOptions>(options, "TItemMapOptions", "TNToNItemMapOptions");
}

TTableItemMapDestColumnOptions &TNToNItemMapController::DestColumn() const
{
    // Narrows the item map's destination column to the table kind, which stores one field-map text
    // per source item.
    return *CastPart<TTableItemMapDestColumnOptions>(&FItemMap->DestColumn(), "TItemMapDestColumnOptions",
                                                     "TTableItemMapDestColumnOptions");
}

void TNToNItemMapController::InitUI()
{
    // The view wraps the bound package, and the mapper dialog is created here, so FMapper stays
    // null until InitUI runs.
    auto *package = CastPart<TItemMapUIPackage>(UIPackage(), "TPartUIPackage", "TItemMapUIPackage");
    SetView(std::make_unique<TItemMapView>(*package));
    FMapper = std::make_unique<TFieldsMapper>();
    TItemMapView &view = ItemMapView();
    view.OnFieldsClick = [this](int row) { EditFields(row); };
    // A user's choice of a real table replaces that row's field map with a fresh automatic one;
    // choosing To Be Created keeps the stored text. Either way the grid is saved to the options.
    view.OnDestChosen = [this](int row) {
        if (IsRealTable(ItemMapView().DestItem(row)))
            DestColumn().SetFieldMap(ItemMapView().SourceItem(row), AutoFieldMapText(row));
        SaveViewToOptions();
    };
    view.OnQueryClick = [this](int row) {
        // The query form opens with a find() on the row's collection, e.g. orders gives
        // orders.find().
        TMongoObjectFactory *mongo = MongoObjectFactory();
        if (!mongo)
            throw Exception(QStringLiteral("The MongoDB object factory is not created."));
        auto *package = static_cast<TItemMapUIPackage *>(UIPackage());
        TMongoQueryForm::ShowModalAndRun(package->grdTables->window(), *mongo,
                                         ItemMapView().SourceItem(row) + QStringLiteral(".find()"));
    };
    // Order matters: rows must exist before the destination lists refill their combos, and
    // matching needs both.
    FillSourceItems();
    FillDestItems();
    AutoMatchItems();
}

QString TNToNItemMapController::SchemaName() const
{
    // With no session, or with a destination container that carries no schema, the dictionary's
    // current schema is used.
    if (!FSession)
        return Target().GetDictionary().GetCurrentSchema();
    auto &destSet = static_cast<TNItemDestSetOptions &>(FSession->DestSetOptions());
    auto *schema = dynamic_cast<TSchemaContainOptions *>(&destSet.Container());
    return schema ? schema->SchemaOptions.Schema : Target().GetDictionary().GetCurrentSchema();
}

void TNToNItemMapController::FillSourceItems()
{
    // A missing session, or a source set of another kind, leaves the grid with no rows.
    QStringList items;
    if (FSession)
        if (auto *set = dynamic_cast<TNItemSourceSetOptions *>(&FSession->SourceSetOptions()))
            items = set->GetItems();
    ItemMapView().SetSourceItems(items);
}

void TNToNItemMapController::FillDestItems()
{
    QStringList tables = Target().GetDictionary().GetTableNames(SchemaName());
    // To Be Created is always the last entry; AfterConvert relies on that when it inserts new
    // tables before it.
    tables << ToBeCreatedText();
    ItemMapView().SetDestItems(tables);
}

bool TNToNItemMapController::IsRealTable(const QString &dest) const
{
    // An empty selection and To Be Created both count as not real, so neither gets a field map.
    return !dest.isEmpty() && dest != ToBeCreatedText();
}

QString TNToNItemMapController::ItemLookupName(const QString &sourceItem)
{
    QString name = sourceItem;
    // For C:\data\orders.json the cut falls at the last backslash (index 7, past the colon at 1),
    // leaving orders.json, and the extension step then gives orders; a name with no separator or
    // dot comes back unchanged.
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        // The extension goes where its text first occurs, as a file name's
        // extension change would take it.
        const QString extension = name.mid(dot);
        // The extension is removed at its first occurrence, e.g. x.b.y.b loses .b at index 1 and
        // becomes x.y.b.
        name.remove(name.indexOf(extension), extension.size());
    }
    return name;
}

void TNToNItemMapController::AutoMatchItems()
{
    TItemMapView &view = ItemMapView();
    // When the target provides a table creator, it supplies the normalized name as a second
    // candidate.
    std::unique_ptr<TTableCreator> creator = Target().CreateTableCreator();
    const QStringList &list = view.DestItems();
    for (int row = 0; row < view.RowCount(); ++row) {
        const QString name = ItemLookupName(view.SourceItem(row));
        QString found;
        // The raw name is tried first, then its normalized form; the first table in list order
        // that matches with case ignored wins, and To Be Created never matches.
        for (const QString &candidate : {name, creator ? creator->NormalizeTableName(name) : name}) {
            for (const QString &table : list)
                if (table != ToBeCreatedText() && table.compare(candidate, Qt::CaseInsensitive) == 0) {
                    found = table;
                    break;
                }
            if (!found.isEmpty())
                break;
        }
        // Every row is included again and given a fresh destination, so this drops earlier hand
        // choices; unmatched rows get To Be Created.
        view.SetIncluded(row, true);
        view.SelectDest(row, found.isEmpty() ? ToBeCreatedText() : found);
    }
}

void TNToNItemMapController::PointAt(int row)
{
    TItemMapView &view = ItemMapView();
    // Needs a session: FSession is dereferenced without a check.
    auto &sourceSet = static_cast<TNItemSourceSetOptions &>(FSession->SourceSetOptions());
    // A source name missing from the set leaves the previous item selected.
    const int index = sourceSet.IndexOfItem(view.SourceItem(row));
    if (index >= 0)
        sourceSet.SelectItem(index);
    FSession->DestSetOptions().SetDestItem(SchemaName(), view.DestItem(row));
    // The mapper's controller then works on the selected source's options and the session's
    // destination options.
    FMapper->Controller().SetItemOptions(&sourceSet.SourceOptions(), &FSession->DestSetOptions().DestOptions());
}

QString TNToNItemMapController::AutoFieldMapText(int row)
{
    // The session is left pointing at this row once the map text is returned.
    PointAt(row);
    TTableFieldMapController &controller = FMapper->Controller();
    controller.DestChanged();
    return controller.FieldMapText();
}

void TNToNItemMapController::MapAllFields()
{
    // Without a session there is nothing to point at, so no maps are built.
    if (!FSession)
        return;
    TItemMapView &view = ItemMapView();
    // Every row with a real table, included or not, has its stored map replaced, hand edits
    // included.
    for (int row = 0; row < view.RowCount(); ++row)
        if (IsRealTable(view.DestItem(row)))
            DestColumn().SetFieldMap(view.SourceItem(row), AutoFieldMapText(row));
}

void TNToNItemMapController::EditFields(int row)
{
    TItemMapView &view = ItemMapView();
    // Field mapping needs a real table to map onto; an empty selection or To Be Created is refused
    // here.
    if (!IsRealTable(view.DestItem(row))) {
        Tell(view.DestCombo(row), QStringLiteral("You need choice a destination item before config fields."));
        return;
    }
    PointAt(row);
    // The stored map (an empty one yields an automatic match) is edited and written back only on
    // OK, so Cancel keeps the old text.
    if (FMapper->Edit(DestColumn().FieldMapOf(view.SourceItem(row))))
        DestColumn().SetFieldMap(view.SourceItem(row), FMapper->Controller().FieldMapText());
}

void TNToNItemMapController::SourceChanged()
{
    // A new source list matches every row again and saves the grid before rebuilding each
    // real-table field map.
    FillSourceItems();
    AutoMatchItems();
    SaveViewToOptions();
    MapAllFields();
}

void TNToNItemMapController::DestChanged()
{
    // The table list of the current schema replaces every combo's items before the rows are
    // matched again.
    FillDestItems();
    AutoMatchItems();
    SaveViewToOptions();
    MapAllFields();
}

void TNToNItemMapController::LoadOptionsToView()
{
    TItemMapView &view = ItemMapView();
    // View events stay off while the stored state is replayed into the grid.
    const TViewEventsOff off(&view);
    FillSourceItems();
    FillDestItems();
    const TItemMapItems &items = FItemMap->Items();
    for (int row = 0; row < view.RowCount(); ++row) {
        const QString source = view.SourceItem(row);
        // Stored items are found by source name with case ignored, so their order need not match
        // the grid; a row with no stored item starts excluded.
        const auto stored = std::find_if(items.begin(), items.end(), [&](const TItemMapItem &item) {
            return item.SourceItem.compare(source, Qt::CaseInsensitive) == 0;
        });
        if (stored == items.end()) {
            view.SetIncluded(row, false);
            continue;
        }
        view.SetIncluded(row, stored->Include);
        QString dest = stored->DestItem;
        // A stored To Be Created whose collection now has a table of the same name is pointed at
        // that table, e.g. orders stored with To Be Created selects Orders once Orders is listed,
        // through SelectDest's case-insensitive lookup.
        if (dest == ToBeCreatedText())
            for (const QString &table : view.DestItems())
                if (table != ToBeCreatedText() && table.compare(source, Qt::CaseInsensitive) == 0)
                    dest = source;
        view.SelectDest(row, dest);
    }
    // Only included real-table rows with no stored text get an automatic map, so saved maps
    // survive loading.
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.Included(row) && IsRealTable(view.DestItem(row)) &&
            DestColumn().FieldMapOf(view.SourceItem(row)).isEmpty())
            DestColumn().SetFieldMap(view.SourceItem(row), AutoFieldMapText(row));
}

void TNToNItemMapController::SaveViewToOptions()
{
    TItemMapView &view = ItemMapView();
    // The whole item list is rebuilt from the grid in row order, replacing what was stored; field
    // maps live in the destination column and are left alone.
    TItemMapItems items;
    for (int row = 0; row < view.RowCount(); ++row)
        items.push_back({view.Included(row), view.SourceItem(row), view.DestItem(row)});
    FItemMap->Items() = items;
}

bool TNToNItemMapController::Validate()
{
    TItemMapView &view = ItemMapView();
    QList<int> included;
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.Included(row))
            included << row;
    if (included.isEmpty()) {
        // With no rows, DestCombo(0) is null and the form itself carries the message.
        Tell(view.DestCombo(0) ? view.DestCombo(0) : static_cast<QWidget *>(UIPackage()->Form()),
             QStringLiteral("please select items"));
        return false;
    }
    for (int row : included)
        if (view.DestItem(row).isEmpty()) {
            Tell(view.DestCombo(row), QStringLiteral("please config dest table #") + QString::number(row + 1));
            view.SelectRow(row);
            return false;
        }
    for (int row : included) {
        // To Be Created rows need no field map; rows with a real table must have one.
        if (!IsRealTable(view.DestItem(row)))
            continue;
        const QString source = view.SourceItem(row);
        const QString prefix = QStringLiteral("please config table #") + QString::number(row + 1) + u' ' + source;
        const QString text = DestColumn().FieldMapOf(source);
        if (text.isEmpty()) {
            Tell(view.DestCombo(row), prefix + QStringLiteral(" fields"));
            view.SelectRow(row);
            return false;
        }
        // Map text is entries joined by | with fields joined by ;. Entries with fewer than three
        // fields, or whose first field does not read as true, are skipped; an enabled entry with
        // an empty second or third field fails and is reported by its 1-based number.
        const QStringList entries = text.split(u'|');
        for (int k = 0; k < entries.size(); ++k) {
            const QStringList fields = entries[k].split(u';');
            if (fields.size() < 3 || !TFieldsMapStringTranslator::TextToBool(fields[0]))
                continue;
            if (fields[1].isEmpty() || fields[2].isEmpty()) {
                Tell(view.DestCombo(row), prefix + QStringLiteral(" field #") + QString::number(k + 1) + u' ' +
                                              fields[1]);
                view.SelectRow(row);
                return false;
            }
        }
    }
    return true;
}

void TNToNItemMapController::AfterConvert()
{
    TItemMapView &view = ItemMapView();
    const TItemMapItems &items = FItemMap->Items();
    // Stored items are matched to rows by index, which holds after SaveViewToOptions; rows beyond
    // the stored items are skipped.
    for (int row = 0; row < view.RowCount() && row < static_cast<int>(items.size()); ++row) {
        if (!view.Included(row) || view.DestItem(row) != ToBeCreatedText())
            continue;
        // Only rows the grid still shows as To Be Created whose stored destination now names a
        // table are updated.
        const QString created = items[row].DestItem;
        if (created.isEmpty() || created == ToBeCreatedText())
            continue;
        QStringList list = view.DestItems();
        if (!list.contains(created, Qt::CaseInsensitive)) {
            // Inserting at size minus one puts the new table just before the last entry, To Be
            // Created; a name already listed (case ignored) is not added again.
            list.insert(list.size() - 1, created);
            view.SetDestItems(list);
        }
        view.SelectDest(row, created);
    }
}
