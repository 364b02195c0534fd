#pragma once

#include <QChar>
#include <QString>

// The general float text: at most 15 significant digits, no trailing zeros,
// fixed notation while the integer part has at most 15 digits and the
// magnitude is at least 0.00001, otherwise mantissa + "E" + exponent
// ("1E20", "1.5E-6"). Not-a-number and infinities give "NAN", "INF", "-INF".
QString GeneralFloatText(double value, QChar decimalSeparator = u'.');
