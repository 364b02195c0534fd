#include "app/UClassRegistration.h"

#include "mongo/UMongoRegistration.h"
#include "targetdb/UTargetDBRegistration.h"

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
