/*
 * Shows a TSqlResultModel in a read-only table and records in FSelect what kind of selection the
 * user made last: header presses, cell clicks and the corner button each set the mode before
 * selecting. Copy, by menu or Ctrl+C, turns that mode into clipboard text through SelectionText,
 * which for a column or the whole result first has the model fetch every row. Paste writes the
 * clipboard into the current cell. The indicator column's width follows the row count and the
 * font, and a model reset clears the recorded selection.
 */
#include "ui/UPanDBGrid.h"

#include "ui/USqlResultModel.h"
#include "ui/UWaitCursor.h"

#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {
// Long-text types open the viewer only when the cell cannot show them whole; bytes types open on
// any click on a value.
bool IsMemoType(TFieldType type) { return type == ftMemo || type == ftWideMemo || type == ftOraClob; }

bool IsBytesType(TFieldType type)
{
    return type == ftBlob || type == ftOraBlob || type == ftVarBytes || type == ftBytes;
}
} // namespace

TPanDBGrid::TPanDBGrid(QWidget *parent) : QTableView(parent), FPopup(new QMenu(this))
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Clicks on titles, record numbers and the corner are handled here, so
    // the mode is known with the selection.
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &TPanDBGrid::SelectColumn);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, &TPanDBGrid::SelectRow);
    connect(this, &QAbstractItemView::clicked, this, &TPanDBGrid::SelectCell);
    // The first QAbstractButton child is taken as the corner button; when none is found, the
    // corner does not select All.
    if (auto *corner = findChild<QAbstractButton *>())
        connect(corner, &QAbstractButton::clicked, this, &TPanDBGrid::SelectAll);

    FPopup->setObjectName(QStringLiteral("pmGrid"));
    FFontItem = FPopup->addAction(QStringLiteral("Font"));
    FFontItem->setObjectName(QStringLiteral("mniFont"));
    FCopyItem = FPopup->addAction(QStringLiteral("Copy"));
    FCopyItem->setObjectName(QStringLiteral("mniCopy"));
    FCopyItem->setToolTip(QStringLiteral("Copy From Grid"));
    FCopyItem->setShortcut(QKeySequence::Copy);
    FPasteItem = FPopup->addAction(QStringLiteral("Paste"));
    FPasteItem->setObjectName(QStringLiteral("mniPaste"));
    FPasteItem->setToolTip(QStringLiteral("Paste To Grid"));
    FPasteItem->setShortcut(QKeySequence::Paste);
    connect(FFontItem, &QAction::triggered, this, &TPanDBGrid::ChooseFont);
    connect(FCopyItem, &QAction::triggered, this, &TPanDBGrid::CopySelection);
    connect(FPasteItem, &QAction::triggered, this, &TPanDBGrid::PasteToSelection);
    // customContextMenuRequested gives the point in viewport coordinates, hence the mapping from
    // viewport() to the screen.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FPopup->popup(viewport()->mapToGlobal(at)); });
}

void TPanDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The view's own Ctrl+C copies one cell; the grid copies its selection.
    if (event == QKeySequence::Copy) {
        CopySelection();
        return;
    }
    if (event == QKeySequence::Paste) {
        PasteToSelection();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TPanDBGrid::SetResultModel(TSqlResultModel *model)
{
    FModel = model;
    setModel(model);
    // New rows can add a digit to the record numbers, so the width is recomputed.
    connect(model, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::UpdateIndicatorWidth);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset makes the recorded indices meaningless, so the mode goes back to None and Copy
        // yields nothing until the next selection.
        FSelect = {};
        UpdateIndicatorWidth();
    });
    UpdateIndicatorWidth();
}

void TPanDBGrid::UpdateIndicatorWidth()
{
    const int rows = FModel ? FModel->rowCount() : 0;
    // At least one digit even with no rows; e.g. 1234 rows at 9 pt give 4*9+11 = 47 pixels, while
    // 5 rows give max(30, 20) = 30.
    const int digits = QString::number(std::max(rows, 1)).size();
    // A font set in pixels reports a point size of -1, so the size is taken from QFontInfo
    // instead.
    const int pointSize = font().pointSize() > 0 ? font().pointSize() : QFontInfo(font()).pointSize();
    verticalHeader()->setFixedWidth(std::max(30, digits * pointSize + 11));
}

void TPanDBGrid::SelectColumn(int column)
{
    FSelect = {TDBGridSelectMode::Column, column, -1};
    setSelectionMode(QAbstractItemView::SingleSelection);
    selectColumn(column);
}

void TPanDBGrid::SelectRow(int row)
{
    FSelect = {TDBGridSelectMode::Row, -1, row};
    // The current index moves to the pressed row, keeping its column (column 0 when none is
    // current), because Copy in row mode reads the current index's row.
    setCurrentIndex(model()->index(row, std::max(currentIndex().column(), 0)));
    selectRow(row);
}

void TPanDBGrid::SelectCell(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    FSelect = {TDBGridSelectMode::Cell, index.column(), index.row()};
    if (!FModel || !OnViewValue)
        return;
    // Bytes are unreadable in a cell; a long text opens when the cell cannot
    // show all of it (PostgreSQL's text columns are long-text fields too, and
    // a window for every click on a short name would be in the way).
    const TFieldType type = FModel->ColumnType(index.column());
    const QVariant &value = FModel->Value(index.row(), index.column());
    if (value.isValid() && (IsBytesType(type) || (IsMemoType(type) && !FModel->ShownWhole(index.row(), index.column()))))
        OnViewValue(index.row(), index.column());
}

void TPanDBGrid::SelectAll()
{
    FSelect = {TDBGridSelectMode::All, -1, -1};
    selectAll();
}

QString TPanDBGrid::SelectionTextNow() const
{
    if (!FModel || FModel->rowCount() == 0)
        return {};
    const QString lineEnd = QStringLiteral("\r\n");
    const int rows = FModel->rowCount();
    const int columns = FModel->columnCount();
    QString text;
    switch (FSelect.Mode) {
    case TDBGridSelectMode::Column: {
        const int column = FSelect.ColumnIndex;
        // The column's title comes first, then one line per row, each ending in CRLF;
        // Columns().value gives an empty name for an index out of range.
        text += FModel->Columns().value(column).Name + lineEnd;
        for (int row = 0; row < rows; ++row)
            text += FModel->Text(row, column) + lineEnd;
        break;
    }
    case TDBGridSelectMode::Row: {
        // The current index's row is preferred to the recorded one; its values are joined by tabs
        // with no line end.
        const int row = currentIndex().isValid() ? currentIndex().row() : FSelect.RowIndex;
        QStringList values;
        for (int column = 0; column < columns; ++column)
            values << FModel->Text(row, column);
        text = values.join(u'\t');
        break;
    }
    case TDBGridSelectMode::Cell:
        // Cell mode copies the current cell's text alone, with no title or line end.
        if (currentIndex().isValid())
            text = FModel->Text(currentIndex().row(), currentIndex().column());
        break;
    // Titles first, then every row, tab-separated, each line ending in CRLF: e.g. two columns and
    // one row give "A\tB\r\n1\t2\r\n".
    case TDBGridSelectMode::All: {
        QStringList titles;
        for (const TSqlColumn &column : FModel->Columns())
            titles << column.Name;
        text += titles.join(u'\t') + lineEnd;
        for (int row = 0; row < rows; ++row) {
            QStringList values;
            for (int column = 0; column < columns; ++column)
                values << FModel->Text(row, column);
            text += values.join(u'\t') + lineEnd;
        }
        break;
    }
    case TDBGridSelectMode::None: break;
    }
    return text;
}

void TPanDBGrid::SelectionText(const std::function<void(const QString &)> &done)
{
    if (!FModel || FModel->rowCount() == 0 || FSelect.Mode == TDBGridSelectMode::None) {
        done(QString());
        return;
    }
    // Only Column and All read every row; Row and Cell read a row already shown, so they answer at
    // once.
    const bool wholeResult = FSelect.Mode == TDBGridSelectMode::Column || FSelect.Mode == TDBGridSelectMode::All;
    if (!wholeResult) {
        done(SelectionTextNow());
        return;
    }
    // Every record, not only the ones scrolled to so far.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored inside the callback, so it stays until the model has fetched all
    // rows, and done is called after SelectionText has returned. The lambda captures this, so the
    // grid must outlive the fetch.
    FModel->FetchAllThen([this, done] {
        QApplication::restoreOverrideCursor();
        done(SelectionTextNow());
    });
}

void TPanDBGrid::CopySelection()
{
    SelectionText([](const QString &text) {
        // An empty selection leaves the clipboard untouched.
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
    });
}

void TPanDBGrid::PasteToSelection()
{
    const QModelIndex at = currentIndex();
    // The whole clipboard text goes into the one current cell, tabs and line breaks included; with
    // no model or no current cell nothing happens.
    if (FModel && at.isValid())
        FModel->SetText(at.row(), at.column(), QApplication::clipboard()->text());
}

void TPanDBGrid::ChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font(), this);
    if (ok) {
        setFont(chosen);
        // Row height and indicator width were computed from the old font, so both follow the new
        // one.
        verticalHeader()->setDefaultSectionSize(QFontMetrics(chosen).height() + 4);
        UpdateIndicatorWidth();
    }
}
