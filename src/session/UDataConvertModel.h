#pragma once

#include "platform/URttiObject.h"

#include <QString>

// Base of every option group of a session. A group saves its keys into one
// section of a session file and loads them back; a missing key loads as the
// group's default. Groups are created by name through the class registry,
// hence the common root.
class TDataConvertModel : public TRttiObject
{
public:
    virtual ~TDataConvertModel() = default;

    virtual void Save(const QString &fileName, const QString &section) const = 0;
    virtual void Load(const QString &fileName, const QString &section) = 0;
    // True when every persisted value equals the other group's; false for a
    // group of another class.
    virtual bool IsSame(const TDataConvertModel &other) const = 0;
    virtual void AfterLoad() {}
    virtual QString GetDescription() const;
};
