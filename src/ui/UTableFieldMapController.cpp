/*
 * Builds and drives the field-map grid, which pairs each source column with a destination field, a
 * date format and a NULLIF text. Each row of TFieldMapView has an include check, a read-only
 * source item, a destination combo, an editable format combo and a NULLIF item, and their edits
 * are reported through DoChange. TFieldMapController fills the grid from the source's columns and
 * the destination's fields, matches names automatically and asks an optional TDateFormatMatcher
 * for formats. It also moves rows to and from the source's column selection and the destination's
 * field list. TTableFieldMapController reads field names from the database dictionary and its
 * update key from the table options.
 */
#include "ui/UTableFieldMapController.h"

#include "parsing/UDateFormatMatcher.h"
#include "platform/UExceptions.h"
#include "session/UDestOptions.h"
#include "session/UFieldsMapStringTranslator.h"
#include "session/USourceOptions.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDBTableStruct.h"
#include "targetdb/UTableDateFormatMatcher.h"
#include "targetdb/UTableDestOptions.h"
#include "ui/UDialogService.h"
#include "ui/UMongoCollectionSourceController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

// For example "order.id/x" becomes "order_id_x"; AutoMatchFields uses it as a second try when the
// plain name is not listed.
QString SanitizeColumnName(const QString &name)
{
    QString result = name;
    for (QChar &c : result)
        if (c == u'.' || c == u':' || c == u'\\' || c == u'/')
            c = u'_';
    return result;
}

void TFieldMapUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    grdFields = FindControl<QTableWidget>(form, QStringLiteral("grdFields"), "TNextGrid");
    btnSelectAll = FindControl<QPushButton>(form, QStringLiteral("btnSelectAll"), "TButton");
    btnSelectNone = FindControl<QPushButton>(form, QStringLiteral("btnSelectNone"), "TButton");
    // May stay null; FillSourceColumns checks it before writing the note.
    lblFieldsNote = FindOptionalControl<QLabel>(form, QStringLiteral("lblFieldsNote"), "TLabel");
}


// --- view

TFieldMapView::TFieldMapView(TFieldMapUIPackage &package) : FPackage(package)
{
    QTableWidget *grid = FPackage.grdFields;
    // Five columns, one per Column enum value from colInclude to colNullIf.
    grid->setColumnCount(5);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->setColumnWidth(colInclude, 56);
    grid->setColumnWidth(colSource, 150);
    grid->setColumnWidth(colDest, 150);
    grid->setColumnWidth(colFormat, 130);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Only check-state and NULLIF edits count here; the source item is not editable, and the two
    // combo columns report through their own signals.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == colInclude || item->column() == colNullIf)
            DoChange();
    });
    connect(FPackage.btnSelectAll, &QPushButton::clicked, this, [this] {
        CheckAll(true);
        DoChange();
    });
    connect(FPackage.btnSelectNone, &QPushButton::clicked, this, [this] {
        CheckAll(false);
        DoChange();
    });
    RegisterEvent(grid, QStringLiteral("OnCellChange"));
}

int TFieldMapView::RowCount() const { return FPackage.grdFields->rowCount(); }

QComboBox *TFieldMapView::DestCombo(int row) const
{
    return qobject_cast<QComboBox *>(FPackage.grdFields->cellWidget(row, colDest));
}

QComboBox *TFieldMapView::FormatCombo(int row) const
{
    return qobject_cast<QComboBox *>(FPackage.grdFields->cellWidget(row, colFormat));
}

void TFieldMapView::SetSourceColumns(const QStringList &columns)
{
    QTableWidget *grid = FPackage.grdFields;
    // Blocking the grid keeps the rebuild from emitting itemChanged and so from calling DoChange
    // once per cell.
    const QSignalBlocker block(grid);
    // Dropping to zero rows first discards the old rows' items and cell widgets, so no combo from
    // an earlier source survives.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < columns.size(); ++row) {
        auto *include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        include->setCheckState(Qt::Checked);
        grid->setItem(row, colInclude, include);
        auto *source = new QTableWidgetItem(columns[row]);
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, colSource, source);
        auto *dest = new QComboBox(grid);
        dest->setObjectName(QStringLiteral("cbbDestField") + QString::number(row + 1));
        dest->addItems(FDestFields);
        // The row starts unmatched until SetRow, SelectDest or AutoMatchFields picks a field.
        dest->setCurrentIndex(-1);
        // activated is emitted only on user interaction, so OnDestChosen runs for hand choices and
        // not for the programmatic setCurrentIndex calls elsewhere.
        connect(dest, &QComboBox::activated, this, [this, row] {
            if (OnDestChosen && !EventsDisabled())
                OnDestChosen(row);
            DoChange();
        });
        grid->setCellWidget(row, colDest, dest);
        auto *format = new QComboBox(grid);
        format->setObjectName(QStringLiteral("cbbFormat") + QString::number(row + 1));
        format->setEditable(true);
        format->addItems(FFormatChoices);
        format->setCurrentIndex(-1);
        // Makes sure the editable format field starts empty rather than showing a choice.
        format->setEditText(QString());
        connect(format, &QComboBox::currentTextChanged, this, [this] { DoChange(); });
        grid->setCellWidget(row, colFormat, format);
        // NULLIF starts as the text NULL, the same value AutoMatchFields restores.
        grid->setItem(row, colNullIf, new QTableWidgetItem(QStringLiteral("NULL")));
    }
}

void TFieldMapView::SetDestFields(const QStringList &fields)
{
    // Stored so that rows built later by SetSourceColumns get the same list.
    FDestFields = fields;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox *dest = DestCombo(row);
        const QSignalBlocker block(dest);
        const QString current = dest->currentText();
        dest->clear();
        dest->addItems(fields);
        // Keeps the old choice only if the new list has the exact text. For example an old "ID"
        // against a new ["id","name"] gives -1, which leaves the row unmatched.
        dest->setCurrentIndex(dest->findText(current));
    }
}

void TFieldMapView::SetFormatChoices(const QStringList &choices)
{
    FFormatChoices = choices;
    // Without choices the format column is of no use: its room goes to the
    // source and destination columns.
    QTableWidget *grid = FPackage.grdFields;
    grid->setColumnHidden(colFormat, choices.isEmpty());
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox *format = FormatCombo(row);
        const QSignalBlocker block(format);
        const QString text = format->currentText();
        format->clear();
        format->addItems(choices);
        // Puts the typed text back after clear(), since a format need not be one of the choices.
        format->setEditText(text);
    }
}

TFieldMapRow TFieldMapView::Row(int row) const
{
    const QTableWidget *grid = FPackage.grdFields;
    TFieldMapRow value;
    value.Include = grid->item(row, colInclude)->checkState() == Qt::Checked;
    value.SourceColumn = grid->item(row, colSource)->text();
    value.DestField = DestCombo(row)->currentText();
    value.Format = FormatCombo(row)->currentText();
    // A missing NULLIF item reads as an empty string.
    value.NullIf = grid->item(row, colNullIf) ? grid->item(row, colNullIf)->text() : QString();
    return value;
}

void TFieldMapView::SetRow(int row, const TFieldMapRow &value)
{
    SetChecked(row, value.Include);
    if (!SelectDest(row, value.DestField) && !value.DestField.isEmpty()) {
        // A stored field the table no longer has stays visible, so that
        // validation names it rather than dropping it.
        QComboBox *dest = DestCombo(row);
        const QSignalBlocker block(dest);
        // This extra entry lasts only until the next SetDestFields or SetSourceColumns rebuilds
        // the combo.
        dest->addItem(value.DestField);
        dest->setCurrentIndex(dest->count() - 1);
    }
    SetFormat(row, value.Format);
    const QSignalBlocker block(FPackage.grdFields);
    FPackage.grdFields->item(row, colNullIf)->setText(value.NullIf);
}

bool TFieldMapView::SelectDest(int row, const QString &name)
{
    QComboBox *dest = DestCombo(row);
    const QSignalBlocker block(dest);
    // MatchFixedString ignores case, so "ID" selects "id". An empty name clears the selection
    // instead of looking for an empty entry.
    const int index = name.isEmpty() ? -1 : dest->findText(name, Qt::MatchFixedString);
    dest->setCurrentIndex(index);
    return index >= 0;
}

void TFieldMapView::SelectDestAt(int row, int position)
{
    QComboBox *dest = DestCombo(row);
    const QSignalBlocker block(dest);
    dest->setCurrentIndex(position);
}

void TFieldMapView::SetFormat(int row, const QString &format)
{
    QComboBox *combo = FormatCombo(row);
    const QSignalBlocker block(combo);
    combo->setEditText(format);
}

void TFieldMapView::SetChecked(int row, bool on)
{
    // Blocking the grid stops itemChanged from calling DoChange for each row; callers such as the
    // select buttons call DoChange once themselves.
    const QSignalBlocker block(FPackage.grdFields);
    FPackage.grdFields->item(row, colInclude)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFieldMapView::CheckAll(bool on)
{
    for (int row = 0; row < RowCount(); ++row)
        SetChecked(row, on);
}

void TFieldMapView::SelectRow(int row)
{
    FPackage.grdFields->setFocus();
    FPackage.grdFields->selectRow(row);
}

bool TFieldMapView::Validate()
{
    QWidget *window = FPackage.grdFields->window();
    // The included rows are gathered once, so all three checks below look at the same set.
    QList<int> included;
    for (int row = 0; row < RowCount(); ++row)
        if (Row(row).Include)
            included << row;
    if (included.isEmpty()) {
        TDialogService::Information(window, QStringLiteral("please select table fields."));
        FPackage.grdFields->setFocus();
        return false;
    }
    // The first included row without a destination is reported, numbered from 1 in the message.
    for (int row : included)
        if (Row(row).DestField.isEmpty()) {
            TDialogService::Information(window, QStringLiteral("please config field #") + QString::number(row + 1));
            SelectRow(row);
            return false;
        }
    // Each pair is tested once (i < j) and the later row is reported. For example, rows 2 and 5
    // both mapped to "id" give "field #6 should not same as field #3", since indices are shown
    // plus one. The comparison is case-sensitive.
    for (int i : included)
        for (int j : included)
            if (i < j && Row(i).DestField == Row(j).DestField) {
                TDialogService::Information(window, QStringLiteral("field #") + QString::number(j + 1) +
                                                        QStringLiteral(" should not same as field #") +
                                                        QString::number(i + 1) + QStringLiteral(" please change it."));
                SelectRow(j);
                return false;
            }
    return true;
}

// --- controller

TFieldMapController::TFieldMapController() = default;
TFieldMapController::~TFieldMapController() = default;

void TFieldMapController::SetItemOptions(TSourceOptions *source, TDestOptions *dest)
{
    FSource = source;
    // Goes through the virtual SetDestOptions, so a table controller builds its matcher here too.
    SetDestOptions(dest);
}

void TFieldMapController::SetDestOptions(TDestOptions *dest) { FDest = dest; }

// Takes ownership. A null matcher means no formats are offered and none are suggested.
void TFieldMapController::SetMatcher(std::unique_ptr<TDateFormatMatcher> matcher) { FMatcher = std::move(matcher); }

void TFieldMapController::InitUI()
{
    auto *package = CastPart<TFieldMapUIPackage>(UIPackage(), "TPartUIPackage", "TFieldMapUIPackage");
    SetView(std::make_unique<TFieldMapView>(*package));
    // Only a hand-chosen destination gets a suggestion, and it overwrites any format already typed
    // in that row.
    FieldMapView().OnDestChosen = [this](int row) {
        TFieldMapView &view = FieldMapView();
        view.SetFormat(row, SuggestRowFormat(row, view.Row(row).DestField));
    };
    // Needs the view, so it must come after SetView.
    RefreshFormatChoices();
}

void TFieldMapController::RefreshFormatChoices()
{
    // A matcher that exists but is disabled counts as none: the list is empty and SetFormatChoices
    // hides the column.
    FieldMapView().SetFormatChoices(FMatcher && FMatcher->IsEnabled() ? FMatcher->GetFormatChoices() : QStringList());
}

QString TFieldMapController::SuggestRowFormat(int row, const QString &destField)
{
    // Gives no suggestion without a matcher, a source or a field name. Otherwise the grid row,
    // which is the index into OriginColumns, is passed with the source's sample rows.
    if (!FMatcher || !FSource || destField.isEmpty())
        return QString();
    return FMatcher->SuggestFormat(destField, row, FSource->SampleRows);
}

void TFieldMapController::FillSourceColumns()
{
    // Rebuilding the rows discards every earlier choice, so callers refill the destinations and
    // then reload options or auto-match.
    FieldMapView().SetSourceColumns(FSource ? FSource->OriginColumns : QStringList());
    // Nothing a later document holds is dropped unseen.
    if (QLabel *note = static_cast<TFieldMapUIPackage *>(UIPackage())->lblFieldsNote) {
        const QStringList missing = FSource ? FieldsBeyondColumns(*FSource) : QStringList();
        // An empty list clears the note text.
        note->setText(missing.isEmpty() ? QString()
                                        : QStringLiteral("Later sample documents hold fields the first lacks: ") +
                                              missing.join(QStringLiteral(", ")));
    }
}

// The base controller offers no destination fields; TTableFieldMapController overrides this.
void TFieldMapController::FillDestFields() { FieldMapView().SetDestFields({}); }

void TFieldMapController::AutoMatchFields()
{
    TFieldMapView &view = FieldMapView();
    const int rows = view.RowCount();
    const int destCount = static_cast<int>(view.DestFields().size());
    // Matching is skipped, leaving the grid as is, when there are no destination fields or rows,
    // no source, or fewer source columns than rows.
    if (destCount == 0 || rows == 0 || !FSource || FSource->OriginColumns.size() < rows)
        return;
    const TViewEventsOff off(&view);
    for (int row = 0; row < rows; ++row) {
        TFieldMapRow value = view.Row(row);
        value.DestField.clear();
        value.Format.clear();
        value.NullIf = QStringLiteral("NULL");
        // Each row is reset first: no field, no format and NULLIF back to NULL, while Include
        // keeps its value.
        view.SetRow(row, value);
        const QString name = value.SourceColumn.trimmed();
        // Tries the trimmed name with case ignored, then its sanitized form. For example source
        // "order.id" fails against ["order_id"], then matches on "order_id".
        bool found = view.SelectDest(row, name);
        if (!found)
            found = view.SelectDest(row, SanitizeColumnName(name));
        // The positional fallback applies only when the counts agree. With 3 columns and 3 fields,
        // an unmatched row 1 takes field 1.
        if (!found && destCount == rows) {
            view.SelectDestAt(row, row);
            found = true;
        }
        if (found)
            view.SetFormat(row, SuggestRowFormat(row, view.Row(row).DestField));
    }
}

void TFieldMapController::SourceChanged()
{
    {
        const TViewEventsOff off(View());
        FillSourceColumns();
        FillDestFields();
    }
    AutoMatchFields();
}

void TFieldMapController::DestChanged()
{
    {
        const TViewEventsOff off(View());
        FillSourceColumns();
        FillDestFields();
        // Format choices are rebuilt here as well because a new destination can bring a different
        // matcher.
        RefreshFormatChoices();
    }
    AutoMatchFields();
}

void TFieldMapController::LoadOptionsToView()
{
    TFieldMapView &view = FieldMapView();
    const TViewEventsOff off(&view);
    FillSourceColumns();
    FillDestFields();
    RefreshFormatChoices();
    if (!FSource || !FDest)
        return;
    // entry counts only included rows, because the destination stores one field per selected
    // column in row order, as SaveViewToOptions writes them. For example, with columns a, b, c,
    // selection [a, c] and fields [x, y], a maps to x, b is excluded and c maps to y.
    int entry = 0;
    for (int row = 0; row < view.RowCount(); ++row) {
        TFieldMapRow value = view.Row(row);
        // An empty selection list means every column is included.
        const bool selectedList = !FSource->SelectedColumnNamesList.isEmpty();
        if (selectedList && !FSource->SelectedColumnNamesList.contains(value.SourceColumn)) {
            value.Include = false;
            value.DestField.clear();
            view.SetRow(row, value);
            continue;
        }
        value.Include = true;
        // Rows beyond the stored fields stay included, keeping the values the grid already holds.
        if (FDest->FieldCount() > 0 && entry < FDest->FieldCount()) {
            value.DestField = FDest->FieldName(entry);
            value.Format = FDest->FieldFormat(entry);
            value.NullIf = FDest->FieldNullIf(entry);
            value.Flag = FDest->FieldFlag(entry);
            ++entry;
        }
        view.SetRow(row, value);
    }
}

void TFieldMapController::SaveViewToOptions()
{
    if (!FSource || !FDest)
        return;
    TFieldMapView &view = FieldMapView();
    // Both option lists are rebuilt from nothing, so unchecked rows leave no entry.
    FSource->ClearSelection();
    FDest->ClearFields();
    for (int row = 0; row < view.RowCount(); ++row) {
        const TFieldMapRow value = view.Row(row);
        if (!value.Include)
            continue;
        FSource->SelectColumn(row, value.SourceColumn);
        // Field order follows the order of the included rows, which LoadOptionsToView relies on
        // when it reads the fields back by position.
        FDest->AddFieldAsIs({value.DestField, value.Format, value.NullIf, value.Flag});
    }
    // This is set after every save, even one with no included rows.
    FSource->MapColumns = true;
}

bool TFieldMapController::Validate()
{
    // Only a destination with an update key requires an included row mapped to it, and that
    // comparison ignores case.
    const QString key = UpdateKey();
    if (key.isEmpty())
        return true;
    TFieldMapView &view = FieldMapView();
    for (int row = 0; row < view.RowCount(); ++row) {
        const TFieldMapRow value = view.Row(row);
        if (value.Include && value.DestField.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    TDialogService::Information(static_cast<TFieldMapUIPackage *>(UIPackage())->grdFields->window(),
                                QStringLiteral("Please check Update Key: ") + key);
    return false;
}

QString TFieldMapController::FieldMapText()
{
    // The grid is saved first, so the text reflects the grid and not older options.
    SaveViewToOptions();
    return TFieldsMapStringTranslator(*FSource, *FDest).FieldMapToText();
}

void TFieldMapController::SetFieldMapText(const QString &text)
{
    TFieldsMapStringTranslator(*FSource, *FDest).ApplyFieldMapText(text);
    // The grid is reloaded so that it shows the map just applied.
    LoadOptionsToView();
}

// --- table destination

void TTableFieldMapController::SetDestOptions(TDestOptions *dest)
{
    TFieldMapController::SetDestOptions(dest);
    auto *table = dynamic_cast<TTableDestOptions *>(dest);
    // Any destination other than a table gets no matcher, which hides the format column.
    SetMatcher(table ? std::make_unique<TTableDateFormatMatcher>(table->TableStruct()) : nullptr);
}

void TTableFieldMapController::FillDestFields()
{
    auto *table = dynamic_cast<TTableDestOptions *>(Dest());
    QStringList fields;
    // A blank table name gives an empty field list and skips the dictionary.
    if (table && !table->TableOptions.TableName.trimmed().isEmpty()) {
        TDBObjectFactory *factory = DBObjectFactory();
        if (!factory)
            throw Exception(QStringLiteral("The target object factory is not created."));
        fields = factory->GetDictionary().GetFieldNames(table->SchemaOptions.Schema, table->TableOptions.TableName);
        // The structure's column types tell the matcher which fields take a
        // date format.
        table->AfterLoad();
    }
    FieldMapView().SetDestFields(fields);
}

QString TTableFieldMapController::UpdateKey() const
{
    auto *table = dynamic_cast<TTableDestOptions *>(Dest());
    if (!table)
        return QString();
    const QString &load = table->TableOptions.LoadType;
    // Only the Update and Upsert load types use a key; for any other load type UpdateKey is empty
    // and Validate passes.
    if (load != QLatin1String("Update") && load != QLatin1String("Upsert"))
        return QString();
    return table->TableOptions.UpdateKey.trimmed();
}
