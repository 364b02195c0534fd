#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Formats a date and time the way the original platform's date formatting
// does, which some stored format options still rely on. Specifiers are read
// without regard to case: y (yy, or yyyy for three or more), m and mm (the
// minute right after an h specifier, else the month), mmm and mmmm (English
// month names), d, dd, ddd and dddd (English day names), h and hh (12-hour
// when an am/pm, a/p or ampm specifier follows), n, nn, s, ss, z, zzz,
// "am/pm", "a/p", "ampm", and literals in double or single quotes. Every
// other character is copied as it is.
QString FormatDateTime(const QString &format, const QDate &date, const QTime &time);
