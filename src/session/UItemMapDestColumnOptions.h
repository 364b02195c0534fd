#pragma once

#include "session/UDataConvertModel.h"
#include "session/UItemMapItem.h"

class TSourceSetOptions;
class TDestSetOptions;

// The destination column of the item map (for tables: the table of each
// collection and its field map). Works on the item list its map owns.
class TItemMapDestColumnOptions : public TDataConvertModel
{
public:
    QString ClassName() const override { return QStringLiteral("TItemMapDestColumnOptions"); }

    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return true; }

    // Builds or applies the field map of the item being made current.
    virtual void ApplyItemFieldMap(const QString &sourceItemName) {}
    // The name under which the proposed destination exists or will be made.
    virtual QString ResolveDestName(const QString &proposedName) { return proposedName; }
    // After an item's run (for tables: the step after creating a table).
    virtual void FinishItem() {}
    virtual QString GetItemDestName(int listIndex) const;

    void SetItems(TItemMapItems *items) { FItems = items; }
    TItemMapItems &Items() const { return *FItems; }
    void SetSourceSet(TSourceSetOptions *sourceSet) { FSourceSet = sourceSet; }
    void SetDestSet(TDestSetOptions *destSet) { FDestSet = destSet; }
    TSourceSetOptions *SourceSet() const { return FSourceSet; }
    TDestSetOptions *DestSet() const { return FDestSet; }

private:
    TItemMapItems *FItems = nullptr;
    TSourceSetOptions *FSourceSet = nullptr;
    TDestSetOptions *FDestSet = nullptr;
};
