/*
 * Fills the summary page's preview grid from the current item's source sample and destination
 * mapping. FillRows rebuilds the cells, with a row-number column followed by one column per source
 * column, and ends by calling FillHeader. FillHeader labels each column with the destination field
 * it feeds and hides the columns the selection leaves out. InitUI and SetItemOptions must have run
 * first, because both fill steps return early while the package, source or destination is unset. A
 * source change refills everything; a mapping change redoes only the header.
 */
#include "ui/UGridPreviewController.h"

#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "ui/USummaryRunUIPackages.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
constexpr int kNumberColumnWidth = 20;
constexpr int kRestingColumnWidth = 64;
// FitColumn grows columns narrower than this width and clamps any column at or above it to
// kWideColumnWidth.
constexpr int kWideColumn = 201;
constexpr int kWideColumnWidth = 200;

void SetCell(QTableWidget *grid, int row, int column, const QString &text)
{
    // The grid takes ownership of the new item, and the column is widened to fit its text.
    grid->setItem(row, column, new QTableWidgetItem(text));
    TGridPreviewController::FitColumn(grid, column, text);
}
} // namespace

void TGridPreviewController::InitUI()
{
    FPackage = CastPart<TGridPreviewUIPackage>(UIPackage(), "TPartUIPackage", "TGridPreviewUIPackage");
}

void TGridPreviewController::SetItemOptions(TSourceOptions *source, TDestOptions *dest)
{
    FSource = source;
    FDest = dest;
}

void TGridPreviewController::LoadOptionsToView()
{
    FillRows();
    FillHeader();
}

void TGridPreviewController::SourceChanged() { FillRows(); }

void TGridPreviewController::MappingChanged() { FillHeader(); }

void TGridPreviewController::FitColumn(QTableWidget *grid, int column, const QString &text)
{
    const int width = grid->columnWidth(column);
    // Example: at 9 points, a 10-character text wants 90 pixels, so a 64-pixel column grows to 90.
    // A column already 201 pixels or wider is cut to 200, whatever the text.
    if (width < kWideColumn) {
        const int wanted = grid->font().pointSize() * int(text.size());
        if (wanted > width)
            grid->setColumnWidth(column, wanted);
    } else {
        grid->setColumnWidth(column, kWideColumnWidth);
    }
}

void TGridPreviewController::FillRows()
{
    if (!FPackage || !FSource)
        return;
    QTableWidget *grid = FPackage->grdPreview;
    // The clear wipes items and header labels, and the grid falls back to a 2×2 blank so an empty
    // source still shows a grid.
    grid->clear();
    grid->setColumnCount(2);
    grid->setRowCount(2);
    grid->setColumnWidth(1, kRestingColumnWidth);
    const QStringList &columns = FSource->OriginColumns;
    // With no source columns the header is not filled either, because FillHeader also needs
    // columns.
    if (columns.isEmpty())
        return;
    // Column 0 holds the 1-based row number, so a source of 3 columns gives 4 grid columns.
    grid->setColumnCount(int(columns.size()) + 1);
    for (int c = 1; c <= columns.size(); ++c)
        grid->setColumnWidth(c, kRestingColumnWidth);
    grid->setColumnWidth(0, kNumberColumnWidth);
    grid->setRowCount(int(FSource->SampleRows.size()));
    for (int r = 0; r < FSource->SampleRows.size(); ++r) {
        SetCell(grid, r, 0, QString::number(r + 1));
        const QStringList &values = FSource->SampleRows[r];
        // A row shorter than the column list leaves its trailing cells empty. Values beyond the
        // last column are dropped.
        for (int c = 0; c < values.size() && c < columns.size(); ++c)
            SetCell(grid, r, c + 1, values[c]);
    }
    // The clear above also removed the header labels, so they are set again here.
    FillHeader();
}

QList<int> TGridPreviewController::SelectedPositions() const
{
    // The run finds the chosen columns by name where the source does so; the
    // positions a session file holds may be those of an older sample.
    QList<int> positions;
    for (int j = 0; j < FSource->SelectedColumns.size(); ++j) {
        const QString name = FSource->SelectedColumnNamesList.value(j);
        // When names are compared and a name is stored, the position is looked up by name in the
        // current sample; otherwise the stored index is used. FillHeader range-checks either
        // result.
        positions << (FSource->CompareSelectionByName() && !name.isEmpty() ? FSource->IndexOfColumn(name)
                                                                            : FSource->SelectedColumns[j]);
    }
    return positions;
}

void TGridPreviewController::FillHeader()
{
    if (!FPackage || !FSource || !FDest)
        return;
    QTableWidget *grid = FPackage->grdPreview;
    const QStringList &columns = FSource->OriginColumns;
    // A grid not built from this source's columns is left alone, so a header refresh that comes
    // before FillRows does nothing.
    if (columns.isEmpty() || grid->columnCount() != columns.size() + 1)
        return;
    QStringList headers(columns.size() + 1);
    const QStringList &fields = FDest->FieldNames();
    const QList<int> positions = SelectedPositions();
    const bool selection = !positions.isEmpty();
    // With no selection and one field per column, fields map in order: field i labels grid column
    // i+1.
    if (fields.size() == columns.size() && !selection) {
        for (int i = 0; i < fields.size(); ++i)
            headers[i + 1] = fields[i];
    } else if (!fields.isEmpty()) {
        // Destination field j takes the source column the selection puts there.
        for (int j = 0; j < fields.size() && j < positions.size(); ++j) {
            const int position = positions[j];
            // Example: positions {2,0} and fields {"a","b"} label grid column 3 "a" and grid
            // column 1 "b". Positions out of range are skipped, and unmatched headers stay empty.
            if (position >= 0 && position < columns.size())
                headers[position + 1] = fields[j];
        }
    }
    grid->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        // With no selection every column is shown. A column hidden earlier at width 0 gets the
        // resting width back, while a visible column keeps its fitted width.
        const bool copied = !selection || positions.contains(i);
        if (!copied)
            grid->setColumnWidth(i + 1, 0);
        else if (grid->columnWidth(i + 1) == 0)
            grid->setColumnWidth(i + 1, kRestingColumnWidth);
    }
}
