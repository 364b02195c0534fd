/*
 * Supplies Oracle column types, the LOB type list, the Oracle SQL helper and DEFAULT clauses to
 * the shared table creator, with the default text chosen by the column's type string.
 */
#include "targetdb/UOracleTableCreator.h"

#include "targetdb/UOracleDBHelper.h"

QString DefaultLiteral(const QString &value)
{
    bool isNumber = false;
    value.trimmed().toDouble(&isNumber);
    if (isNumber)
        return value.trimmed();
    QString escaped = value;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

QString TOracleTableCreator::GetDefaultClause(const TFieldInfo &field) const
{
    // A date column ignores DefaultValue and always defaults to sysdate. Any type containing
    // "timestamp", with or without a time zone, gets CURRENT_TIMESTAMP.
    if (field.Type == QLatin1String("date"))
        return QStringLiteral(" DEFAULT sysdate ");
    if (field.Type.contains(QLatin1String("timestamp")))
        return QStringLiteral(" DEFAULT CURRENT_TIMESTAMP ");
    // number(1) is treated as a boolean, where "false" and "true" in any case become 0 and 1 and
    // other values pass through DefaultLiteral.
    if (field.Type == QLatin1String("number(1)")) {
        const QString lower = field.DefaultValue.toLower();
        if (lower == QLatin1String("false"))
            return QStringLiteral(" DEFAULT 0 ");
        if (lower == QLatin1String("true"))
            return QStringLiteral(" DEFAULT 1 ");
        return QStringLiteral(" DEFAULT ") + DefaultLiteral(field.DefaultValue) + u' ';
    }
    // Every other type quotes the value as text, so a default of 5 on number(10) gives DEFAULT
    // '5'.
    QString escaped = field.DefaultValue;
    escaped.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral(" DEFAULT '") + escaped + QStringLiteral("' ");
}

std::unique_ptr<TDBHelper> TOracleTableCreator::CreateHelper() const { return std::make_unique<TOracleDBHelper>(); }

void TOracleTableCreator::FillDataTypes(QStringList &types, QString &defaultType) const
{
    types = {"binary_double", "binary_float", "blob",   "clob",          "char(255)",  "date",
             "long",          "long raw",     "nclob",  "number",        "nvarchar2(255)", "raw(2000)",
             "timestamp",     "timestamp with local time zone", "timestamp with time zone", "varchar2(255)"};
    // nvarchar2(255) is the type used when no mapping picks another.
    defaultType = QStringLiteral("nvarchar2(255)");
}

void TOracleTableCreator::FillLobTypes(QStringList &types) const
{
    types = {"blob", "clob", "long", "long raw", "nclob"};
}
