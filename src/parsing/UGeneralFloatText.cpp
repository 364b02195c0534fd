/*
 * Writes a double as text with at most 15 significant digits and no trailing zeros. Fixed notation
 * is used for decimal exponents -5 through 14, and mantissa with "E" otherwise. The work is done
 * by rearranging the digits that snprintf's %e output produces.
 */
#include "parsing/UGeneralFloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

QString GeneralFloatText(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // printf does the rounding to 15 significant digits for us; we only
    // rearrange its "d.dddddddddddddde+xx" into the wanted notation.
    char buffer[40];
    // "%.14e" gives 15 significant digits, already rounded. For example, 1234.5 becomes
    // "1.23450000000000e+03".
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    QString digits;
    digits.reserve(15);
    digits += QLatin1Char(buffer[0]);
    const char *p = buffer + 2; // skip the leading digit and the point
    while (*p >= '0' && *p <= '9')
        digits += QLatin1Char(*p++);
    // atoi skips past the 'e' and reads the signed exponent. "+03" gives 3.
    const int exponent = std::atoi(p + 1);
    // "123450000000000" is trimmed to "12345"; a value of exactly 1 keeps the single digit "1".
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result;
    if (value < 0)
        result += u'-';
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const int integerDigits = exponent + 1;
            // For example, 1e14 has digits "1" and integerDigits 15, so 14 zeros are appended.
            if (digits.size() <= integerDigits) {
                result += digits;
                result += QString(integerDigits - digits.size(), u'0');
            } else {
                result += QStringView(digits).left(integerDigits);
                result += decimalSeparator;
                result += QStringView(digits).mid(integerDigits);
            }
        } else {
            // For example, 0.00015 has exponent -4, giving "0." followed by three zeros and then
            // "15".
            result += u'0';
            result += decimalSeparator;
            result += QString(-exponent - 1, u'0');
            result += digits;
        }
        return result;
    }
    result += digits.at(0);
    if (digits.size() > 1) {
        result += decimalSeparator;
        result += QStringView(digits).mid(1);
    }
    result += u'E';
    // QString::number writes negatives with a minus sign and positives without a plus, so 1.5e-6
    // gives "1.5E-6" and 1e20 gives "1E20".
    result += QString::number(exponent);
    return result;
}
