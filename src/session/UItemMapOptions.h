#pragma once

#include "session/UDataConvertModel.h"

class TSourceSetOptions;
class TDestSetOptions;

// Which items a session converts and how item i becomes current. The source
// and destination sets belong to the session.
class TItemMapOptions : public TDataConvertModel
{
public:
    virtual void SetSourceSet(TSourceSetOptions *sourceSet) { FSourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions *destSet) { FDestSet = destSet; }
    // The source set's item count.
    virtual int ItemCount() const;
    // Makes item index (0-based) the current source and destination.
    virtual void ConfigOne(int index) = 0;
    virtual void AfterConvertOne(int index) {}

    TSourceSetOptions *SourceSet() const { return FSourceSet; }
    TDestSetOptions *DestSet() const { return FDestSet; }

private:
    TSourceSetOptions *FSourceSet = nullptr;
    TDestSetOptions *FDestSet = nullptr;
};
