/*
 * Makes item i of a many-to-one run current by selecting source item i and setting the shared
 * destination's flags.
 */
#include "session/UNTo1ItemMapOptions.h"

#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USourceSetOptions.h"

void TNTo1ItemMapOptions::ConfigOne(int index)
{
    SourceSet()->SelectItem(index);
    TDestOptions &dest = DestSet()->DestOptions();
    dest.SharedDest = true;
    dest.FirstItem = index == 0;
    // With three items, index 0 sets FirstItem and index 2 sets LastItem.
    dest.LastItem = index == ItemCount() - 1;
}
