#pragma once

#include <QDateTime>
#include <QString>

// Small date and duration texts for progress reports, file names and the
// target's timestamp literals.

// "hh:mm:ss" of a duration in milliseconds, rounded to the second; hours
// grow past 99 rather than wrap.
QString FormatElapsed(qint64 milliseconds);

// The time still needed when `done` of `total` took `elapsed`: elapsed ÷
// (done ÷ total) − elapsed; 0 when nothing is done or the total is unknown.
double EstimateRemaining(double done, double total, double elapsed);

// Replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" (any case) by
// the parts of `now`: the year with 4 digits, the others with 2.
QString ExpandDateMacros(const QString &text, const QDateTime &now = QDateTime::currentDateTime());

// "yyyy-mm-dd hh:mm:ss.<fraction>", the fraction written as the number given.
QString FormatDateParts(int year, int month, int day, int hour, int minute, int second, int fraction);
// The same followed by " hh:mm" of a signed offset in minutes ("-05:30").
QString FormatDatePartsWithOffset(int year, int month, int day, int hour, int minute, int second, int fraction,
                                  int offsetMinutes);
