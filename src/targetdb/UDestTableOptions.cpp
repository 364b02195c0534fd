/*
 * Reads and writes the destination's schema and table settings in a session ini file, and compares
 * them. Older key names are read as fallbacks, and the load type is stored as its index in a fixed
 * list of four names.
 */
#include "targetdb/UDestTableOptions.h"

#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "engine/UFlatFileWriter.h"
#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "platform/uni/UUniConnection.h"

namespace {
const char *const kLoadTypes[] = {"Append", "Replace", "Update", "Upsert"};
}

TDestSchemaOptions::TDestSchemaOptions()
{
    TDBObjectFactory *factory = DBObjectFactory();
    // With no factory, or with the connection closed, the schema starts empty.
    if (factory && factory->GetConnection().Connected())
        Schema = factory->GetDictionary().GetCurrentSchema();
}

void TDestSchemaOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile(fileName).WriteString(section, QStringLiteral("DestSchema"), Schema);
}

void TDestSchemaOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    Schema = ini.ReadString(section, QStringLiteral("DestSchema"), QString());
    if (Schema.isEmpty())
        Schema = ini.ReadString(section, QStringLiteral("Schema"), QString());
}

int TDestTableOptions::LoadTypeNumber(const QString &loadType)
{
    // The match is exact and case-sensitive, so "append" gives -1.
    for (int i = 0; i < 4; ++i)
        if (loadType == QLatin1String(kLoadTypes[i]))
            return i;
    return -1;
}

QString TDestTableOptions::LoadTypeText(int number)
{
    return number >= 0 && number < 4 ? QString::fromLatin1(kLoadTypes[number]) : QString();
}

void TDestTableOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestTable"), TableName);
    // An empty LoadType is saved as "Replace", index 1; an unknown name gives -1, and then no
    // LoadType key is written.
    const int loadType = LoadTypeNumber(LoadType.isEmpty() ? QStringLiteral("Replace") : LoadType);
    if (loadType >= 0)
        ini.WriteInteger(section, QStringLiteral("LoadType"), loadType);
    // Only indexes 2 and 3, "Update" and "Upsert", use a key, so only they write UpdateKey.
    if (loadType >= 2)
        ini.WriteString(section, QStringLiteral("UpdateKey"), UpdateKey);
    ini.WriteString(section, QStringLiteral("SaveToSqlFile"), SaveToSqlFile);
    ini.WriteString(section, QStringLiteral("SqlToSqlEncoding"), SqlToSqlEncoding);
    // Written only when set, so files of sessions that do not use it stay as they were.
    if (StripNulChars)
        ini.WriteInteger(section, QStringLiteral("StripNulChars"), 1);
}

void TDestTableOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    TableName = ini.ReadString(section, QStringLiteral("DestTable"), QString());
    if (TableName.isEmpty())
        TableName = ini.ReadString(section, QStringLiteral("Table"), QString());
    // A missing key reads as 0, which is "Append"; a number outside 0 to 3, such as 7, gives empty
    // text, and LoadType keeps its current value.
    const QString loadType = LoadTypeText(ini.ReadInteger(section, QStringLiteral("LoadType"), 0));
    if (!loadType.isEmpty())
        LoadType = loadType;
    UpdateKey = ini.ReadString(section, QStringLiteral("UpdateKey"), QString());
    SaveToSqlFile = ini.ReadString(section, QStringLiteral("SaveToSqlFile"), QString());
    SqlToSqlEncoding = ini.ReadString(section, QStringLiteral("SqlToSqlEncoding"), QString());
    // Empty is the SQL file's default, UTF-8.
    if (!SqlToSqlEncoding.isEmpty() && !IsKnownTextEncoding(SqlToSqlEncoding))
        ini.RaiseBadValue(section, QStringLiteral("SqlToSqlEncoding"), SqlToSqlEncoding,
                          QStringLiteral("one of the encodings ") + KnownTextEncodings());
    // Any non-zero integer turns the option on.
    StripNulChars = ini.ReadInteger(section, QStringLiteral("StripNulChars"), 0) != 0;
}

bool TDestTableOptions::operator==(const TDestTableOptions &o) const
{
    // Every field takes part, including Schema, which Save and Load do not touch.
    return Schema == o.Schema && TableName == o.TableName && LoadType == o.LoadType && UpdateKey == o.UpdateKey &&
           SaveToSqlFile == o.SaveToSqlFile && SqlToSqlEncoding == o.SqlToSqlEncoding &&
           StripNulChars == o.StripNulChars;
}
