/*
 * The single source options object does the saving, loading, comparing and text of a one-item
 * source set.
 */
#include "session/U1ItemSourceSetOptions.h"

#include "session/USourceOptions.h"

void T1ItemSourceSetOptions::Save(const QString &fileName, const QString &section) const
{
    SourceOptions().Save(fileName, section);
}

void T1ItemSourceSetOptions::Load(const QString &fileName, const QString &section)
{
    SourceOptions().Load(fileName, section);
    // AfterLoad always follows Load, as it does in the session's group loading.
    SourceOptions().AfterLoad();
}

bool T1ItemSourceSetOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const T1ItemSourceSetOptions *>(&other);
    // A set of another class never counts as the same, whatever its options hold.
    return o && SourceOptions().IsSame(o->SourceOptions());
}

QString T1ItemSourceSetOptions::GetSourceSetText() const { return SourceOptions().GetSourceText(); }
