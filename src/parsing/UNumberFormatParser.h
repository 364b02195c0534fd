#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The shapes a number text arrives in. The names show in the debug log.
enum class TNumberFormat {
    nfUndefined,
    nfNethedland, // a comma as decimal mark: 12,5 or 1.234,5-
    nfBoolean,    // the boolean words: true/false, yes/no, on/off, 是/否, ...
    nfHex,        // upper-case hexadecimal digits with a letter, not a decimal number: FF
    nfDollar,     // $12 or US$12
    nfNumberInt,  // the shell wrapper NumberInt(7)
    nfNumberLong, // the shell wrapper NumberLong("42")
    nfNormal,
};

QString NumberFormatName(TNumberFormat format);

// Names the shape of a number text and rewrites texts of a shape into plain
// number text. Every value is read by its own shape: a column may hold 12,5
// and 2.25 side by side.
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
    QString ConvertShape(const QString &text, TNumberFormat kind) const;

    QChar FDecimalSeparator;
};
