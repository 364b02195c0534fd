#pragma once

#include <QTableView>
#include <functional>

class QAction;
class QMenu;
class TSqlResultModel;

// What the user last selected in the grid: a column by its title, a row by
// its record number, one cell, or everything by the top-left corner.
enum class TDBGridSelectMode { None, Column, Row, Cell, All };

struct TDBGridSelectOptions
{
    TDBGridSelectMode Mode = TDBGridSelectMode::None;
    int ColumnIndex = -1;
    int RowIndex = -1;
};

// The SQL window's result grid: record numbers in the indicator column,
// selection by column, row, cell or all, and the four ways of copying them.
class TPanDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget *parent = nullptr);

    void SetResultModel(TSqlResultModel *model);
    TSqlResultModel *ResultModel() const { return FModel; }
    const TDBGridSelectOptions &SelectOptions() const { return FSelect; }

    // The text Copy puts on the clipboard for the selection; the rows not
    // fetched yet are fetched first, so done is called later in that case.
    void SelectionText(const std::function<void(const QString &)> &done);
    void CopySelection();
    void PasteToSelection();
    void ChooseFont();

    QMenu *Popup() const { return FPopup; }

    // A click on a long-text or binary cell: the window shows it whole.
    std::function<void(int row, int column)> OnViewValue;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectColumn(int column);
    void SelectRow(int row);
    void SelectCell(const QModelIndex &index);
    void SelectAll();
    void UpdateIndicatorWidth();
    QString SelectionTextNow() const;

    TSqlResultModel *FModel = nullptr;
    TDBGridSelectOptions FSelect;
    QMenu *FPopup;
    QAction *FFontItem;
    QAction *FCopyItem;
    QAction *FPasteItem;
};
