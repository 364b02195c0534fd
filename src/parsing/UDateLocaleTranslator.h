#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

// Maps the user's locale month abbreviations and AM/PM words to the English
// ones the target's date formats understand ("04 mars 2021" → "04 mar 2021").
// The word lists are read once from the locale at construction.
class TDateLocaleTranslator
{
public:
    explicit TDateLocaleTranslator(const QLocale &locale = QLocale::system());

    // Case-sensitive, as the locale writes the words.
    bool HasAmPmWord(const QString &text) const;
    // The first locale AM word becomes "AM", then the first PM word "PM".
    QString TranslateAmPm(QString text) const;
    bool HasMonthName(const QString &text) const;
    // The first occurrence of each locale month abbreviation becomes the
    // English one ("jan" ... "dec").
    QString TranslateMonthNames(QString text) const;
    // The month number as text ("Mar" → "3"); anything else is returned
    // translated but otherwise as it is, so the caller sees it is no number.
    QString MonthNameToNumber(const QString &text) const;

    const QStringList &AmPmWords() const { return FAmPmWords; }
    const QStringList &LocaleMonthNames() const { return FLocaleMonthNames; }

private:
    QStringList FAmPmWords;             // the locale's words for 11:00 and 13:00
    QStringList FLocaleMonthNames;      // abbreviations, January first
    std::vector<int> FTranslationOrder; // month indexes, longest locale name first
};
