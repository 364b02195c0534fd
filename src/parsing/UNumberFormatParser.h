#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The shapes a number text arrives in. The names show in the debug log.
enum class TNumberFormat {
    nfUndefined,
    nfNethedland, // a comma as decimal mark: 12,5 or 1.234,5-
    nfBoolean,    // true/false, y/n, yes/no, 是/否
    nfHex,        // upper-case hexadecimal digits with at least one letter: FF
    nfDollar,     // $12 or US$12
    nfNumberInt,  // the shell wrapper NumberInt(7)
    nfNumberLong, // the shell wrapper NumberLong("42")
    nfNormal,
};

QString NumberFormatName(TNumberFormat format);

// Names the shape of a number text and rewrites texts of a shape into plain
// number text. The caller decides a column's shape from its first value and
// converts every value of the column under it.
class TNumberFormatParser
{
public:
    // The decimal separator is read once, here.
    explicit TNumberFormatParser(const QLocale &locale = QLocale::system());

    QChar DecimalSeparator() const { return FDecimalSeparator; }

    TNumberFormat DetectNumberFormat(const QString &text) const;
    // Target "DB": text in the user's locale for a bound parameter; any other
    // target (the SQL builder passes "SQL"): plain text with a point.
    QString ToNumberText(const QString &text, TNumberFormat kind, const QString &target) const;
    QString ToLocaleNumberText(const QString &text, TNumberFormat kind) const;
    QString ToPlainNumberText(const QString &text, TNumberFormat kind) const;

private:
    QString ConvertShape(const QString &text, TNumberFormat kind, QChar floatSeparator) const;

    QChar FDecimalSeparator;
};
