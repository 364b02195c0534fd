#pragma once

#include "ui/USqlRunner.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

// The rows of the SQL window's open query as the grid shows them. It holds
// the rows fetched so far and asks for more as the view scrolls to its end
// (canFetchMore/fetchMore), so a query over millions of rows opens with its
// first page and grows only as far as the user reads.
class TSqlResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows asked for at a time.
    static constexpr int kFetchBlock = 200;

    explicit TSqlResultModel(QObject *parent = nullptr);

    // Who fetches: called with the number of rows wanted (-1 for all).
    void SetFetcher(std::function<void(int)> fetcher) { FFetcher = std::move(fetcher); }

    void Reset(const QList<TSqlColumn> &columns);
    void Clear();
    // Rows the query delivered; atEnd when it has no more.
    void AppendRows(const QList<TSqlRow> &rows, bool atEnd);
    // Fetches what is left, then calls done (at once when nothing is left).
    void FetchAllThen(std::function<void()> done);

    bool AtEnd() const { return FAtEnd; }
    const QList<TSqlColumn> &Columns() const { return FColumns; }
    TFieldType ColumnType(int column) const { return FColumns.value(column).Type; }
    // The value as fetched: QString, QByteArray, or invalid for NULL.
    const QVariant &Value(int row, int column) const { return FRows[size_t(row)][column]; }
    // The value as text: binary values as hexadecimal digits, NULL empty.
    QString Text(int row, int column) const;
    // Whether the cell shows the whole value (one line, not cut).
    bool ShownWhole(int row, int column) const;
    // Replaces a value of a fetched row (Paste).
    void SetText(int row, int column, const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<TSqlColumn> FColumns;
    std::vector<TSqlRow> FRows;
    bool FAtEnd = true;
    bool FPending = false;  // a fetch is on its way
    std::function<void(int)> FFetcher;
    std::vector<std::function<void()>> FWhenAll;
};
