#include "UTableInfo.h"

#include "UStringListUtil.h"

void TTableInfo::AddIndexColumn(const QString &index, const QString &column)
{
    const int at = StringListUtil::IndexOfName(Indexes, index);
    if (at < 0)
        Indexes << index + u'=' + column;
    else
        Indexes[at] += u',' + column;
}
