#pragma once

#include <QString>

// A date value: days since 1899-12-30, the fraction being the time of day
// (day 25569 is 1970-01-01). Before 1899-12-30 the fraction still counts
// forward from midnight, so -1.25 is 1899-12-29 06:00.
using TDateValue = double;

// 0001-01-01 00:00:00 up to, not including, 10000-01-01.
inline constexpr TDateValue kMinDateValue = -693593.0;
inline constexpr TDateValue kMaxDateValue = 2958466.0;

struct TDateTimeParts {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool IsValidDateValue(double value);

// 1970-01-01, where BSON's UTC datetimes count from.
inline constexpr TDateValue kUnixEpochDateValue = 25569.0;
// Milliseconds since 1970 (a BSON datetime) as a date value and back,
// rounded to the nearest millisecond. Any year, also beyond 9999.
TDateValue DateValueFromUnixMilliseconds(qint64 milliseconds);
qint64 UnixMillisecondsOfDateValue(TDateValue value);

// Raises EConvertError "'y-m-d h:n:s.z' is not a valid date and time" for an
// impossible date or time (February 30, hour 24, 1000 milliseconds...).
TDateValue EncodeDateValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                           int millisecond = 0);
// Rounded to the millisecond. Raises EConvertError "'%g' is not a valid date
// and time" outside the valid range.
TDateTimeParts DecodeDateValue(TDateValue value);
// The same for any finite value, whatever its year (BSON dates reach far
// beyond 9999); not-a-number and infinities give 1899-12-30.
TDateTimeParts SplitDateValue(TDateValue value);

// "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss".
QString DateText(TDateValue value);
QString TimeText(TDateValue value);
QString DateTimeText(TDateValue value);

// An ISO 8601 date or date-time as MongoDB data writes them: yyyy-mm-dd,
// then "T" or a blank and hh:mm[:ss[.fraction]], then "Z" or an offset
// (+hh:mm, +hhmm, +hh); "t" and "z" in any case.
struct TIsoDateTime {
    TDateTimeParts Utc;    // the moment in UTC; Millisecond from the fraction
    QString FractionDigits; // every digit of the fraction as written, "" without one
    bool HasTime = false;
    bool HasZone = false;
};
// False for any other text and for impossible dates and times; an offset is
// applied, so Utc is the same moment in UTC.
bool ReadIsoDateTime(QStringView text, TIsoDateTime &result);
