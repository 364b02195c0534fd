#pragma once

#include <QString>

// The pages of the four conversion wizards, one worked example each, over
// the demo shop (MongoDB database "shop", target schema "shop"). Needs the
// logons to be open.
void RenderWizardScenes(const QString &folder);
