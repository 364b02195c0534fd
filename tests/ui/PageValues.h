#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// What a wizard page shows the user to change (drop-downs, edits, boxes, the
// query text and the grids of choices), one "name=value" a line in name
// order: two pages that show the same choices give the same lines.
QStringList PageValues(QWidget *page);

// A grid cell as the user sees it: its text, its check box as "[x]" or
// "[ ]", and the choice or label of a widget in it.
QString CellText(QTableWidget *grid, int row, int column);
