#pragma once

#include "session/UItemMapOptions.h"

// One source into one destination: the single item is always current and
// nothing is saved.
class T1To1ItemMapOptions : public TItemMapOptions
{
public:
    QString ClassName() const override { return QStringLiteral("T1To1ItemMapOptions"); }

    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return true; }
    void ConfigOne(int) override {}
};
