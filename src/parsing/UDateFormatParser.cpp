#include "parsing/UDateFormatParser.h"

#include "parsing/UConvertError.h"
#include "parsing/UDateFormatDetector.h"
#include "parsing/UDateLocaleTranslator.h"
#include "parsing/UValueRules.h"

#include <QDate>

namespace
{

bool IsExcelFormat(const QString &formatName)
{
    return formatName == u"Excel DateTime" || formatName == u"Excel Date" || formatName == u"Excel Time";
}

int NumberOr(QStringView text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

constexpr TDateValue k19000101 = 2.0;

QString Pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

} // namespace

// The text between ISODate(" and "), or the text itself without them.
QString IsoDateInner(const QString &text)
{
    static const QString opening = QStringLiteral("ISODate(\"");
    // The detector accepts any case, so the wrapper is looked for the same way.
    const qsizetype start = text.indexOf(opening, 0, Qt::CaseInsensitive);
    if (start < 0)
        return text;
    const qsizetype from = start + opening.size();
    const qsizetype end = text.indexOf(QStringLiteral("\")"), from);
    return text.mid(from, end < 0 ? -1 : end - from);
}

QString RenderDateText(const TIsoDateTime &value, QStringView formatName)
{
    static const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const TDateTimeParts &p = value.Utc;
    const QString fraction = value.FractionDigits.isEmpty() ? Pad(p.Millisecond, 3) : value.FractionDigits;
    QString out;
    qsizetype i = 0;
    const qsizetype n = formatName.size();
    auto at = [&](QStringView token) { return formatName.mid(i).startsWith(token); };
    while (i < n) {
        if (at(u"TZR")) {
            out += QStringLiteral("+00:00"); // the moment is in UTC
            i += 3;
        } else if (at(u"yyyy")) {
            out += Pad(p.Year, 4);
            i += 4;
        } else if (at(u"yy")) {
            // Read back as 20yy: other centuries cannot be written this way.
            if (p.Year < 2000 || p.Year > 2099)
                return QString();
            out += Pad(p.Year % 100, 2);
            i += 2;
        } else if (at(u"hh24")) {
            out += Pad(p.Hour, 2);
            i += 4;
        } else if (at(u"hh")) {
            out += Pad(p.Hour % 12 == 0 ? 12 : p.Hour % 12, 2);
            i += 2;
        } else if (at(u"mon")) {
            out += QLatin1StringView(monthNames[p.Month - 1]);
            i += 3;
        } else if (at(u"mm")) {
            out += Pad(p.Month, 2);
            i += 2;
        } else if (at(u"mi")) {
            out += Pad(p.Minute, 2);
            i += 2;
        } else if (at(u"dd")) {
            out += Pad(p.Day, 2);
            i += 2;
        } else if (at(u"dy")) {
            out += QLatin1StringView(dayNames[QDate(p.Year, p.Month, p.Day).dayOfWeek() - 1]);
            i += 2;
        } else if (at(u"ss")) {
            out += Pad(p.Second, 2);
            i += 2;
        } else if (at(u"AM")) {
            out += p.Hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 2;
        } else if (formatName[i] == u'f') {
            qsizetype digits = 0;
            while (i < n && formatName[i] == u'f') {
                ++digits;
                ++i;
            }
            out += fraction.left(digits).leftJustified(digits, u'0');
        } else {
            out += formatName[i++];
        }
    }
    return out;
}

namespace
{

} // namespace

TDateFormatParser::TDateFormatParser(const QLocale &locale) : TDateFormatParser(locale, TDeferTargetFormats{})
{
    BuildTargetFormats();
}

TDateFormatParser::TDateFormatParser(const QLocale &locale, TDeferTargetFormats)
    : FLocale(locale), FDetector(std::make_unique<TDateFormatDetector>()),
      FTranslator(std::make_unique<TDateLocaleTranslator>(locale))
{
    FLocale.setNumberOptions(QLocale::RejectGroupSeparator);
    BuildFormatPatterns();
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::BuildFormatPatterns()
{
    for (const TDateFormatEntry &entry : FDetector->Entries()) {
        // The detector's entries are shared, not compiled again.
        FFormatPatterns.insert(entry.FormatName, &entry);
        FFormatNamesByUpperName.insert(entry.FormatName.toUpper(), entry.FormatName);
    }
}

void TDateFormatParser::BuildTargetFormats()
{
    FTargetFormats.clear();
    QStringList targetTexts;
    for (const TDateFormatEntry &entry : FDetector->Entries()) {
        const QString target = ToTargetFormat(entry.FormatName);
        const QString key = target.toUpper();
        // A repeated target text keeps its first place and takes the later name.
        if (!FTargetFormats.contains(key))
            targetTexts << target;
        FTargetFormats.insert(key, entry.FormatName);
    }
    FAdjustFormats.clear();
    InitTargetFormats();
    FFormatChoices = QStringList{DateFormatChoice::AutoDetect.toString()} + targetTexts;
    FLastOption.clear();
    FLastOptionFormat.clear();
}

QString TDateFormatParser::ToTargetFormat(const QString &formatName) const
{
    return formatName;
}

QString TDateFormatParser::DetectTargetFormat(const QString &text)
{
    const QString target = ToTargetFormat(DetectFormat(text));
    if (target.compare(TDateFormatDetector::CannotDetect, Qt::CaseInsensitive) == 0)
        return DefaultFormat();
    return target;
}

QString TDateFormatParser::BuildTargetExpression(const QString &formatOption, TFieldType) const
{
    QString expr = formatOption;
    expr.replace(u'\'', QStringLiteral("''"));
    return expr;
}

void TDateFormatParser::ClearCaches()
{
    FMonthNameFormats.clear();
    FAmPmFormats.clear();
}

QString TDateFormatParser::DefaultFormat() const
{
    return ToTargetFormat(QStringLiteral("yyyy-mm-dd hh24:mi:ss"));
}

QString TDateFormatParser::DetectFormat(const QString &text)
{
    ClearCaches();
    return FDetector->Detect(text);
}

QString TDateFormatParser::DetectColumnFormat(const TSampleRows &rows, int column)
{
    const QString defaultFormat = DefaultFormat();
    QString result = defaultFormat;
    if (rows.isEmpty() || column < 0 || column >= rows.first().size())
        return result;
    for (const QStringList &row : rows) {
        if (column >= row.size())
            continue;
        const QString &text = row.at(column);
        if (IsMissingValueText(text))
            continue;
        result = DetectFormat(text);
    }
    if (result.compare(TDateFormatDetector::CannotDetect, Qt::CaseInsensitive) == 0)
        return defaultFormat;
    if (result != defaultFormat)
        result = ToTargetFormat(result);
    return result;
}

QString TDateFormatParser::DetectColumnRawFormat(const TSampleRows &rows, int column)
{
    const QString none = QStringLiteral("CANNOT DETECT");
    if (rows.isEmpty() || column < 0 || column >= rows.first().size())
        return none;
    // The last value names the format; a column is one of dates only when
    // every value in it is a date.
    QString result = none;
    for (const QStringList &row : rows) {
        if (column >= row.size() || IsMissingValueText(row.at(column)))
            continue;
        result = DetectFormat(row.at(column));
        if (result.compare(TDateFormatDetector::CannotDetect, Qt::CaseInsensitive) == 0)
            return none;
    }
    return result;
}

QString TDateFormatParser::TargetFormatOf(const QString &formatText) const
{
    if (formatText.contains(u"ISODATE", Qt::CaseInsensitive))
        return ToTargetFormat(QStringLiteral("yyyy-mm-ddThh24:mi:ss.fffTZR"));
    return ToTargetFormat(formatText);
}

QString TDateFormatParser::FormatNameOfOption(const QString &option)
{
    if (option != FLastOption) {
        FLastOption = option;
        FLastOptionFormat = FTargetFormats.value(option.toUpper(), option);
    }
    return FLastOptionFormat;
}

QString TDateFormatParser::ConvertDateText(const QString &text, const QString &formatOption)
{
    FCurrentText = text;
    if (text.isEmpty())
        return text;
    FUserFormat = formatOption;
    if (formatOption.compare(DateFormatChoice::DetectPerRecord, Qt::CaseInsensitive) == 0)
        FCurrentFormat = DetectFormat(text);
    else
        FCurrentFormat = FormatNameOfOption(formatOption);

    if (IsExcelFormat(FCurrentFormat))
        ConvertExcelText();
    else
        ReadByOwnFormWhenNeeded();
    if (FAdjustFormats.contains(FCurrentFormat))
        AdjustValueText();
    FinishValueText();
    return FCurrentText;
}

void TDateFormatParser::ReadByOwnFormWhenNeeded()
{
    // ISODate("...") texts carry an ISO 8601 date-time in any of its forms;
    // the column reads them with one mask, so each is written in that one.
    static const QString isoDateMask = QStringLiteral("yyyy-mm-ddThh24:mi:ss.fffTZR");
    TIsoDateTime value;
    if (FCurrentFormat == u"ISODate") {
        if (ReadIsoDateTime(IsoDateInner(FCurrentText), value))
            FCurrentText = RenderDateText(value, isoDateMask);
        return;
    }
    const TDateFormatEntry *entry = FindPattern(FCurrentFormat);
    // A mask of the user's own, or the word for the current date: the target
    // reads it as it is.
    if (!entry || FCurrentText.trimmed().compare(u"sysdate", Qt::CaseInsensitive) == 0)
        return;
    const QRegularExpressionMatch match = entry->Regex.match(TDateFormatDetector::Normalized(FCurrentText));
    if (match.hasMatch() && IsRealDate(ReadMatchedDateParts(*entry, match)))
        return;
    // Not of the column's form: an ISO 8601 date-time (with or without
    // milliseconds, "Z" or an offset) is converted by its own form into the
    // column's. Anything else is refused here: a target that reads dates
    // leniently would otherwise store some other date.
    QString rendered;
    if (ReadIsoDateTime(FCurrentText, value))
        rendered = RenderDateText(value, FCurrentFormat);
    if (rendered.isEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a date of the form %2")
                                .arg(FCurrentText, ToTargetFormat(FCurrentFormat)));
    FCurrentText = rendered;
}

double TDateFormatParser::ReadNumber(const QString &text) const
{
    // Serials stored in documents are written with a point whatever the
    // user's locale; a comma-locale user's own texts are read as well. Without
    // the first reading every serial of such a user would count as 0.
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    double value = c.toDouble(text, &ok);
    if (!ok)
        value = FLocale.toDouble(text, &ok);
    return ok ? value : 0.0;
}

void TDateFormatParser::ConvertExcelText()
{
    // Serials are the platform's day numbers (day 1 = 1899-12-31), which
    // agree with spreadsheet serials from 1 March 1900 on.
    const double serial = ReadNumber(FCurrentText);
    if (!IsValidDateValue(serial))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time")
                                .arg(DoubleText(serial)));
    if (serial < 1)
        FCurrentText = TimeText(serial);
    else if (FCurrentText.contains(u'.') || FCurrentText.contains(FLocale.decimalPoint()))
        FCurrentText = DateTimeText(serial);
    else
        FCurrentText = DateText(serial);
}

const TDateFormatEntry *TDateFormatParser::FindPattern(const QString &formatName) const
{
    auto it = FFormatPatterns.constFind(formatName);
    if (it == FFormatPatterns.cend()) {
        // Formats settled from samples are stored in the target's notation.
        const QString upper = formatName.toUpper();
        QString name = FFormatNamesByUpperName.value(upper);
        if (name.isEmpty())
            name = FTargetFormats.value(upper);
        if (name.isEmpty())
            return nullptr;
        it = FFormatPatterns.constFind(name);
    }
    return it == FFormatPatterns.cend() ? nullptr : it.value();
}

TDateValue TDateFormatParser::ParseDateText(const QString &text, const QString &formatName) const
{
    const TDateFormatEntry *entry = FindPattern(formatName);
    if (!entry)
        return k19000101;
    const QRegularExpressionMatch match = entry->Regex.match(text);
    if (!match.hasMatch())
        return k19000101;

    const TMatchedDateParts parts = ReadMatchedDateParts(*entry, match);
    int month = parts.Month > 0 ? parts.Month : 1;
    if (!parts.MonthName.isNull())
        month = NumberOr(FTranslator->MonthNameToNumber(parts.MonthName.toString()), 1);
    int hour = std::max(parts.Hour, 0);
    // 12 PM is noon and 12 AM midnight.
    if (text.contains(u"PM", Qt::CaseInsensitive) && hour < 12)
        hour += 12;
    else if (text.contains(u"AM", Qt::CaseInsensitive) && hour == 12)
        hour = 0;
    return EncodeDateValue(parts.Year >= 0 ? parts.Year : 1900, month, parts.Day >= 0 ? parts.Day : 1, hour,
                           std::max(parts.Minute, 0), std::max(parts.Second, 0),
                           std::max(parts.Fraction, 0)); // as milliseconds, whatever its number of digits
}
