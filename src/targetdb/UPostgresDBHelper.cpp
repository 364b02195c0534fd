#include "UPostgresDBHelper.h"

QString TPostgresDBHelper::GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                                       const QStringList &columns, const QString &keyColumn) const
{
    QStringList insertColumns, values, sets;
    QString keyExpr;
    for (int i = 0; i < columns.size(); ++i) {
        const QString quoted = QuoteIdentifier(columns[i]);
        const QString expr = paramExprs.value(i);
        insertColumns << quoted;
        values << expr;
        if (columns[i] == keyColumn)
            keyExpr = expr;
        else
            sets << quoted + u'=' + expr;
    }
    QString sql = QStringLiteral("MERGE INTO ") + GetQualifiedName(schema, table) + QStringLiteral(" AS t USING (SELECT 1) AS dual ON (t.") +
                  QuoteIdentifier(keyColumn) + u'=' + keyExpr + u')';
    if (!sets.isEmpty())
        sql += QStringLiteral("\r\nWHEN MATCHED THEN UPDATE SET ") + sets.join(u',');
    sql += QStringLiteral("\r\nWHEN NOT MATCHED THEN INSERT (") + insertColumns.join(u',') +
           QStringLiteral(")\r\nVALUES (") + values.join(u',') + u')';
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
    return QStringLiteral("select * from (") + sql + QStringLiteral(") as limited limit ") + QString::number(count);
}

QString TPostgresDBHelper::GetDateColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    if (format.isEmpty() || format.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return quoted;
    return QStringLiteral("to_char(%1,'%2') %1").arg(quoted, EscapeString(format));
}

QString TPostgresDBHelper::GetNumberColumnExpr(const QString &column, const QString &format) const
{
    const QString quoted = QuoteIdentifier(column);
    if (format.isEmpty())
        return quoted;
    return QStringLiteral("ltrim(to_char(%1,'%2')) %1").arg(quoted, EscapeString(format));
}
