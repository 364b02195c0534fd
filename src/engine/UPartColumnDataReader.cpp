#include "UPartColumnDataReader.h"

namespace {
const QString &EmptyText()
{
    static const QString empty;
    return empty;
}
} // namespace

TPartColumnDataReader::TPartColumnDataReader(TDataReader *inner, const QStringList &columnMap)
    : TFilterDataReader(inner)
{
    FMap.reserve(columnMap.size());
    for (const QString &entry : columnMap) {
        bool ok = false;
        const int column = entry.trimmed().toInt(&ok);
        FMap.push_back(ok ? column : -1);
    }
}

QString TPartColumnDataReader::ColumnName(int index) const
{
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
