#pragma once

#include "session/UItemMapOptions.h"

// Several collections into one shared destination: item i selects the
// collection and marks the destination as shared, first or last.
class TNTo1ItemMapOptions : public TItemMapOptions
{
public:
    QString ClassName() const override { return QStringLiteral("TNTo1ItemMapOptions"); }

    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return true; }
    void ConfigOne(int index) override;
};
