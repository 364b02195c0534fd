/*
 * Holds the process-wide session factory pointer; the setter only stores it.
 */
#include "app/USessionObjectFactory.h"

namespace {
TSessionObjectFactory *gSessionObjectFactory = nullptr;
}

TSessionObjectFactory *SessionObjectFactory() { return gSessionObjectFactory; }
void SetSessionObjectFactory(TSessionObjectFactory *factory) { gSessionObjectFactory = factory; }
