#pragma once

#include "targetdb/UDBHelper.h"

// SQL shaped for Oracle: double-quoted identifiers, MERGE ... USING dual
// upserts, to_date/to_timestamp conversions and ROWNUM row limits.
class TOracleDBHelper : public TDBHelper
{
public:
    QString ClassName() const override { return QStringLiteral("TOracleDBHelper"); }

    // The name in double quotes. A name that already is a quoted identifier
    // (or a dot-joined chain of them) is kept; any other double quote in a
    // name is doubled, so a name can never end the quoting early.
    QString QuoteIdentifier(const QString &name) const override;
    QString GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                        const QStringList &columns, const QString &keyColumn) const override;
    QString GetCurrentDateFunction() const override { return QStringLiteral("sysdate"); }
    bool NeedsStringToDateFunction() const override { return true; }
    QString GetStringToDateFunction(TFieldType type, const QString &current = QString()) const override;
    QString GetTestSql() const override { return QStringLiteral("select sysdate from dual"); }
    QString LimitRows(const QString &sql, int count) const override;
    QString GetDateColumnExpr(const QString &column, const QString &format) const override;
    QString GetNumberColumnExpr(const QString &column, const QString &format) const override;
    bool HasClientLoader(const TUniConnection *connection) const override;
    bool CanWrapQuery(const TUniConnection *connection, const QString &sql) const override;
    bool SupportsBulkLoad() const override { return true; }
    // ORA-01704 beyond; a concatenation of pieces beyond it needs a LOB.
    int MaxTextLiteralBytes() const override { return 4000; }
    bool SupportsSchemas() const override { return true; }
    bool SupportsSequences() const override { return true; }
    // BINARY_DOUBLE takes them; NUMBER refuses them with its own error.
    QString NonFiniteLiteral(double value) const override;
};
