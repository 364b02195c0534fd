/*
 * Reads a session value and refuses any value longer than kMaxValueLength, logging the message and
 * then raising EIniFileError with it.
 */
#include "session/UMyIniFile.h"

#include "platform/ULog.h"

QString TMyIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const QString value = RawValue(section, ident);
    // Only a null value falls back to the default; an empty but non-null value is returned as it
    // is.
    if (value.isNull())
        return def;
    if (value.size() > kMaxValueLength) {
        const QString message = QStringLiteral("Value of \"%1\" in section \"%2\" of \"%3\" has %4 characters, more "
                                               "than the %5 a session value may hold")
                                    .arg(ident, section, FileName())
                                    .arg(value.size())
                                    .arg(kMaxValueLength);
        GetLogger().Error(message);
        throw EIniFileError(message);
    }
    return value;
}
