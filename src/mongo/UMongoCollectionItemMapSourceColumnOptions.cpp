/*
 * Stores the source column's collection names under the "Collections" key of an INI section as one
 * comma-delimited value, and reads them back by splitting on commas.
 */
#include "mongo/UMongoCollectionItemMapSourceColumnOptions.h"

#include "session/UMyIniFile.h"
#include "platform/UStringListUtil.h"

void TMongoCollectionItemMapSourceColumnOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Collections"), StringListUtil::DelimitedText(SourceItems(), u','));
}

void TMongoCollectionItemMapSourceColumnOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    SetSourceItems(
        StringListUtil::SplitDelimited(ini.ReadString(section, QStringLiteral("Collections"), QString()), u','));
}

bool TMongoCollectionItemMapSourceColumnOptions::IsSame(const TDataConvertModel &other) const
{
    // dynamic_cast also accepts derived classes; any other model type compares unequal.
    auto *o = dynamic_cast<const TMongoCollectionItemMapSourceColumnOptions *>(&other);
    return o && SourceItems() == o->SourceItems();
}
