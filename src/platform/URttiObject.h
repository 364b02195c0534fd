#pragma once

#include <QString>

// Root of every class that can be created by its qualified name (readers,
// writers, option groups, parsers, wizard parts). The registry needs one
// common base to hand out objects whose class it does not know, and the
// messages of typed creation name the real class through ClassName.
class TRttiObject
{
public:
    virtual ~TRttiObject() = default;

    // The class name as the product spells it ("TMongoReader").
    virtual QString ClassName() const = 0;
};
