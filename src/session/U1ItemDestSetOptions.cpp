/*
 * The single destination options object does the saving, loading, comparing and text of a
 * one-table destination set.
 */
#include "session/U1ItemDestSetOptions.h"

#include "session/UDestOptions.h"

void T1ItemDestSetOptions::Save(const QString &fileName, const QString &section) const
{
    DestOptions().Save(fileName, section);
}

void T1ItemDestSetOptions::Load(const QString &fileName, const QString &section)
{
    DestOptions().Load(fileName, section);
    // AfterLoad always follows Load, as it does in the session's group loading.
    DestOptions().AfterLoad();
}

bool T1ItemDestSetOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const T1ItemDestSetOptions *>(&other);
    // A set of another class never counts as the same, whatever its options hold.
    return o && DestOptions().IsSame(o->DestOptions());
}

QString T1ItemDestSetOptions::GetDestSetText() const { return DestOptions().GetDestText(); }
