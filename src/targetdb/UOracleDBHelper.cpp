/*
 * Builds Oracle SQL fragments for the shared helper interface. These cover identifier quoting,
 * MERGE upserts assembled from the base class's GetMergeParts, string-to-date function names,
 * ROWNUM limits, to_char formatting expressions and literals for non-finite doubles. All of these
 * are plain text transforms of their arguments. HasClientLoader is the exception, since it looks
 * at the installed client and the connection's Direct option.
 */
#include "targetdb/UOracleDBHelper.h"

#include "targetdb/UOracleClient.h"

#include <QRegularExpression>
#include <cmath>

QString QuoteSqlIdentifier(const QString &name)
{
    // This pattern matches one or more quoted parts joined by dots, none holding a quote. So
    // "HR"."EMP" stays unchanged, while HR.EMP becomes "HR.EMP", one identifier containing a dot,
    // and a"b becomes "a""b".
    static const QRegularExpression alreadyQuoted(QStringLiteral(R"(^"[^"]+"(\."[^"]+")*$)"));
    if (alreadyQuoted.match(name).hasMatch())
        return name;
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString TOracleDBHelper::QuoteIdentifier(const QString &name) const { return QuoteSqlIdentifier(name); }

QString TOracleDBHelper::GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                                     const QStringList &columns, const QString &keyColumn) const
{
    const TMergeParts parts = GetMergeParts(paramExprs, columns, keyColumn);
    // For key ID this gives MERGE INTO <table> USING dual ON ("ID"=<key expression>), followed by
    // the optional update and the insert branch.
    QString sql = QStringLiteral("MERGE INTO ") + GetQualifiedName(schema, table) + QStringLiteral(" USING dual ON (") +
                  QuoteIdentifier(keyColumn) + u'=' + parts.KeyExpr + u')';
    // A key that is the only mapped column leaves nothing to update: a row
    // that exists stays as it is.
    if (!parts.Sets.isEmpty())
        sql += QStringLiteral("\r\nWHEN MATCHED THEN UPDATE SET ") + parts.Sets.join(u',');
    return sql + QStringLiteral("\r\nWHEN NOT MATCHED THEN INSERT (") + parts.InsertColumns.join(u',') +
           QStringLiteral(")\r\nVALUES (") + parts.Values.join(u',') + u')';
}

QString TOracleDBHelper::GetStringToDateFunction(TFieldType type, const QString &current) const
{
    switch (type) {
    // Oracle DATE holds a time of day as well, so date, time and datetime all convert with
    // to_date. Other field types return `current` unchanged.
    case ftDate:
    case ftTime:
    case ftDateTime:
        return QStringLiteral("to_date");
    case ftTimeStamp:
        return QStringLiteral("to_timestamp");
    case ftTimeStampOffset:
        return QStringLiteral("to_timestamp_tz");
    default:
        return current;
    }
}

QString TOracleDBHelper::LimitRows(const QString &sql, int count) const
{
    const QString condition = QStringLiteral(" ROWNUM <= ") + QString::number(count);
    // The test looks for any "where" in the lower-cased text, including inside names or literals.
    // For example, "select * from t" with 10 becomes "select * from t where ROWNUM <= 10".
    if (!sql.toLower().contains(QLatin1String("where")))
        return sql + QStringLiteral(" where") + condition;
    // Wrap rather than guess where the existing condition ends.
    return QStringLiteral("select * from (") + sql + QStringLiteral(") where") + condition;
}

QString TOracleDBHelper::GetDateColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    // An empty format or "default" in any case keeps the plain column. Otherwise the column is
    // aliased to its own quoted name, as in to_char("D",'YYYY-MM-DD') "D".
    if (format.isEmpty() || format.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return quoted;
    return QStringLiteral("to_char(%1,'%2') %1").arg(quoted, EscapeString(format));
}

QString TOracleDBHelper::GetNumberColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    if (format.isEmpty())
        return quoted;
    // to_char pads a number with a leading blank for the sign, which ltrim removes.
    return QStringLiteral("ltrim(to_char(%1,'%2')) %1").arg(quoted, EscapeString(format));
}

bool TOracleDBHelper::HasClientLoader(const TUniConnection *connection) const
{
    // SQL*Loader must be installed, and the Direct option must not be "false" in any case; an
    // empty option counts as allowed.
    return HasSqlLoader() && ConnectionDirectOption(connection).toLower() != QLatin1String("false");
}

bool TOracleDBHelper::CanWrapQuery(const TUniConnection *, const QString &sql) const
{
    const QString lower = sql.toLower();
    // Any pivot or unpivot preceded by a space, in any case, stops the query from being wrapped.
    return !lower.contains(QLatin1String(" pivot")) && !lower.contains(QLatin1String(" unpivot"));
}

QString TOracleDBHelper::NonFiniteLiteral(double value) const
{
    // The value is expected to be non-finite. NaN is tested first, and otherwise the sign picks
    // positive or negative infinity.
    if (std::isnan(value))
        return QStringLiteral("BINARY_DOUBLE_NAN");
    return value > 0 ? QStringLiteral("BINARY_DOUBLE_INFINITY") : QStringLiteral("-BINARY_DOUBLE_INFINITY");
}
