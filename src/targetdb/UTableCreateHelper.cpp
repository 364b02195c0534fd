/*
 * Maps each "field=type" entry to "field=column type" of the target kind through the name map,
 * keeping the entry order, and logs both lists when debug logging is on.
 */
#include "targetdb/UTableCreateHelper.h"

#include "platform/ULog.h"

void TTableCreateHelper::MapFieldTypes(const QStringList &fieldTypes, const QString &kind)
{
    FMap.SelectKind(kind);
    Result.clear();
    for (const QString &entry : fieldTypes) {
        // An entry without "=" is a bare field name and is mapped from an empty type.
        const int eq = entry.indexOf(u'=');
        const QString field = eq < 0 ? entry : entry.left(eq);
        Result << field + u'=' + FMap.Map(eq < 0 ? QString() : entry.mid(eq + 1));
    }
    TLogger &log = GetLogger();
    if (log.IsDebugEnabled()) {
        log.Debug(QStringLiteral("Source DB Type: Query"));
        log.Debug(fieldTypes.join(QStringLiteral("\r\n")));
        log.Debug(QStringLiteral("Dest DB Type: ") + kind);
        log.Debug(Result.join(QStringLiteral("\r\n")));
    }
}
