/*
 * The item count falls back to zero while no source set is attached.
 */
#include "session/UItemMapOptions.h"

#include "session/USourceSetOptions.h"

int TItemMapOptions::ItemCount() const { return FSourceSet ? FSourceSet->ItemCount() : 0; }
