/*
 * Holds a query's columns and fetched rows for the grid and pages them through a fetcher callback.
 * FPending marks a request in flight so no second one is sent, FAtEnd stops further requests, and
 * FWhenAll holds callbacks waiting for the last row. Reset opens a new query and expects its first
 * block; Clear leaves an empty, finished model. AppendRows takes a block and, while callbacks are
 * waiting, keeps asking for all the remaining rows.
 */
#include "ui/USqlResultModel.h"

#include <QBrush>
#include <QPalette>

namespace {
// What a grid cell shows of a long value; the text viewer shows all of it.
constexpr int kCellChars = 256;
} // namespace

TSqlResultModel::TSqlResultModel(QObject *parent) : QAbstractTableModel(parent) {}

void TSqlResultModel::Reset(const QList<TSqlColumn> &columns)
{
    beginResetModel();
    FColumns = columns;
    FRows.clear();
    FAtEnd = false;
    FPending = true;  // the first block comes with the opening
    FWhenAll.clear();
    endResetModel();
}

void TSqlResultModel::Clear()
{
    beginResetModel();
    FColumns.clear();
    FRows.clear();
    // Marked as ended and not pending, so the view asks for no rows until Reset.
    FAtEnd = true;
    FPending = false;
    FWhenAll.clear();
    endResetModel();
}

void TSqlResultModel::AppendRows(const QList<TSqlRow> &rows, bool atEnd)
{
    // Any delivery ends the request in flight, even an empty one.
    FPending = false;
    if (!rows.isEmpty()) {
        const int first = static_cast<int>(FRows.size());
        // The insert covers only the new range, e.g. 200 held plus 150 new gives rows 200 to 349.
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        FRows.insert(FRows.end(), rows.cbegin(), rows.cend());
        endInsertRows();
    }
    FAtEnd = atEnd;
    if (FAtEnd) {
        // Callbacks run from a private copy, so any change to FWhenAll while they run does not
        // disturb the loop.
        std::vector<std::function<void()>> waiting;
        waiting.swap(FWhenAll);
        for (auto &done : waiting)
            done();
    } else if (!FWhenAll.empty() && FFetcher) {
        FPending = true;
        FFetcher(-1);
    }
}

void TSqlResultModel::FetchAllThen(std::function<void()> done)
{
    if (FAtEnd) {
        done();
        return;
    }
    FWhenAll.push_back(std::move(done));
    // One request at a time: when a fetch is already on its way, AppendRows asks for the rest once
    // that fetch arrives.
    if (!FPending && FFetcher) {
        FPending = true;
        FFetcher(-1);
    }
}

QString TSqlResultModel::Text(int row, int column) const
{
    const QVariant &value = Value(row, column);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return value.toString();
}

bool TSqlResultModel::ShownWhole(int row, int column) const
{
    const QVariant &value = Value(row, column);
    // Binary values never count as whole, because the cell shows the hexadecimal of only their
    // first bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return false;
    const QString text = value.toString();
    return text.size() <= kCellChars && !text.contains(u'\n');
}

void TSqlResultModel::SetText(int row, int column, const QString &text)
{
    // Cells outside the fetched rows or the columns are ignored.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    FRows[size_t(row)][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

int TSqlResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSqlResultModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FColumns.size(); }

QVariant TSqlResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant &value = Value(index.row(), index.column());
        if (!value.isValid())
            return {};
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromLatin1(value.toByteArray().left(kCellChars / 2).toHex().toUpper());
        const QString text = value.toString();
        // Text over 256 characters is cut to 256 and followed by "...".
        return text.size() > kCellChars ? text.left(kCellChars) + QStringLiteral("...") : text;
    }
    if (role == Qt::TextAlignmentRole) {
        switch (ColumnType(index.column())) {
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftFloat: case ftCurrency: case ftBCD:
        // Numeric field types are right-aligned, and all other types are left-aligned.
        case ftFMTBcd: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant TSqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return FColumns.value(section).Name;
    return section + 1;  // the record number
}

bool TSqlResultModel::canFetchMore(const QModelIndex &parent) const
{
    // No request is made while one is pending or after the last row.
    return !parent.isValid() && !FAtEnd && !FPending;
}

void TSqlResultModel::fetchMore(const QModelIndex &parent)
{
    // Asks for one block; the view calls this again as it scrolls down to the end.
    if (!canFetchMore(parent) || !FFetcher)
        return;
    FPending = true;
    FFetcher(kFetchBlock);
}
