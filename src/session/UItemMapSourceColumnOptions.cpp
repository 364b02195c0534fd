/*
 * Reads the source names out of the shared item list, or rebuilds the list from names. Each
 * rebuilt entry is included and has an empty destination.
 */
#include "session/UItemMapSourceColumnOptions.h"

QStringList TItemMapSourceColumnOptions::SourceItems() const
{
    QStringList names;
    for (const TItemMapItem &item : *FItems)
        names << item.SourceItem;
    return names;
}

void TItemMapSourceColumnOptions::SetSourceItems(const QStringList &names)
{
    FItems->clear();
    for (const QString &name : names)
        FItems->push_back({true, name, QString()});
}
