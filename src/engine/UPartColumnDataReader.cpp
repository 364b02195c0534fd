/*
 * Answers each column request through the map, either from the inner reader or, for a negative
 * entry, by itself.
 */
#include "engine/UPartColumnDataReader.h"

namespace {
// A static, so the reference returned for an unmapped column stays valid after the call.
const QString &EmptyText()
{
    static const QString empty;
    return empty;
}
} // namespace

TPartColumnDataReader::TPartColumnDataReader(TDataReader *inner, const QList<int> &columnMap)
    : TFilterDataReader(inner), FMap(columnMap.begin(), columnMap.end())
{
}

QString TPartColumnDataReader::ColumnName(int index) const
{
    // at throws for an index outside the map.
    const int inner = FMap.at(index);
    return inner < 0 ? QString() : Inner()->ColumnName(inner);
}

const QString &TPartColumnDataReader::ColumnValue(int index)
{
    const int inner = FMap.at(index);
    return inner < 0 ? EmptyText() : Inner()->ColumnValue(inner);
}

const QString &TPartColumnDataReader::FilteredValue(int index)
{
    const int inner = FMap.at(index);
    return inner < 0 ? EmptyText() : Inner()->FilteredValue(inner);
}

bool TPartColumnDataReader::ColumnIsNull(int index)
{
    const int inner = FMap.at(index);
    // An unmapped column reads as empty text and never as null.
    return inner >= 0 && Inner()->ColumnIsNull(inner);
}
