#pragma once

#include "engine/UFilterDataReader.h"

#include <QList>
#include <vector>

// Shows a chosen subset of the inner reader's columns, in destination order.
// Map entry i names, as decimal text, the inner column shown as column i, or
// "-1" for a column only the destination has; such a column is empty and the
// inner reader is not asked for it.
class TPartColumnDataReader : public TFilterDataReader
{
public:
    TPartColumnDataReader(TDataReader *inner, const QList<int> &columnMap);

    QString ClassName() const override { return QStringLiteral("TPartColumnDataReader"); }

    QString ColumnName(int index) const override;
    const QString &ColumnValue(int index) override;
    const QString &FilteredValue(int index) override;
    bool ColumnIsNull(int index) override;
    int ColumnCount() const override { return static_cast<int>(FMap.size()); }

private:
    // Parsed once: the loop maps every value of every row.
    std::vector<int> FMap;
};
