#pragma once

#include "session/UDataConvertModel.h"
#include "session/UItemMapItem.h"

#include <QStringList>

// The source column of the item map (for MongoDB: the collections). Works on
// the item list its map owns.
class TItemMapSourceColumnOptions : public TDataConvertModel
{
public:
    QString ClassName() const override { return QStringLiteral("TItemMapSourceColumnOptions"); }

    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return true; }

    void SetItems(TItemMapItems *items) { FItems = items; }
    TItemMapItems &Items() const { return *FItems; }

    QStringList SourceItems() const;
    // Replaces the list by one included item per name, without destination.
    void SetSourceItems(const QStringList &names);

private:
    TItemMapItems *FItems = nullptr;
};
