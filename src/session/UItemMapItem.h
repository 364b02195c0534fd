#pragma once

#include <QString>
#include <vector>

// One line of a many-to-many item map: a collection and the table it goes
// into, or "To Be Created" for a table the run creates.
struct TItemMapItem
{
    bool Include = true;
    QString SourceItem;
    QString DestItem;

    bool operator==(const TItemMapItem &) const = default;
};

using TItemMapItems = std::vector<TItemMapItem>;

// The DestItem of an item whose table the run creates.
inline QString ToBeCreatedText() { return QStringLiteral("To Be Created"); }
