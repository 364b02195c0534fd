#pragma once

#include "session/UDataConvertModel.h"

#include <QStringList>

class TSourceOptions;

// The items a many-item source converts (for MongoDB: the chosen
// collections of one database) and how item i is applied to the source
// options.
class TSourceSetChoiceOptions : public TDataConvertModel
{
public:
    virtual QString GetFirstItem() const = 0;
    virtual int GetItemCount() const = 0;
    virtual void ApplyItem(TSourceOptions &sourceOptions, int index) = 0;
    virtual int IndexOfItem(const QString &name) const = 0;
    virtual QStringList GetItems() const = 0;
    virtual QString GetContainerName() const = 0;
    // The name of a destination created for a source item: the same name.
    virtual QString DeriveDestName(const QString &name) const { return name; }
    virtual void SetSucceededItems(const QStringList &items) {}
};
