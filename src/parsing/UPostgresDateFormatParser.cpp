#include "parsing/UPostgresDateFormatParser.h"

QString TPostgresDateFormatParser::BuildTargetExpression(const QString &formatOption, TFieldType fieldType) const
{
    QString expr = formatOption;
    if (!formatOption.contains(u"EXCEL", Qt::CaseInsensitive))
        expr = TargetFormatOf(formatOption);
    // Excel values reach the target already rewritten as plain date texts.
    expr.replace(QStringLiteral("EXCEL DATETIME"), QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
    expr.replace(QStringLiteral("EXCEL DATE"), QStringLiteral("YYYY-MM-DD"));
    expr.replace(QStringLiteral("EXCEL TIME"), QStringLiteral("HH24:MI:SS"));
    expr.replace(u'\'', QStringLiteral("''"));
    // to_date would drop the zone of a date column's value before the date
    // is taken; the moment is read first and its UTC date kept.
    if (fieldType == ftDate && expr.contains(u"TZH"))
        expr = QStringLiteral("to_timestamp(ParamName,'%1')").arg(expr);
    return expr;
}
