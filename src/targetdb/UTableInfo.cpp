/*
 * Keeps a table's index lists as "index=col1,col2" entries, built up column by column, and picks
 * out the columns that alone carry a unique index.
 */
#include "targetdb/UTableInfo.h"

#include "platform/UStringListUtil.h"

void TTableInfo::AddIndexColumn(const QString &index, const QString &column)
{
    const int at = StringListUtil::IndexOfName(Indexes, index);
    // Adding "a" and then "b" to index "ix" gives the single entry "ix=a,b".
    if (at < 0)
        Indexes << index + u'=' + column;
    else
        Indexes[at] += u',' + column;
}

QStringList TTableInfo::UniqueSingleColumns() const
{
    QStringList columns;
    for (const QString &entry : Indexes) {
        const QString index = StringListUtil::NameOf(entry);
        const QString indexColumns = entry.mid(index.size() + 1);
        // Only indexes typed "UNIQUE" with exactly one column count.
        if (StringListUtil::ValueOf(IndexTypes, index) == QLatin1String("UNIQUE") && !indexColumns.contains(u','))
            columns << indexColumns;
    }
    return columns;
}
