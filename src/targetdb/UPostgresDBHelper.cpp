/*
 * Builds PostgreSQL-specific SQL text: an upsert as one MERGE statement, a row-limiting wrapper,
 * and to_char expressions that format date and number columns. Identifiers are quoted and format
 * strings escaped before they go into the text.
 */
#include "targetdb/UPostgresDBHelper.h"

QString TPostgresDBHelper::GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                                       const QStringList &columns, const QString &keyColumn) const
{
    const TMergeParts parts = GetMergeParts(paramExprs, columns, keyColumn);
    // SELECT 1 supplies a one-row source, so the ON test compares the key column once with
    // KeyExpr.
    QString sql = QStringLiteral("MERGE INTO ") + GetQualifiedName(schema, table) + QStringLiteral(" AS t USING (SELECT 1) AS dual ON (t.") +
                  QuoteIdentifier(keyColumn) + u'=' + parts.KeyExpr + u')';
    // When no column besides the key is left to update, the WHEN MATCHED branch is omitted,
    // because an empty SET list is invalid; a matching row is then left unchanged.
    if (!parts.Sets.isEmpty())
        sql += QStringLiteral("\r\nWHEN MATCHED THEN UPDATE SET ") + parts.Sets.join(u',');
    sql += QStringLiteral("\r\nWHEN NOT MATCHED THEN INSERT (") + parts.InsertColumns.join(u',') +
           QStringLiteral(")\r\nVALUES (") + parts.Values.join(u',') + u')';
    return sql;
}

QString TPostgresDBHelper::GetStringToDateFunction(TFieldType type, const QString &current) const
{
    switch (type) {
    case ftDate:
        return QStringLiteral("to_date");
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftTimeStampOffset:
        return QStringLiteral("to_timestamp");
    default:
        return current;
    }
}

QString TPostgresDBHelper::LimitRows(const QString &sql, int count) const
{
    // The subquery lets the limit apply to any statement, even one that already ends in ORDER BY;
    // for example, a count of 10 gives "select * from (<sql>) as limited limit 10".
    return QStringLiteral("select * from (") + sql + QStringLiteral(") as limited limit ") + QString::number(count);
}

QString TPostgresDBHelper::GetDateColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    if (format.isEmpty() || format.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return quoted;
    // The quoted column name is reused as the alias, so the formatted result keeps the source
    // column's name.
    return QStringLiteral("to_char(%1,'%2') %1").arg(quoted, EscapeString(format));
}

QString TPostgresDBHelper::GetNumberColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    if (format.isEmpty())
        return quoted;
    // ltrim removes the blank that to_char reserves for the sign of a positive number.
    return QStringLiteral("ltrim(to_char(%1,'%2')) %1").arg(quoted, EscapeString(format));
}
