/*
 * Adds the source collection name and the IncludeMongoID flag to the Mongo source settings: Save
 * and Load handle the base class's keys before their own, and ConfigDataReader copies the settings
 * into the reader the base class provides.
 */
#include "mongo/UMongoCollectionSourceOptions.h"

#include "mongo/UMongoReader.h"
#include "session/UMyIniFile.h"

void TMongoCollectionSourceOptions::Save(const QString &fileName, const QString &section) const
{
    TMongoSourceOptions::Save(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("SourceCollection"), Collection);
    ini.WriteBool(section, QStringLiteral("IncludeMongoID"), IncludeMongoID);
}

void TMongoCollectionSourceOptions::Load(const QString &fileName, const QString &section)
{
    TMongoSourceOptions::Load(fileName, section);
    const TMyIniFile ini(fileName);
    SetCollection(ini.ReadString(section, QStringLiteral("SourceCollection"), QString()));
    // A missing key leaves no collection and IncludeMongoID off.
    IncludeMongoID = ini.ReadBool(section, QStringLiteral("IncludeMongoID"), false);
}

bool TMongoCollectionSourceOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TMongoCollectionSourceOptions *>(&other);
    return o && Collection == o->Collection && IncludeMongoID == o->IncludeMongoID && TMongoSourceOptions::IsSame(other);
}

void TMongoCollectionSourceOptions::ConfigDataReader()
{
    TMongoReader &reader = Reader();
    reader.SourceKind = TMongoSourceKind::Collection;
    reader.Collection = Collection.trimmed();
    // E.g. the collection "orders" gives the query text "orders.find()".
    reader.QueryText = Collection + QStringLiteral(".find()");
    reader.IncludeId = IncludeMongoID;
}

void TMongoCollectionSourceOptions::SetSourceItemName(const QString &name)
{
    Collection = name;
    // Reconfigures at once, so the reader follows the new name.
    ConfigDataReader();
}
