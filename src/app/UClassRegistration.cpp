#include "UClassRegistration.h"

#include "UMongoRegistration.h"
#include "UTargetDBRegistration.h"

void RegisterCreatableClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The wizard parts register here when the window application has them.
    RegisterMongoClasses();
    RegisterTargetDBClasses();
}
