#pragma once

// Registers, once per process, every class that is created by name. Each
// subsystem has its own registration function and adds its call here; an
// explicit call keeps the linker from dropping the classes of static
// libraries.
void RegisterCreatableClasses();
