/*
 * By default a name is normalised by turning path separators into underscores: "a/b\c" gives
 * "a_b_c".
 */
#include "session/UDestSetContainOptions.h"

QString TDestSetContainOptions::NormalizeItemName(const QString &name) const
{
    QString result = name;
    result.replace(u'\\', u'_').replace(u'/', u'_');
    return result;
}
