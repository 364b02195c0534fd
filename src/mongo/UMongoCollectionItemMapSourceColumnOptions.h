#pragma once

#include "session/UItemMapSourceColumnOptions.h"

// The source column of a many-to-many item map: the collections, stored
// under "Collections" as a comma-delimited list.
class TMongoCollectionItemMapSourceColumnOptions : public TItemMapSourceColumnOptions
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoCollectionItemMapSourceColumnOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
};
