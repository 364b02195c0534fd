#include "parsing/UOracleDateFormatParser.h"

#include "parsing/UDateLocaleTranslator.h"
#include "parsing/UDateTimeFormat.h"

#include <QDateTime>

namespace
{

const QString kSevenDigits = QStringLiteral("yyyy-mm-dd hh24:mi:ss.fffffff");
const QString kSevenDigitsZone = QStringLiteral("yyyy-mm-dd hh24:mi:ss.fffffff TZR");

QString WrapToDate(const QString &inner)
{
    return QStringLiteral("TO_DATE(to_char(%1,'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')").arg(inner);
}

} // namespace

TOracleDateFormatParser::TOracleDateFormatParser(const QLocale &locale)
    : TDateFormatParser(locale, TDeferTargetFormats{})
{
    BuildTargetFormats();
}

void TOracleDateFormatParser::InitTargetFormats()
{
    // Oracle timestamps keep six fraction digits at most.
    FAdjustFormats = QStringList{kSevenDigits, kSevenDigitsZone};
}

QString TOracleDateFormatParser::ToTargetFormat(const QString &formatName) const
{
    QString result = formatName;
    result.replace(QStringLiteral("TZR"), QStringLiteral("TZH:TZM"));
    for (int n = 12; n >= 1; --n)
        result.replace(QString(n, u'f'), QStringLiteral("FF%1").arg(n));
    // Lower-cased for now so that the literal-T step below leaves them alone.
    result.replace(QStringLiteral("TZ"), QStringLiteral("tz"));
    result.replace(QStringLiteral("Time"), QStringLiteral("time"));
    if (!formatName.contains(u"DETECT", Qt::CaseInsensitive)) {
        result.replace(QStringLiteral("T"), QStringLiteral("\"T\""));
        // An already quoted T (a target format given again) stays quoted once.
        result.replace(QStringLiteral("\"\"T\"\""), QStringLiteral("\"T\""));
    }
    if (result.endsWith(u'Z'))
        result.replace(QStringLiteral("Z"), QStringLiteral("\"Z\""));
    return result.toUpper();
}

QString TOracleDateFormatParser::BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const
{
    QString expr = formatOption;
    if (!formatOption.contains(u"EXCEL", Qt::CaseInsensitive))
        expr = TargetFormatOf(formatOption);
    // Excel values reach Oracle already rewritten as plain date texts.
    expr.replace(QStringLiteral("EXCEL DATETIME"), QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
    expr.replace(QStringLiteral("EXCEL DATE"), QStringLiteral("YYYY-MM-DD"));
    expr.replace(QStringLiteral("EXCEL TIME"), QStringLiteral("HH24:MI:SS"));
    expr.replace(u'\'', QStringLiteral("''"));

    if (!expr.contains(u"TZH:TZM")) {
        // TO_DATE cannot read fractions, so they go through a timestamp; a
        // timestamp column, with or without a zone, takes them as they are.
        if (expr.contains(u"FF") && fieldType != ftTimeStamp && fieldType != ftTimeStampOffset)
            expr = WrapToDate(QStringLiteral("TO_TIMESTAMP(ParamName,'%1')").arg(expr));
    } else if (fieldType != ftTimeStampOffset) {
        // A column without a zone gets the moment in UTC, the time zone of
        // every MongoDB date: the offset is applied, not dropped.
        expr = QStringLiteral("SYS_EXTRACT_UTC(TO_TIMESTAMP_TZ(ParamName,'%1'))").arg(expr);
        if (fieldType != ftTimeStamp)
            expr = WrapToDate(expr);
    }
    return expr;
}

void TOracleDateFormatParser::AdjustValueText()
{
    if (FCurrentFormat == kSevenDigits) {
        FCurrentText.chop(1);
        return;
    }
    if (FCurrentFormat == kSevenDigitsZone) {
        // "2021-03-04 05:06:07.1234567 +02:00" → "2021-03-04 05:06:07.123456 +02:00"
        const qsizetype dot = FCurrentText.indexOf(u'.');
        const qsizetype space = dot < 0 ? -1 : FCurrentText.indexOf(u' ', dot);
        if (space < 0)
            return; // not shaped as the format says; Oracle will refuse it with its own message
        FCurrentText =
            FCurrentText.left(dot) + u'.' + FCurrentText.mid(dot + 1, 6) + u' ' + FCurrentText.mid(space + 1);
    }
}

void TOracleDateFormatParser::FinishValueText()
{
    const TDateLocaleTranslator &translator = Translator();
    if (FAmPmFormats.contains(FCurrentFormat)) {
        FCurrentText = translator.TranslateAmPm(FCurrentText);
    } else if (FCurrentFormat.contains(u"AM") && translator.HasAmPmWord(FCurrentText)) {
        FAmPmFormats << FCurrentFormat;
        FCurrentText = translator.TranslateAmPm(FCurrentText);
    }

    if (FMonthNameFormats.contains(FCurrentFormat)) {
        FCurrentText = translator.TranslateMonthNames(FCurrentText);
    } else if (FCurrentFormat.contains(u"MON", Qt::CaseInsensitive) && translator.HasMonthName(FCurrentText)) {
        FMonthNameFormats << FCurrentFormat;
        FCurrentText = translator.TranslateMonthNames(FCurrentText);
    }

    if (FCurrentFormat.contains(u"ISODate"))
        FCurrentText = IsoDateInner(FCurrentText);

    if (FCurrentText.compare(u"sysdate", Qt::CaseInsensitive) == 0)
        FCurrentText = SysdateText();
}

QString TOracleDateFormatParser::SysdateText() const
{
    // The format option is in Oracle notation; the date formatting reads
    // "nn" for minutes, knows no "24" and no fraction specifier.
    QString format = FUserFormat;
    if (format.isEmpty()) {
        format = QStringLiteral("YYYY-MM-DD HH:NN:SS");
    } else {
        format.replace(QStringLiteral("MI"), QStringLiteral("NN"));
        format.replace(QStringLiteral("mi"), QStringLiteral("NN"));
        format.remove(QStringLiteral("24"));
        format.replace(QStringLiteral("FF6"), QStringLiteral("\"000000\""));
    }
    const QDateTime now = QDateTime::currentDateTime();
    return FormatDateTime(format, now.date(), now.time());
}

std::unique_ptr<TDateFormatParser> CreateOracleDateFormatParser()
{
    return std::make_unique<TOracleDateFormatParser>();
}
