#pragma once

#include "parsing/UDateValue.h"

#include <QString>
#include <ostream>

// Lets GoogleTest print QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A date value as "yyyy-mm-dd hh:nn:ss.zzz", for comparing in tables.
inline QString DateValueText(TDateValue value)
{
    const TDateTimeParts p = DecodeDateValue(value);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second,
                             p.Millisecond);
}
