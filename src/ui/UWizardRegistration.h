#pragma once

// Makes the wizard's pages, UI packages and controllers creatable by name
// (once per process); the object factory names them by convert type.
void RegisterWizardClasses();
