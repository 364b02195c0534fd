#include "parsing/UDateFormatParser.h"

#include "parsing/UConvertError.h"
#include "parsing/UDateFormatDetector.h"
#include "parsing/UDateLocaleTranslator.h"
#include "parsing/UGeneralFloatText.h"

enum class TDateToken : quint8 {
    None,
    Year4,
    Year2,
    Month,
    MonthName,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
};

namespace
{

// Which date part a capture group holds, known by the group's expression
// text. Groups not listed ("(19|20)", "(\d)", "(GMT)", "(UTC)", the word
// groups) are ignored. Note that "(\d{2})" always reads as a two-digit year,
// even where it is the two fraction digits of "hh24:mi:ss.ff".
struct TTokenName {
    const char *Group;
    const char *Name;
    TDateToken Token;
};
const TTokenName TokenNames[] = {
    {R"re((\d{4}))re", "YEAR_4_REG", TDateToken::Year4},
    {R"re((\d{2}))re", "YEAR_2_REG", TDateToken::Year2},
    {R"re((1[0-2]|0?[0-9]))re", "MONTH_D_REG", TDateToken::Month},
    {R"re((1[0-2]|0[0-9]))re", "MONTH_D_2_REG", TDateToken::Month},
    {R"re(([^\d\s\-\\]*))re", "MONTH_W_REG", TDateToken::MonthName},
    {R"re(([1|2][0-9]|3[0-1]|0?[0-9]))re", "DAY_REG", TDateToken::Day},
    {R"re(([1|2][0-9]|3[0-1]|0[0-9]))re", "DAY_2_REG", TDateToken::Day},
    {R"re((2[0-4]|1[0-9]|0?[0-9]))re", "HOUR_REG", TDateToken::Hour},
    {R"re(([0-5]?[0-9]))re", "MINUTE_REG", TDateToken::Minute},
    {R"re((0?[0-9]|[1-5][0-9]))re", "SECOND_REG", TDateToken::Second},
    {R"re((\d{3}))re", "F3_REG", TDateToken::Fraction},
    {R"re((\d{6}))re", "F6_REG", TDateToken::Fraction},
    {R"re((\d{7}))re", "F7_REG", TDateToken::Fraction},
    {R"re((\d{9}))re", "F9_REG", TDateToken::Fraction},
};

TDateToken TokenOfGroup(QStringView group)
{
    for (const TTokenName &entry : TokenNames)
        if (group == QLatin1StringView(entry.Group))
            return entry.Token;
    return TDateToken::None;
}

std::vector<TDateToken> GroupTokensOf(const QString &pattern)
{
    // Every parenthesised piece, left to right; the table's groups never nest.
    static const QRegularExpression groupExpression(QStringLiteral(R"re(\([^\(]*\))re"));
    std::vector<TDateToken> tokens;
    auto it = groupExpression.globalMatch(pattern);
    while (it.hasNext())
        tokens.push_back(TokenOfGroup(it.next().capturedView()));
    return tokens;
}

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

QChar DecimalSeparatorOf(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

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
        // The detector's compiled expressions are shared, not compiled again.
        FFormatPatterns.insert(entry.FormatName, TFormatPattern{entry.Regex, GroupTokensOf(entry.Pattern)});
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

namespace {

// How a source writes a missing value (a MongoDB null or absent key): no
// date text, so it must not decide a column's format.
bool IsNullWord(const QString &text)
{
    return text.compare(u"null", Qt::CaseInsensitive) == 0 || text.compare(u"(null)", Qt::CaseInsensitive) == 0;
}

} // namespace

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
        if (text.isEmpty() || text.compare(u"N/A", Qt::CaseInsensitive) == 0 || IsNullWord(text))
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
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QStringList &row = rows.at(i);
        if (column < row.size() && !row.at(column).isEmpty() && !IsNullWord(row.at(column)))
            return DetectFormat(row.at(column));
    }
    return none;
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

    if (FAdjustFormats.contains(FCurrentFormat))
        AdjustValueText();
    else if (IsExcelFormat(FCurrentFormat))
        ConvertExcelText();
    FinishValueText();
    return FCurrentText;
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
                                .arg(GeneralFloatText(serial, DecimalSeparatorOf(FLocale))));
    if (serial < 1)
        FCurrentText = TimeText(serial);
    else if (FCurrentText.contains(u'.') || FCurrentText.contains(FLocale.decimalPoint()))
        FCurrentText = DateTimeText(serial);
    else
        FCurrentText = DateText(serial);
}

const TDateFormatParser::TFormatPattern *TDateFormatParser::FindPattern(const QString &formatName) const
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
    return &it.value();
}

TDateValue TDateFormatParser::ParseDateText(const QString &text, const QString &formatName) const
{
    const TFormatPattern *pattern = FindPattern(formatName);
    if (!pattern)
        return k19000101;
    const QRegularExpressionMatch match = pattern->Regex.match(text);
    if (!match.hasMatch())
        return k19000101;

    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, fraction = 0;
    bool hourSeen = false, minuteSeen = false; // a zone offset's hour and minute come later
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
        const std::size_t index = std::size_t(i - 1);
        if (index >= pattern->GroupTokens.size())
            break;
        const QStringView part = match.capturedView(i).trimmed();
        switch (pattern->GroupTokens[index]) {
        case TDateToken::Year4:
            year = NumberOr(part, 0);
            break;
        case TDateToken::Year2: {
            bool ok = false;
            const int twoDigits = part.toInt(&ok);
            year = ok ? 2000 + twoDigits : 0; // "20" in front, always
            break;
        }
        case TDateToken::Month:
            month = NumberOr(part, 1);
            break;
        case TDateToken::MonthName:
            month = NumberOr(FTranslator->MonthNameToNumber(part.toString()), 1);
            break;
        case TDateToken::Day:
            day = NumberOr(part, 1);
            break;
        case TDateToken::Hour:
            if (!hourSeen)
                hour = NumberOr(part, 0);
            hourSeen = true;
            break;
        case TDateToken::Minute:
            if (!minuteSeen)
                minute = NumberOr(part, 0);
            minuteSeen = true;
            break;
        case TDateToken::Second:
            second = NumberOr(part, 0);
            break;
        case TDateToken::Fraction:
            fraction = NumberOr(part, 0); // as milliseconds, whatever its number of digits
            break;
        case TDateToken::None:
            break;
        }
    }
    if (text.contains(u"PM", Qt::CaseInsensitive))
        hour += 12;
    return EncodeDateValue(year, month, day, hour, minute, second, fraction);
}
