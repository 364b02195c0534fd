#pragma once

// Whether the process runs its window application. The application object
// sets it for the length of its window run; lower layers ask it before doing
// window-only work (dialogs, the copy of the last run session).
bool IsGUIMode();
void SetGUIMode(bool guiMode);
