#pragma once

#include <QString>
#include <QStringList>

// The selected source items (collections) of a many-item session, in order.
class TSourceItemsOptions
{
public:
    QStringList Items;

    void Assign(const QStringList &items) { Items = items; }
    // Writes "SelectedItems" only.
    void Save(const QString &fileName, const QString &section) const;
    // Reads "SelectedItems", and while that yields nothing the older keys
    // "Tables", "Collections" and "TableMaps" in turn. A "TableMaps" flag that
    // is no boolean text raises EConvertError.
    void Load(const QString &fileName, const QString &section);
    bool IsSame(const TSourceItemsOptions &other) const { return Items == other.Items; }
};

// The names whose flag is true in the older "TableMaps" form
// "1;orders|0;items" (or "1#orders|0#items" when the text has no ";").
QStringList ParseTableMapsItems(const QString &text);
