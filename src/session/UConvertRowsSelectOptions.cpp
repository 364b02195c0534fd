/*
 * Keeps the row selection (type, rows to load, rows to skip) in one INI section, and compares it
 * field by field.
 */
#include "session/UConvertRowsSelectOptions.h"

#include "platform/UIniFile.h"

void TConvertRowsSelectOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("LoadRowsType"), LoadRowsType);
    ini.WriteInteger(section, QStringLiteral("LoadRows"), LoadRows);
    ini.WriteInteger(section, QStringLiteral("SkipRows"), SkipRows);
}

void TConvertRowsSelectOptions::Load(const QString &fileName, const QString &section)
{
    const TIniFile ini(fileName);
    // Missing keys load as an empty type and zero counts. IsPart reads an empty type as all rows.
    LoadRowsType = ini.ReadString(section, QStringLiteral("LoadRowsType"), QString());
    LoadRows = ini.ReadInteger(section, QStringLiteral("LoadRows"), 0);
    SkipRows = ini.ReadInteger(section, QStringLiteral("SkipRows"), 0);
}

bool TConvertRowsSelectOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TConvertRowsSelectOptions *>(&other);
    // The type is compared exactly here, so "Part" and "part" count as different even though
    // IsPart treats them alike.
    return o && LoadRowsType == o->LoadRowsType && LoadRows == o->LoadRows && SkipRows == o->SkipRows;
}
