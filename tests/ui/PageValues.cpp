/*
 * Reduces a wizard page to sorted "name=value" lines so that tests can compare the choices shown
 * on two pages. Each named child widget outside a grid gives one line according to its kind, and
 * each grid gives one line per row, built with CellText. Unnamed widgets, Qt's internal qt_
 * widgets and the grids listed in kNoChoices are skipped.
 */
#include "PageValues.h"

#include <Qsci/qsciscintilla.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// True when a QTableWidget lies between the widget and the page; such widgets count only through
// their grid's rows.
bool InsideGrid(QWidget *widget, QWidget *page)
{
    for (QWidget *w = widget->parentWidget(); w && w != page; w = w->parentWidget())
        if (qobject_cast<QTableWidget *>(w))
            return true;
    return false;
}

// Grids that show what the source or the target holds, not what the user
// chose: the preview, and the target schema's tables (a run may add one).
const QStringList kNoChoices{"grdPreview", "grdTableList"};

} // namespace

// Previews and labels are left out: they show data, not choices.
QStringList PageValues(QWidget *page)
{
    QStringList values;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // Names starting with qt_ are Qt's own inner widgets, such as a combo's parts.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || InsideGrid(w, page))
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            values << name + '=' + combo->currentText();
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            values << name + '=' + (box->isChecked() ? "1" : "0");
        else if (auto *radio = qobject_cast<QRadioButton *>(w))
            values << name + '=' + (radio->isChecked() ? "1" : "0");
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            values << name + '=' + edit->text();
        else if (auto *spin = qobject_cast<QSpinBox *>(w))
            values << name + '=' + QString::number(spin->value());
        else if (auto *editor = qobject_cast<QsciScintilla *>(w))
            values << name + '=' + editor->text();
        else if (auto *grid = qobject_cast<QTableWidget *>(w); grid && !kNoChoices.contains(name))
            for (int row = 0; row < grid->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < grid->columnCount(); ++column)
                    cells << CellText(grid, row, column);
                // A row line reads like grdX[0]=a | b[x], so a grid with two rows gives two lines.
                values << name + '[' + QString::number(row) + "]=" + cells.join(" | ");
            }
    }
    // Sorting makes the result independent of the order in which findChildren returns widgets.
    values.sort();
    return values;
}

QString CellText(QTableWidget *grid, int row, int column)
{
    QString text;
    if (QTableWidgetItem *item = grid->item(row, column)) {
        text = item->text();
        // Only items that carry check-state data get a box mark appended, so an item "a" that is
        // checked reads "a[x]".
        if (item->data(Qt::CheckStateRole).isValid())
            text += item->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    }
    if (QWidget *cell = grid->cellWidget(row, column)) {
        // A cell widget's text is appended after the item's text; findChild searches the cell's
        // descendants, so a label nested in a container widget is found.
        if (auto *combo = qobject_cast<QComboBox *>(cell))
            text += combo->currentText();
        else if (auto *label = cell->findChild<QLabel *>())
            text += label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(cell))
            text += button->text();
    }
    return text;
}
