#pragma once

#include <QString>
#include <QStringView>

// The rules every part of the system applies to value texts: which words
// mean "no value", which spell booleans, what a plain number is, and how a
// double is written. Sampling, type inference, the database writers and the
// SQL-file writer all ask here, so a value reads the same everywhere.

// A text that stands for no value in a number, boolean or date column:
// empty, "-", "--", "N/A", "NA", "null" or "(null)", in any case, around
// blanks. A text column keeps such a text as it is.
bool IsMissingValueText(QStringView text);
// A missing value, or one of the zero dates old programs write for "no
// date" ("1899-12-31", "1900-01-01", "0000-00-00 00:00:00.0", ...).
bool IsEmptyDateText(QStringView text);

// true, t, yes, y, on, 是 and false, f, no, n, off, 否, in any case, around
// blanks; a plain number is true unless it is zero. False when the text is
// none of these; `value` is then untouched.
bool ReadBooleanText(QStringView text, bool &value);
// One of the boolean words (not a number).
bool IsBooleanWord(QStringView text);

// An optional sign, digits with at most one point, an optional exponent:
// the number form every target reads the same way whatever its locale.
bool IsPlainNumberText(QStringView text);
// A plain number whose value is a whole number of 64 bits, in whatever
// notation: "1E5", "12.0", "-0", "9223372036854775807".
bool ReadIntegerText(QStringView text, qint64 &value);
// NaN, Infinity, -Infinity (also inf), in any case: the value in `value`.
bool ReadNonFiniteText(QStringView text, double &value);

// A double as the fewest digits that read back to the same double, in the
// notation the MongoDB shell shows: plain decimal from 1e-7 up to 1e21
// ("0.1", "1000000000000000", "-0"), otherwise mantissa and exponent
// ("1e+21", "5e-324"); "NaN", "Infinity" and "-Infinity" otherwise.
QString DoubleText(double value);
// The same text appended to out.
void AppendDoubleText(QString &out, double value);
