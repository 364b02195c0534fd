#include "parsing/UNumberFormatParser.h"

#include "parsing/UConvertError.h"
#include "parsing/UQuotedText.h"
#include "parsing/UValueRules.h"

#include <QStringView>

namespace
{

// Hexadecimal only when the text cannot be read as a decimal number: "1E5"
// is a hundred thousand (the way doubles are written), never 485.
bool IsHexText(const QString &text)
{
    if (text.isEmpty() || IsPlainNumberText(text))
        return false;
    bool hasLetter = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'F')
            hasLetter = true;
        else if (u < u'0' || u > u'9')
            return false;
    }
    return hasLetter;
}

// "1.234,5-" → "-1234.5"
QString CommaDecimalToPlain(const QString &text)
{
    QString result = text;
    if (result.endsWith(u'-'))
        result = u'-' + result.left(result.indexOf(u'-'));
    result.remove(u'.');
    result.replace(u',', u'.');
    return result;
}

QString BooleanToNumber(const QString &text)
{
    bool value = false;
    if (!ReadBooleanText(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Exact: the 64-bit value in decimal digits, not rounded to a double.
QString HexToNumber(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return QString::number(value);
}

// The text after the first occurrence of `marker`; a text without it (a value
// of another shape in the same column) is kept whole rather than cut.
QString TextAfter(const QString &text, QStringView marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

QString UnwrapShellNumber(const QString &text, QStringView opening)
{
    QString result = TextAfter(text, opening);
    if (result.endsWith(u')'))
        result.chop(1);
    return result;
}

// Surrounding single, then double quotes go; then blanks.
QString Unquoted(const QString &text)
{
    return ExtractQuoted(ExtractQuoted(text, u'\''), u'"').trimmed();
}

} // namespace

QString NumberFormatName(TNumberFormat format)
{
    switch (format) {
    case TNumberFormat::nfUndefined:
        return QStringLiteral("nfUndefined");
    case TNumberFormat::nfNethedland:
        return QStringLiteral("nfNethedland");
    case TNumberFormat::nfBoolean:
        return QStringLiteral("nfBoolean");
    case TNumberFormat::nfHex:
        return QStringLiteral("nfHex");
    case TNumberFormat::nfDollar:
        return QStringLiteral("nfDollar");
    case TNumberFormat::nfNumberInt:
        return QStringLiteral("nfNumberInt");
    case TNumberFormat::nfNumberLong:
        return QStringLiteral("nfNumberLong");
    case TNumberFormat::nfNormal:
        return QStringLiteral("nfNormal");
    }
    return QString();
}

TNumberFormatParser::TNumberFormatParser(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    FDecimalSeparator = point.isEmpty() ? QChar(u'.') : point.at(0);
}

TNumberFormat TNumberFormatParser::DetectNumberFormat(const QString &text) const
{
    // The tests run in this order; the first that holds decides.
    if (text.endsWith(u'-'))
        return TNumberFormat::nfNethedland;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        const QStringView before = QStringView(text).left(comma);
        const QStringView after = QStringView(text).mid(comma + 1);
        if (!after.isEmpty()) {
            // 12,5 and 0,125 are comma decimals; 1,234 only for a comma-locale
            // user; 1,234,567 never. Nor is 1,234.50: a point after the comma
            // makes the comma a thousands separator, and reading it as a
            // decimal mark would turn the value into 1.2345.
            const bool commaDecimal = after.size() == 3 ? (before == u"0" || FDecimalSeparator == u',')
                                                        : !after.contains(u',') && !after.contains(u'.');
            if (commaDecimal)
                return TNumberFormat::nfNethedland;
        }
    }
    const QStringView trimmed = QStringView(text).trimmed();
    if (IsBooleanWord(trimmed))
        return TNumberFormat::nfBoolean;
    if (IsHexText(text))
        return TNumberFormat::nfHex;
    if (trimmed.startsWith(u"$") || trimmed.startsWith(u"US$"))
        return TNumberFormat::nfDollar;
    if (trimmed.startsWith(u"NumberInt"))
        return TNumberFormat::nfNumberInt;
    if (trimmed.startsWith(u"NumberLong"))
        return TNumberFormat::nfNumberLong;
    return TNumberFormat::nfNormal;
}

QString TNumberFormatParser::ToNumberText(const QString &text, TNumberFormat kind, const QString &target) const
{
    return target == u"DB" ? ToLocaleNumberText(text, kind) : ToPlainNumberText(text, kind);
}

QString TNumberFormatParser::ConvertShape(const QString &text, TNumberFormat kind) const
{
    switch (kind) {
    case TNumberFormat::nfNethedland:
        return CommaDecimalToPlain(text);
    case TNumberFormat::nfBoolean:
        return BooleanToNumber(text);
    case TNumberFormat::nfHex:
        return HexToNumber(text);
    case TNumberFormat::nfDollar:
        return TextAfter(text, u"$");
    case TNumberFormat::nfNumberInt:
        return UnwrapShellNumber(text, u"NumberInt(");
    case TNumberFormat::nfNumberLong:
        return UnwrapShellNumber(text, u"NumberLong(");
    case TNumberFormat::nfNormal:
    case TNumberFormat::nfUndefined:
        break;
    }
    return text;
}

QString TNumberFormatParser::ToLocaleNumberText(const QString &text, TNumberFormat kind) const
{
    QString result;
    if (kind == TNumberFormat::nfNethedland) {
        result = FDecimalSeparator == u',' ? text : CommaDecimalToPlain(text);
    } else if (kind == TNumberFormat::nfNormal || kind == TNumberFormat::nfUndefined) {
        result = text;
        if (FDecimalSeparator == u',')
            result.replace(u'.', u',');
        else if (result.contains(u',')) // the common case copies nothing
            result.remove(u',');
    } else {
        result = ConvertShape(text, kind);
    }
    if (FDecimalSeparator != u' ' && FDecimalSeparator != u',' && FDecimalSeparator != u'.' && result.contains(u'.'))
        result.replace(u'.', FDecimalSeparator);
    return Unquoted(result);
}

QString TNumberFormatParser::ToPlainNumberText(const QString &text, TNumberFormat kind) const
{
    QString result;
    if (kind == TNumberFormat::nfNormal || kind == TNumberFormat::nfUndefined) {
        result = text;
        if (result.contains(u','))
            result.remove(u',');
    } else {
        result = ConvertShape(text, kind);
    }
    return Unquoted(result);
}
