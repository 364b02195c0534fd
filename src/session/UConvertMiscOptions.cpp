/*
 * Keeps the error limit and the log file name in one INI section, and compares both values.
 */
#include "session/UConvertMiscOptions.h"

#include "session/UMyIniFile.h"

void TConvertMiscOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteInteger(section, QStringLiteral("ErrorsToAllow"), ErrorsToAllow);
    ini.WriteString(section, QStringLiteral("LogFile"), LogFile);
}

void TConvertMiscOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    // A file without ErrorsToAllow loads a limit of 50, while a new session starts with 0, which
    // means no limit.
    ErrorsToAllow = ini.ReadInteger(section, QStringLiteral("ErrorsToAllow"), kDefaultErrorsOnLoad);
    // A missing LogFile loads empty.
    LogFile = ini.ReadString(section, QStringLiteral("LogFile"), QString());
}

bool TConvertMiscOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TConvertMiscOptions *>(&other);
    // Only an object of the same class with both fields equal counts as the same.
    return o && ErrorsToAllow == o->ErrorsToAllow && LogFile == o->LogFile;
}
