/*
 * Reads the DestItem of a list entry from the shared item list; at() checks the index.
 */
#include "session/UItemMapDestColumnOptions.h"

QString TItemMapDestColumnOptions::GetItemDestName(int listIndex) const
{
    return FItems->at(static_cast<size_t>(listIndex)).DestItem;
}
