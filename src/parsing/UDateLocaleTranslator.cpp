#include "parsing/UDateLocaleTranslator.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>

namespace
{

const std::array<QStringView, 12> kEnglishMonthNames = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                                        u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};

// Replaces the first occurrence only, as the translation always has.
void ReplaceFirst(QString &text, const QString &what, QStringView with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with.data(), with.size());
}

} // namespace

TDateLocaleTranslator::TDateLocaleTranslator(const QLocale &locale)
{
    FAmPmWords << locale.toString(QTime(11, 0), QStringLiteral("AP"))
               << locale.toString(QTime(13, 0), QStringLiteral("AP"));
    for (int month = 1; month <= 12; ++month)
        FLocaleMonthNames << locale.toString(QDate(2014, month, 1), QStringLiteral("MMM"));

    // Where one locale name holds another (Chinese "1月" inside "11月"), the
    // longer one must go first or November would turn into "1jan". Names that
    // do not overlap keep January-to-December order.
    FTranslationOrder.resize(12);
    for (int i = 0; i < 12; ++i)
        FTranslationOrder[i] = i;
    std::stable_sort(FTranslationOrder.begin(), FTranslationOrder.end(),
                     [this](int a, int b) { return FLocaleMonthNames[a].size() > FLocaleMonthNames[b].size(); });
}

bool TDateLocaleTranslator::HasAmPmWord(const QString &text) const
{
    // An empty word (some locales have none) would be found in every text.
    for (const QString &word : FAmPmWords)
        if (!word.isEmpty() && text.contains(word))
            return true;
    return false;
}

QString TDateLocaleTranslator::TranslateAmPm(QString text) const
{
    // Words already English are left alone: replacing them by themselves
    // would only copy every value of an English user.
    if (!FAmPmWords[0].isEmpty() && FAmPmWords[0] != u"AM")
        ReplaceFirst(text, FAmPmWords[0], u"AM");
    if (!FAmPmWords[1].isEmpty() && FAmPmWords[1] != u"PM")
        ReplaceFirst(text, FAmPmWords[1], u"PM");
    return text;
}

bool TDateLocaleTranslator::HasMonthName(const QString &text) const
{
    for (const QString &name : FLocaleMonthNames)
        if (!name.isEmpty() && text.contains(name))
            return true;
    return false;
}

QString TDateLocaleTranslator::TranslateMonthNames(QString text) const
{
    for (int month : FTranslationOrder)
        if (!FLocaleMonthNames[month].isEmpty())
            ReplaceFirst(text, FLocaleMonthNames[month], kEnglishMonthNames[month]);
    return text;
}

QString TDateLocaleTranslator::MonthNameToNumber(const QString &text) const
{
    QString result = TranslateMonthNames(text).toLower();
    for (int month = 0; month < 12; ++month) {
        const qsizetype at = result.indexOf(kEnglishMonthNames[month]);
        if (at >= 0)
            result.replace(at, kEnglishMonthNames[month].size(), QString::number(month + 1));
    }
    return result;
}
