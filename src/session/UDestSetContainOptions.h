#pragma once

#include "session/UDataConvertModel.h"

class TDestOptions;

// The container of a many-item destination (for tables: the schema), which
// points the destination options at one item after another.
class TDestSetContainOptions : public TDataConvertModel
{
public:
    virtual void PointDestAt(TDestOptions &destOptions, const QString &itemName) = 0;
    // Whether the name is an item the container does not hold yet.
    virtual bool IsNewItem(const QString &itemName) const { return false; }
    virtual QString GetContainerDescription() const = 0;
    // Every backslash and slash replaced by an underscore.
    virtual QString NormalizeItemName(const QString &name) const;
};
