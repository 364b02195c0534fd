/*
 * Keeps the process-wide window-run flag behind IsGUIMode and SetGUIMode.
 */
#include "platform/URunMode.h"

namespace {
bool GUIModeFlag = false;
}

bool IsGUIMode() { return GUIModeFlag; }

void SetGUIMode(bool guiMode) { GUIModeFlag = guiMode; }
