#include "UItemMapOptions.h"

#include "USourceSetOptions.h"

int TItemMapOptions::ItemCount() const { return FSourceSet ? FSourceSet->ItemCount() : 0; }
