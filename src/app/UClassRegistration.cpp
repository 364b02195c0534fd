#include "UClassRegistration.h"

void RegisterCreatableClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The MongoDB source options and reader, the table destination options
    // and writers, the date-format parsers and the wizard parts register
    // here as their subsystems are built.
}
