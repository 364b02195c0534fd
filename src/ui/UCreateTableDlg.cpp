/*
 * A modal dialog that designs one table in two grids, one for columns and one for indexes, and
 * creates it through a TTableCreator. It is filled either from source column names or from an
 * existing TTableInfo, and each fill starts from a cleared state. The creator decides which
 * columns, tabs and type names are offered. On OK the form is validated and read back into a
 * TTableInfo, which the creator holds only while it builds or runs SQL, and a message form then
 * shows the outcome with the SQL. The adapter exposes the dialog to the targetdb commands through
 * the installed factory.
 */
#include "ui/UCreateTableDlg.h"

#include "parsing/UValueRules.h"
#include "platform/UExceptions.h"
#include "platform/UStringListUtil.h"
#include "targetdb/UCreateTableCommand.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "ui/UDialogService.h"
#include "ui/UQueryEditor.h"
#include "ui/USqlMessageForm.h"
#include "ui/UWaitCursor.h"
#include "ui/ui_UCreateTableDlg.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <Qsci/qsciscintilla.h>

namespace {

// Always item 0 of the field type mode list; in that mode each row shows the type it was filled
// with.
const QString kAutoDetect = QStringLiteral("Auto Detect");
// The index types as shown in the grid and written to TTableInfo; any other text is read as
// NON_UNIQUE.
const QString kUnique = QStringLiteral("UNIQUE");
const QString kNonUnique = QStringLiteral("NON_UNIQUE");

// A drop-down editor for a grid column: the creator's type names (typing
// allowed) or the index types (a fixed list).
class TComboDelegate : public QStyledItemDelegate
{
public:
    TComboDelegate(QObject *parent, bool editable) : QStyledItemDelegate(parent), FEditable(editable) {}
    void SetItems(const QStringList &items) { FItems = items; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(FEditable);
        combo->addItems(FItems);
        return combo;
    }
    // MatchFixedString matches without regard to case, so "int" selects "INT". Text that is not in
    // the list is kept only by an editable combo; the index-type combo then stays on its first
    // item.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        const int at = combo->findText(text, Qt::MatchFixedString);
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (FEditable)
            combo->setEditText(text);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // currentText stores text typed into an editable combo as well as a chosen item.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    bool FEditable;
    QStringList FItems;
};

bool LenientFlag(const QString &text)
{
    bool value = false;
    // True only when the text parses as a boolean and that boolean is true; unreadable text counts
    // as false.
    return ReadBooleanText(text, value) && value;
}

QTableWidgetItem *CheckItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    // The item lacks ItemIsEditable, so its text cannot be edited and only the check box toggles.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A checked flag is written as "-1", an unchecked one as "0".
QString Flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

// The dialog as the targetdb commands see it.
class TCreateTableDialogAdapter : public ICreateTableDialog
{
public:
    bool ShowModal(const TCreateTableRequest &request) override
    {
        // One dialog per adapter, made on first use with the active window as its parent and
        // reused on later calls. The fill methods reset it each time.
        if (!FDialog)
            FDialog = std::make_unique<TCreateTableDlg>(QApplication::activeWindow());
        TCreateTableDlg &dialog = *FDialog;
        dialog.SetViewOnly(false);
        dialog.SetTableCreator(request.Creator);
        dialog.SetDictionary(request.Dictionary, request.SchemaName);
        // An existing table description takes precedence over the plain name and columns.
        if (request.TableInfo) {
            dialog.FillFromTableInfo(*request.TableInfo);
        } else {
            dialog.SetTableName(request.TableName);
            dialog.FillFromSourceColumns(request.Columns);
        }
        if (!request.SchemaName.isEmpty())
            dialog.SelectSchema(request.SchemaName);
        dialog.exec();
        // The name is kept only for a created table; otherwise TableName returns an empty string.
        FTableName = dialog.Created() ? dialog.GetTableName() : QString();
        return dialog.Created();
    }
    QString TableName() const override { return FTableName; }

private:
    std::unique_ptr<TCreateTableDlg> FDialog;
    QString FTableName;
};

} // namespace

void InstallCreateTableDialog()
{
    // Each call of the factory makes a new adapter, and so a new dialog on its first ShowModal.
    SetCreateTableDialogFactory([] { return std::make_unique<TCreateTableDialogAdapter>(); });
}

TCreateTableDlg::TCreateTableDlg(QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TCreateTableDlg>()),
      FMessageForm(std::make_unique<TSqlMessageForm>(this))
{
    FUi->setupUi(this);
    // The dialog keeps the size of its form layout and is centered on the primary screen when one
    // exists.
    setFixedSize(size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SetUpQueryEditor(FUi->synSql, TEditorLanguage::Sql, true);

    QTableWidget *columns = FUi->grdColumns;
    columns->setColumnCount(colCount);
    columns->setHorizontalHeaderLabels({QStringLiteral("Field Name"), QStringLiteral("Data Type"),
                                        QStringLiteral("Default "), QStringLiteral("Not Null"),
                                        QStringLiteral("Primary Key"), QStringLiteral("Auto Increament")});
    // The type items are filled in later by SetTableCreator from the creator's data types.
    columns->setItemDelegateForColumn(colType, new TComboDelegate(columns, true));
    columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    columns->setSelectionMode(QAbstractItemView::SingleSelection);
    columns->horizontalHeader()->setStretchLastSection(true);
    columns->setColumnWidth(colName, 150);
    columns->setColumnWidth(colType, 130);
    QTableWidget *indexes = FUi->grdIndexes;
    indexes->setColumnCount(idxCount);
    indexes->setHorizontalHeaderLabels(
        {QStringLiteral("Index Name"), QStringLiteral("Columns"), QStringLiteral("Index Type")});
    auto *indexTypes = new TComboDelegate(indexes, false);
    indexTypes->SetItems({kUnique, kNonUnique});
    indexes->setItemDelegateForColumn(idxType, indexTypes);
    indexes->setSelectionBehavior(QAbstractItemView::SelectRows);
    indexes->setSelectionMode(QAbstractItemView::SingleSelection);
    indexes->horizontalHeader()->setStretchLastSection(true);
    indexes->setColumnWidth(idxName, 150);
    indexes->setColumnWidth(idxColumns, 250);

    auto *views = new QMenu(FUi->btnChangeView);
    views->setObjectName(QStringLiteral("pmChangeView"));
    QAction *viewSql = views->addAction(QStringLiteral("View SQL"));
    viewSql->setObjectName(QStringLiteral("mniViewSql"));
    QAction *viewForm = views->addAction(QStringLiteral("View Form"));
    viewForm->setObjectName(QStringLiteral("mniViewForm"));
    FUi->btnChangeView->setMenu(views);
    connect(viewSql, &QAction::triggered, this, &TCreateTableDlg::ViewSql);
    connect(viewForm, &QAction::triggered, this, &TCreateTableDlg::ViewForm);
    // The body of the split button switches to the other view.
    connect(FUi->btnChangeView, &QToolButton::clicked, this, [this] { SqlShown() ? ViewForm() : ViewSql(); });

    connect(FUi->btnInsertColumn, &QToolButton::clicked, this, &TCreateTableDlg::InsertColumnRow);
    connect(FUi->btnDeleteColumn, &QToolButton::clicked, this, &TCreateTableDlg::DeleteColumnRow);
    connect(FUi->btnInsertIndex, &QToolButton::clicked, this, &TCreateTableDlg::InsertIndexRow);
    connect(FUi->btnDeleteIndex, &QToolButton::clicked, this, &TCreateTableDlg::DeleteIndexRow);
    connect(FUi->btnOK, &QPushButton::clicked, this, &TCreateTableDlg::accept);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &TCreateTableDlg::reject);
    connect(FUi->cbbFieldTypeMode, &QComboBox::activated, this, &TCreateTableDlg::FieldTypeModeChanged);
    // CellChanged watches Not Null edits. The fill methods block the grid's signals, so their
    // writes do not reach it.
    connect(columns, &QTableWidget::cellChanged, this, &TCreateTableDlg::CellChanged);
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::SetViewOnly(bool viewOnly)
{
    FViewOnly = viewOnly;
    // In view-only mode the grids cannot be edited, and accept simply closes the dialog.
    for (QWidget *button : {FUi->btnInsertColumn, FUi->btnDeleteColumn, FUi->btnInsertIndex, FUi->btnDeleteIndex})
        button->setVisible(!viewOnly);
    const auto triggers = viewOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers;
    FUi->grdColumns->setEditTriggers(triggers);
    FUi->grdIndexes->setEditTriggers(triggers);
}

void TCreateTableDlg::SetTableCreator(TTableCreator *creator)
{
    FCreator = creator;
    // Without a creator, the type list, the hidden columns, the index tab and the mode list stay
    // as they were.
    if (!creator)
        return;
    static_cast<TComboDelegate *>(FUi->grdColumns->itemDelegateForColumn(colType))->SetItems(creator->DataTypes());
    FUi->grdColumns->setColumnHidden(colAutoInc, !creator->SupportsAutoInc());
    FUi->grdColumns->setColumnHidden(colDefault, !creator->SupportsDefaultValue());
    FUi->grdColumns->setColumnHidden(colNotNull, !creator->SupportsNotNull());
    FUi->pcTable->setTabVisible(FUi->pcTable->indexOf(FUi->tsIndexes), creator->SupportsIndexes());
    // The mode list is refilled with Auto Detect first, then the creator's modes, with its signals
    // blocked meanwhile.
    const QSignalBlocker block(FUi->cbbFieldTypeMode);
    FUi->cbbFieldTypeMode->clear();
    FUi->cbbFieldTypeMode->addItem(kAutoDetect);
    FUi->cbbFieldTypeMode->addItems(creator->FieldTypeModes());
}

void TCreateTableDlg::SetDictionary(TDBDictionary *dictionary, const QString &selectedSchema)
{
    FDictionary = dictionary;
    // The schema controls appear only for a server database. For any other database, or no
    // dictionary, the list stays empty.
    const bool server = dictionary && dictionary->IsServerDatabase();
    FUi->lblSchema->setVisible(server);
    FUi->cbbSchema->setVisible(server);
    FUi->cbbSchema->clear();
    if (!server)
        return;
    TWaitCursor wait;
    FUi->cbbSchema->addItems(dictionary->GetSchemas());
    // An empty selected schema falls back to the dictionary's current schema. A name that is not
    // in the list leaves the selection unchanged.
    SelectSchema(selectedSchema.isEmpty() ? dictionary->GetCurrentSchema() : selectedSchema);
}

void TCreateTableDlg::SelectSchema(const QString &schema)
{
    const int at = FUi->cbbSchema->findText(schema);
    if (at >= 0)
        FUi->cbbSchema->setCurrentIndex(at);
}

void TCreateTableDlg::SetTableName(const QString &name)
{
    // The creator normalizes the name when one is set, so SetTableCreator must be called first.
    FUi->edtTableName->setText(FCreator ? FCreator->NormalizeTableName(name) : name);
}

QString TCreateTableDlg::GetTableName() const { return FUi->edtTableName->text().trimmed(); }

void TCreateTableDlg::StartContents()
{
    // Clears everything a fill adds: both grids, the detected types and the created flag. It then
    // shows the Columns tab, Auto Detect and the form view. Grid signals are blocked, so clearing
    // does not run CellChanged.
    FCreated = false;
    FDetectedTypes.clear();
    const QSignalBlocker block(FUi->grdColumns);
    FUi->grdColumns->setRowCount(0);
    FUi->grdIndexes->setRowCount(0);
    FUi->pcTable->setCurrentWidget(FUi->tsColumns);
    FUi->cbbFieldTypeMode->setCurrentIndex(0);
    ViewForm();
}

QString TCreateTableDlg::MakeUniqueColumnName(const QString &name, int row) const
{
    // Without a creator, names are limited to 30 characters. keep is that length less 4, which
    // leaves room for a "_nnn" suffix.
    const int keep = (FCreator ? FCreator->GetMaxFieldNameLength() : 30) - 4;
    // Compares only with the rows before `row`, without regard to case.
    auto usedBefore = [&](const QString &candidate) {
        for (int k = 0; k < row && k < FUi->grdColumns->rowCount(); ++k)
            if (Text(FUi->grdColumns, k, colName).compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString unique = name;
    // Each clash replaces everything from position keep onward with an underscore and a
    // three-digit counter. With a limit of 30, keep is 26, so a clashing 40-character name becomes
    // its first 26 characters plus "_001". If that clashes too, the tail "_001" reads as 1 and the
    // next try ends in "_002".
    while (usedBefore(unique)) {
        const QString cut = unique.mid(keep);
        bool numbered = false;
        const int previous = cut.startsWith(u'_') ? cut.mid(1).toInt(&numbered) : 0;
        const int counter = numbered ? previous + 1 : 1;
        unique = unique.left(keep) + u'_' + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
    }
    return unique;
}

void TCreateTableDlg::AddColumnRow(int at, const QString &name, const QString &type, const QString &defaultValue,
                                   bool notNull, bool primaryKey, bool autoInc)
{
    QTableWidget *grid = FUi->grdColumns;
    // Signals are blocked so that filling the new row does not reach CellChanged.
    const QSignalBlocker block(grid);
    grid->insertRow(at);
    grid->setItem(at, colName, new QTableWidgetItem(name));
    grid->setItem(at, colType, new QTableWidgetItem(type));
    grid->setItem(at, colDefault, new QTableWidgetItem(defaultValue));
    grid->setItem(at, colNotNull, CheckItem(notNull));
    grid->setItem(at, colPrimaryKey, CheckItem(primaryKey));
    grid->setItem(at, colAutoInc, CheckItem(autoInc));
}

void TCreateTableDlg::AddIndexRow(int at, const QString &name, const QString &columns, const QString &type)
{
    QTableWidget *grid = FUi->grdIndexes;
    grid->insertRow(at);
    grid->setItem(at, idxName, new QTableWidgetItem(name));
    grid->setItem(at, idxColumns, new QTableWidgetItem(columns));
    // Any type other than UNIQUE is stored as NON_UNIQUE.
    grid->setItem(at, idxType, new QTableWidgetItem(type == kUnique ? kUnique : kNonUnique));
}

void TCreateTableDlg::FillFromSourceColumns(const QStringList &columns)
{
    StartContents();
    for (const QString &entry : columns) {
        // Each entry is "name" or "name=type", so "Age=int" gives the name "Age" and the type
        // "int". With no type, or an empty one, the creator's default type is used.
        const qsizetype eq = entry.indexOf(u'=');
        const QString given = eq < 0 ? entry : entry.left(eq);
        QString type = eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
        if (type.isEmpty() && FCreator)
            type = FCreator->DefaultType();
        const int row = FUi->grdColumns->rowCount();
        // The name is normalized by the creator, then made unique against the rows already added.
        const QString name = MakeUniqueColumnName(FCreator ? FCreator->NormalizeFieldName(given) : given, row);
        // Keyed by the lowercased final name, so Auto Detect can find the type again after another
        // mode has replaced it.
        FDetectedTypes.insert(name.toLower(), type);
        AddColumnRow(row, name, type, QString(), false, false, false);
    }
}

void TCreateTableDlg::FillFromTableInfo(const TTableInfo &info)
{
    StartContents();
    if (!info.SchemaName.isEmpty())
        SelectSchema(info.SchemaName);
    FUi->edtTableName->setText(info.TableName);
    for (const QString &name : info.FieldNames) {
        // Each property is looked up in its own list by the field name.
        const QString type = StringListUtil::ValueOf(info.FieldTypes, name);
        FDetectedTypes.insert(name.toLower(), type);
        // Flags go through LenientFlag, so any text that does not read as true leaves the box
        // unchecked.
        AddColumnRow(FUi->grdColumns->rowCount(), name, type, StringListUtil::ValueOf(info.DefaultValues, name),
                     LenientFlag(StringListUtil::ValueOf(info.NotNulls, name)),
                     LenientFlag(StringListUtil::ValueOf(info.PrimaryKeys, name)),
                     LenientFlag(StringListUtil::ValueOf(info.AutoIncs, name)));
    }
    for (const QString &entry : info.Indexes) {
        const QString name = StringListUtil::NameOf(entry);
        // An index entry has the form "name=col1, col2". The part after the name and its separator
        // is split at commas, and each column is trimmed and normalized. The columns are then
        // joined again without spaces, as "col1,col2".
        QStringList columns = entry.mid(name.size() + 1).split(u',');
        for (QString &column : columns)
            column = FCreator ? FCreator->NormalizeFieldName(column.trimmed()) : column.trimmed();
        AddIndexRow(FUi->grdIndexes->rowCount(), name, columns.join(u','),
                    StringListUtil::ValueOf(info.IndexTypes, name));
    }
}

QString TCreateTableDlg::Text(QTableWidget *grid, int row, int column) const
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell without an item reads as empty text, and Checked reads it as unchecked.
    return item ? item->text() : QString();
}

bool TCreateTableDlg::Checked(int row, int column) const
{
    const QTableWidgetItem *item = FUi->grdColumns->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

void TCreateTableDlg::FieldTypeModeChanged()
{
    const QString mode = FUi->cbbFieldTypeMode->currentText();
    QTableWidget *grid = FUi->grdColumns;
    const QSignalBlocker block(grid);
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem *type = grid->item(row, colType);
        if (!type)
            continue;
        // Auto Detect puts back the type recorded at fill time for the row's lowercased name; rows
        // added by hand have no record and keep their type. Any other mode writes its own text
        // into the type of every row.
        if (mode == kAutoDetect) {
            const QString key = Text(grid, row, colName).toLower();
            if (FDetectedTypes.contains(key))
                type->setText(FDetectedTypes.value(key));
        } else {
            type->setText(mode);
        }
    }
}

void TCreateTableDlg::CellChanged(int row, int column)
{
    // Only unchecking Not Null does anything here; checking key or counter does not set Not Null.
    if (column != colNotNull || Checked(row, colNotNull))
        return;
    // A column that may be NULL can be neither key nor counter.
    const QSignalBlocker block(FUi->grdColumns);
    // The grid's signals are blocked above, so these unchecks do not re-enter CellChanged.
    for (int flag : {colPrimaryKey, colAutoInc})
        if (QTableWidgetItem *item = FUi->grdColumns->item(row, flag))
            item->setCheckState(Qt::Unchecked);
}

void TCreateTableDlg::InsertColumnRow()
{
    QTableWidget *grid = FUi->grdColumns;
    // Inserts below the current row, or at the top of an empty grid. With no current row (-1), the
    // clamp gives 0, so the new row goes in at 1.
    int at = grid->rowCount() == 0 ? 0 : std::clamp(grid->currentRow(), 0, grid->rowCount() - 1) + 1;
    AddColumnRow(at, QString(), FCreator ? FCreator->DefaultType() : QString(), QString(), false, false, false);
    grid->setCurrentCell(at, colName);
}

void TCreateTableDlg::DeleteColumnRow()
{
    QTableWidget *grid = FUi->grdColumns;
    if (grid->rowCount() == 0)
        return;
    // A current row past the end is moved to the last row first. With no selection at all, the
    // user is asked to pick a row.
    if (grid->currentRow() >= grid->rowCount())
        grid->setCurrentCell(grid->rowCount() - 1, colName);
    if (grid->currentRow() < 0) {
        TDialogService::Information(this, QStringLiteral("Please select the COLUMN you want to delete."));
        return;
    }
    grid->removeRow(grid->currentRow());
}

void TCreateTableDlg::InsertIndexRow()
{
    QTableWidget *grid = FUi->grdIndexes;
    // Same placement rule as InsertColumnRow; a new index starts as NON_UNIQUE.
    int at = grid->rowCount() == 0 ? 0 : std::clamp(grid->currentRow(), 0, grid->rowCount() - 1) + 1;
    AddIndexRow(at, QString(), QString(), kNonUnique);
    grid->setCurrentCell(at, idxName);
}

void TCreateTableDlg::DeleteIndexRow()
{
    QTableWidget *grid = FUi->grdIndexes;
    if (grid->rowCount() == 0)
        return;
    if (grid->currentRow() >= grid->rowCount())
        grid->setCurrentCell(grid->rowCount() - 1, idxName);
    if (grid->currentRow() < 0) {
        TDialogService::Information(this, QStringLiteral("Please select the INDEX you want to delete."));
        return;
    }
    grid->removeRow(grid->currentRow());
}

void TCreateTableDlg::Fail(QWidget *focus, const QString &message)
{
    TDialogService::Information(this, message);
    if (focus)
        focus->setFocus();
}

// Stops at the first failure, in this order. First the table name and the creator's table-name
// check, then at least one column. Then, per column: name, creator check, type, no LOB type as
// primary key, no duplicate. Then, per index: name, creator check, columns, no duplicate. Index
// rows are optional.
bool TCreateTableDlg::ValidateForm()
{
    const QString table = GetTableName();
    if (table.isEmpty()) {
        Fail(FUi->edtTableName, QStringLiteral("Please input Table Name"));
        return false;
    }
    if (FCreator)
        if (const QString message = FCreator->CheckTableName(table); !message.isEmpty()) {
            Fail(FUi->edtTableName, message);
            return false;
        }
    QTableWidget *columns = FUi->grdColumns;
    if (columns->rowCount() == 0) {
        FUi->pcTable->setCurrentWidget(FUi->tsColumns);
        Fail(columns, QStringLiteral("No Field, Please add"));
        return false;
    }
    // Shows the failing cell's tab, selects the cell and reports the message. It returns false, so
    // callers can return its result directly.
    auto failAt = [&](QTableWidget *grid, int row, int column, const QString &message) {
        FUi->pcTable->setCurrentWidget(grid == columns ? FUi->tsColumns : FUi->tsIndexes);
        grid->setCurrentCell(row, column);
        Fail(grid, message);
        return false;
    };
    for (int row = 0; row < columns->rowCount(); ++row) {
        const QString n = QString::number(row + 1);
        const QString name = Text(columns, row, colName).trimmed();
        if (name.isEmpty())
            return failAt(columns, row, colName, QStringLiteral("Please input Field Name, Row: ") + n);
        if (FCreator)
            if (const QString message = FCreator->CheckFieldName(name); !message.isEmpty())
                return failAt(columns, row, colName, message + QStringLiteral(" Row: ") + n);
        const QString type = Text(columns, row, colType).trimmed();
        if (type.isEmpty())
            return failAt(columns, row, colType, QStringLiteral("Please select Data Type, Row: ") + n);
        if (FCreator && Checked(row, colPrimaryKey) && FCreator->LobTypes().contains(type, Qt::CaseInsensitive))
            return failAt(columns, row, colPrimaryKey, QStringLiteral("can not set primary key to data type ") + type);
        // Names are compared trimmed and with case; the message gives both rows counted from 1.
        for (int k = 0; k < row; ++k)
            if (Text(columns, k, colName).trimmed() == name)
                return failAt(columns, row, colName,
                              QStringLiteral("Duplicate column name \"%1\" at row %2 and row %3").arg(name).arg(k + 1).arg(n));
    }
    QTableWidget *indexes = FUi->grdIndexes;
    for (int row = 0; row < indexes->rowCount(); ++row) {
        const QString n = QString::number(row + 1);
        const QString name = Text(indexes, row, idxName).trimmed();
        if (name.isEmpty())
            return failAt(indexes, row, idxName, QStringLiteral("Please input Index Name, Row: ") + n);
        if (FCreator)
            if (const QString message = FCreator->CheckIndexName(name); !message.isEmpty())
                return failAt(indexes, row, idxName, message + QStringLiteral(" Row: ") + n);
        if (Text(indexes, row, idxColumns).trimmed().isEmpty())
            return failAt(indexes, row, idxColumns, QStringLiteral("Please input Columns, Row: ") + n);
        for (int k = 0; k < row; ++k)
            if (Text(indexes, k, idxName).trimmed() == name)
                return failAt(indexes, row, idxName,
                              QStringLiteral("Duplicate index name \"%1\" at row %2 and row %3").arg(name).arg(k + 1).arg(n));
    }
    return true;
}

void TCreateTableDlg::ReadTableInfo(TTableInfo &info) const
{
    // Starts from an empty TTableInfo, so nothing from a previous read remains.
    info = TTableInfo();
    info.SchemaName = FUi->cbbSchema->isVisible() || !FUi->cbbSchema->currentText().isEmpty()
                          ? FUi->cbbSchema->currentText()
                          : QString();
    info.TableName = GetTableName();
    QTableWidget *columns = FUi->grdColumns;
    // Every property list is written as name=value in grid order, with flags as "-1" or "0", for
    // example "Age=int" and "Age=-1".
    for (int row = 0; row < columns->rowCount(); ++row) {
        const QString name = Text(columns, row, colName).trimmed();
        info.FieldNames << name;
        info.FieldTypes << name + u'=' + Text(columns, row, colType).trimmed();
        info.NotNulls << name + u'=' + Flag(Checked(row, colNotNull));
        info.PrimaryKeys << name + u'=' + Flag(Checked(row, colPrimaryKey));
        info.AutoIncs << name + u'=' + Flag(Checked(row, colAutoInc));
        info.DefaultValues << name + u'=' + Text(columns, row, colDefault).trimmed();
    }
    QTableWidget *indexes = FUi->grdIndexes;
    for (int row = 0; row < indexes->rowCount(); ++row) {
        const QString name = Text(indexes, row, idxName).trimmed();
        info.Indexes << name + u'=' + Text(indexes, row, idxColumns).trimmed();
        info.IndexTypes << name + u'=' + (Text(indexes, row, idxType) == kUnique ? kUnique : kNonUnique);
    }
}

void TCreateTableDlg::ViewSql()
{
    // The button's label names the view now shown; clicking its body switches to the other view.
    FUi->btnChangeView->setText(QStringLiteral("View SQL"));
    FUi->pnlDesign->hide();
    FUi->pnlSql->show();
    QString sql;
    if (FCreator) {
        TTableInfo info;
        ReadTableInfo(info);
        // The creator sees the local TTableInfo only while it builds and is cleared afterwards, so
        // it never keeps a pointer to it.
        FCreator->SetTableInfo(&info);
        try {
            FCreator->BuildSql();
            sql = FCreator->GetSql();
        } catch (const Exception &error) {
            // A build error is shown as an SQL comment line instead of SQL.
            sql = QStringLiteral("-- ") + error.Message();
        }
        FCreator->SetTableInfo(nullptr);
    }
    // The editor is writable only for the moment the text is set, so the shown SQL cannot be
    // edited.
    FUi->synSql->setReadOnly(false);
    FUi->synSql->setText(sql);
    FUi->synSql->setReadOnly(true);
}

void TCreateTableDlg::ViewForm()
{
    FUi->btnChangeView->setText(QStringLiteral("View Form"));
    FUi->pnlSql->hide();
    FUi->pnlDesign->show();
}

bool TCreateTableDlg::SqlShown() const { return !FUi->pnlSql->isHidden(); }

QString TCreateTableDlg::SqlText() const { return FUi->synSql->text(); }

void TCreateTableDlg::accept()
{
    if (FViewOnly) {
        QDialog::accept();
        return;
    }
    // Validation focuses cells in the form, so the form view is shown first.
    if (SqlShown())
        ViewForm();
    // Without a creator, OK does nothing and the dialog stays open.
    if (!ValidateForm() || !FCreator)
        return;
    TTableInfo info;
    ReadTableInfo(info);
    FCreator->SetTableInfo(&info);
    QString failure;
    bool created = false;
    {
        // A creation error is caught and kept as the failure message. The wait cursor ends with
        // this block, before the message form shows.
        TWaitCursor wait;
        try {
            created = FCreator->CreateTable();
        } catch (const Exception &error) {
            failure = error.Message();
        }
    }
    // The SQL is read before the table info is cleared, and it is shown with the outcome either
    // way.
    const QString sql = FCreator->GetSql();
    FCreator->SetTableInfo(nullptr);
    FCreated = created;
    // The database's reason goes with the failure, so the user can mend it.
    FMessageForm->SetMessage(created ? QStringLiteral("Table created.")
                                     : QStringLiteral("Table create failed.") +
                                           (failure.isEmpty() ? QString() : QStringLiteral("\n") + failure),
                             !created);
    FMessageForm->SetSql(sql);
    FMessageForm->exec();
    // Only a created table closes the dialog; after a failure it stays open for changes.
    if (created)
        QDialog::accept();
}

void TCreateTableDlg::reject()
{
    // Cancel clears the created flag, so Created reports false.
    FCreated = false;
    QDialog::reject();
}
