#pragma once

#include "targetdb/UDBHelper.h"

// SQL shaped for PostgreSQL: double-quoted identifiers, MERGE (PostgreSQL 15
// and later) for upserts, to_date/to_timestamp conversions and LIMIT.
class TPostgresDBHelper : public TDBHelper
{
public:
    QString ClassName() const override { return QStringLiteral("TPostgresDBHelper"); }

    QString QuoteIdentifier(const QString &name) const override { return QuoteSqlIdentifier(name); }
    QString GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                        const QStringList &columns, const QString &keyColumn) const override;
    QString GetCurrentDateFunction() const override { return QStringLiteral("now()"); }
    bool NeedsStringToDateFunction() const override { return true; }
    QString GetStringToDateFunction(TFieldType type, const QString &current = QString()) const override;
    QString GetTestSql() const override { return QStringLiteral("select now()"); }
    QString LimitRows(const QString &sql, int count) const override;
    QString GetDateColumnExpr(const QString &column, const QString &format) const override;
    QString GetNumberColumnExpr(const QString &column, const QString &format) const override;
    QString GetBlobTypeName() const override { return QStringLiteral("BYTEA"); }
    QString GetClobTypeName() const override { return QStringLiteral("TEXT"); }
    bool SupportsSchemas() const override { return true; }
    bool SupportsSequences() const override { return true; }
    // Text types cannot hold NUL; libpq would cut the value at the first one.
    bool CanStoreNul() const override { return false; }
    // Quoted, so that the column reads the number with its own input, as it
    // reads a bound value: a numeric constant would turn -0 into 0 for a
    // double column and round 1.5 into an integer column.
    QString NumberLiteral(const QString &number) const override { return u'\'' + number + u'\''; }
    // A boolean column refuses 0 and 1.
    QString BooleanLiteral(bool value) const override
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
};
