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

// Raises EConvertError "'y-m-d h:n:s.z' is not a valid date and time" for an
// impossible date or time (February 30, hour 24, 1000 milliseconds...).
TDateValue EncodeDateValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                           int millisecond = 0);
// Rounded to the millisecond. Raises EConvertError "'%g' is not a valid date
// and time" outside the valid range.
TDateTimeParts DecodeDateValue(TDateValue value);

// "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss".
QString DateText(TDateValue value);
QString TimeText(TDateValue value);
QString DateTimeText(TDateValue value);
