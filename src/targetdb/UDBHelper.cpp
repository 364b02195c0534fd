/*
 * Supplies the base dialect behaviour shared by every database helper, plus free functions for
 * names, field-type groups and literal text. Most base methods either quote through the virtual
 * QuoteIdentifier or return neutral answers that a subclass may override. Because of that, a
 * subclass's quoting also flows into qualified names, joined lists and merge parts.
 * GetStringToDateFunction raises when a subclass says it needs a conversion function but reaches
 * the base version.
 */
#include "targetdb/UDBHelper.h"

#include "platform/UExceptions.h"

#include <QDateTime>
#include <cmath>

QString TDBHelper::EscapeString(const QString &text) const
{
    QString escaped = text;
    // Example: O'Brien becomes O''Brien; backslashes and every other character are left alone.
    escaped.replace(u'\'', QStringLiteral("''"));
    return escaped;
}

QString TDBHelper::GetNumberParamExpr(const QString &paramName, const QString &) const { return u':' + paramName; }

QString TDBHelper::GetLobParamExpr(const QString &paramName, const QString &) const { return u':' + paramName; }

QString TDBHelper::GetStringToDateFunction(TFieldType, const QString &current) const
{
    // This raises only when NeedsStringToDateFunction is true and no subclass override was found;
    // otherwise the caller's current text is returned unchanged.
    if (NeedsStringToDateFunction())
        throw Exception(QStringLiteral("Class: ") + ClassName() + QStringLiteral(" Should implement GetStringToDateFunction"));
    return current;
}

QString TDBHelper::GetDateColumnExpr(const QString &column, const QString &) const { return QuoteIdentifier(column); }

QString TDBHelper::GetNumberColumnExpr(const QString &column, const QString &) const
{
    return QuoteIdentifier(column);
}

QString TDBHelper::GetQualifiedName(const QString &schema, const QString &table) const
{
    const QString quotedTable = QuoteIdentifier(table.trimmed());
    const QString trimmedSchema = schema.trimmed();
    // A blank or whitespace-only schema yields the table alone: (" ", "T") gives
    // QuoteIdentifier("T").
    if (trimmedSchema.isEmpty())
        return quotedTable;
    return QuoteIdentifier(trimmedSchema) + u'.' + quotedTable;
}

QString TDBHelper::JoinQuotedNames(const QStringList &names) const
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted << QuoteIdentifier(name);
    return quoted.join(u',');
}

TDBHelper::TMergeParts TDBHelper::GetMergeParts(const QStringList &paramExprs, const QStringList &columns,
                                                const QString &keyColumn) const
{
    TMergeParts parts;
    for (int i = 0; i < columns.size(); ++i) {
        const QString quoted = QuoteIdentifier(columns[i]);
        // value(i) gives an empty expression when paramExprs is shorter than columns.
        const QString expr = paramExprs.value(i);
        parts.InsertColumns << quoted;
        parts.Values << expr;
        // The key column's expression goes to KeyExpr and is left out of Sets, so the key is
        // matched and not updated; if no column matches, KeyExpr stays empty.
        if (columns[i] == keyColumn)
            parts.KeyExpr = expr;
        else
            parts.Sets << quoted + u'=' + expr;
    }
    return parts;
}

QString MakeParamName(const QString &column)
{
    static const QString punctuation = QStringLiteral(".-:\"\\?|`~!@#$%^&*()[]<>'");
    QString name;
    name.reserve(column.size() + 4);
    for (QChar c : column) {
        if (c == u'\n' || c == u'\r')
            continue;
        // Spaces and the listed punctuation become "_" and line breaks are dropped; "/" is kept
        // here so the cut below can find it.
        name += (c == u' ' || punctuation.contains(c)) ? QChar(u'_') : c;
    }
    const int slash = name.indexOf(u'/');
    if (slash >= 0)
        name.truncate(slash);
    // Example: "Order Date/x" becomes "Order_Date", then "p_Order_Date" (under 28 characters, so
    // uncut), then "p_Order_Date_0".
    name = (QStringLiteral("p_") + name).left(28);
    return name + QStringLiteral("_0");
}

QString MakeUniqueName(const QString &name, int lengthLimit, int suffixLength)
{
    const int keep = lengthLimit - suffixLength;
    const QString head = name.left(keep);
    int counter = 1;
    // A tail past the kept head that reads "_" plus a number continues that count. With limit 10
    // and suffix 3, "ABCDEFG_05" gives "ABCDEFG_06", while "CUSTOMER_ORDERS" gives "CUSTOME_01".
    if (name.size() > keep) {
        const QString rest = name.mid(keep);
        if (rest.startsWith(u'_')) {
            bool ok = false;
            const int n = rest.mid(1).toInt(&ok);
            if (ok)
                counter = n + 1;
        }
    }
    return head + u'_' + QStringLiteral("%1").arg(counter, suffixLength - 1, 10, QChar(u'0'));
}

bool IsBinaryLobType(TFieldType type)
{
    return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsTextLobType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsLobType(TFieldType type) { return IsBinaryLobType(type) || IsTextLobType(type); }

bool IsDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp || type == ftTimeStampOffset;
}

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
    case ftLongWord:
        return true;
    default:
        return false;
    }
}

// ftByte and ftLongWord count as integer types but not as numeric ones here.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
        return true;
    default:
        return false;
    }
}

QString TDBHelper::NonFiniteLiteral(double value) const
{
    // PostgreSQL reads these texts into double precision and numeric columns.
    if (std::isnan(value))
        return QStringLiteral("'NaN'");
    return value > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'");
}

bool IsVarcharTypeText(const QString &text)
{
    return text.contains(QLatin1String("varchar")) && text.contains(u'(') && text.contains(u')');
}

QString ExpandTimePlaceholders(const QString &text)
{
    // Without a "#" no placeholder can match, so the clock is not read.
    if (!text.contains(u'#'))
        return text;
    const QDateTime now = QDateTime::currentDateTime();
    const std::pair<const char *, QString> tokens[] = {
        {"#yyyy#", now.toString(QStringLiteral("yyyy"))}, {"#mm#", now.toString(QStringLiteral("MM"))},
        {"#dd#", now.toString(QStringLiteral("dd"))},     {"#hh#", now.toString(QStringLiteral("HH"))},
        {"#mi#", now.toString(QStringLiteral("mm"))},     {"#ss#", now.toString(QStringLiteral("ss"))},
    };
    QString result = text;
    // "#mm#" is the month and "#mi#" the minute, matching Qt's "MM" and "mm" formats.
    for (const auto &[token, value] : tokens)
        result.replace(QLatin1String(token), value, Qt::CaseInsensitive);
    return result;
}
