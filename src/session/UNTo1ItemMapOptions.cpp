#include "UNTo1ItemMapOptions.h"

#include "UDestOptions.h"
#include "UDestSetOptions.h"
#include "USourceSetOptions.h"

void TNTo1ItemMapOptions::ConfigOne(int index)
{
    SourceSet()->SelectItem(index);
    TDestOptions &dest = DestSet()->DestOptions();
    dest.SharedDest = true;
    dest.FirstItem = index == 0;
    dest.LastItem = index == ItemCount() - 1;
}
