#pragma once

#include "platform/UFieldType.h"

#include <QString>
#include <QStringList>

class TUniConnection;

// Shapes SQL text for one kind of target database: identifier quoting,
// string escaping, parameter references, text-to-date wrapping, upserts and
// a few capability answers. The base gives neutral answers; each database
// kind has a subclass. Helpers hold no state; every user owns its own.
class TDBHelper
{
public:
    virtual ~TDBHelper() = default;

    virtual QString ClassName() const { return QStringLiteral("TDBHelper"); }

    virtual QString QuoteIdentifier(const QString &name) const { return name; }
    // Every "'" doubled; no quotes added around.
    virtual QString EscapeString(const QString &text) const;
    virtual bool UseTransactions() const { return true; }
    virtual int GetCommitCount() const { return 1000; }
    virtual QString GetMergeSql(const QString &schema, const QString &table, const QStringList &paramExprs,
                                const QStringList &columns, const QString &keyColumn) const = 0;
    virtual QString GetNumberParamExpr(const QString &paramName, const QString &format) const;
    virtual QString GetLobParamExpr(const QString &paramName, const QString &format) const;
    virtual QString GetCurrentDateFunction() const { return {}; }
    virtual bool NeedsStringToDateFunction() const = 0;
    // The function that turns text into a value of the field type; `current`
    // is what the caller had, kept for types without such a function.
    virtual QString GetStringToDateFunction(TFieldType type, const QString &current = QString()) const;
    virtual QString GetTestSql() const { return {}; }
    virtual QString LimitRows(const QString &sql, int count) const { return sql; }
    virtual QString GetDateColumnExpr(const QString &column, const QString &format) const;
    virtual QString GetNumberColumnExpr(const QString &column, const QString &format) const;
    virtual QString GetBlobTypeName() const { return QStringLiteral("BLOB"); }
    virtual QString GetClobTypeName() const { return QStringLiteral("CLOB"); }
    virtual bool HasClientLoader(const TUniConnection *connection) const { return false; }
    virtual bool CanWrapQuery(const TUniConnection *connection, const QString &sql) const { return true; }
    virtual bool SupportsBulkLoad() const { return false; }
    virtual bool SupportsSchemas() const { return false; }
    virtual bool SupportsSequences() const { return false; }
    virtual void AdjustList(QStringList &list) const {}
    // Whether a text value may hold NUL characters (U+0000).
    virtual bool CanStoreNul() const { return true; }
    // The longest text literal the database's parser takes, in bytes; 0 for
    // no limit. Longer texts of a script are written in pieces.
    virtual int MaxTextLiteralBytes() const { return 0; }
    // Not-a-number or an infinity in statement text.
    virtual QString NonFiniteLiteral(double value) const;
    // A number (plain form) in statement text.
    virtual QString NumberLiteral(const QString &number) const { return number; }
    // A boolean in statement text: 1 or 0 unless the target has true/false.
    virtual QString BooleanLiteral(bool value) const { return value ? QStringLiteral("1") : QStringLiteral("0"); }

    // The quoted table, preceded by the quoted schema and "." when a schema
    // is given.
    QString GetQualifiedName(const QString &schema, const QString &table) const;
    // Each name quoted, joined by "," without blanks.
    QString JoinQuotedNames(const QStringList &names) const;

protected:
    // The pieces of an upsert: quoted columns and their expressions, the
    // "column=expression" pairs of every column but the key (compared
    // exactly), and the key's expression.
    struct TMergeParts
    {
        QStringList InsertColumns;
        QStringList Values;
        QStringList Sets;
        QString KeyExpr;
    };
    TMergeParts GetMergeParts(const QStringList &paramExprs, const QStringList &columns,
                              const QString &keyColumn) const;
};

// Parameter name for a column: "p_" + the name with punctuation made "_",
// cut to 28 characters, + "_0"; at most 30 characters.
QString MakeParamName(const QString &column);
// The next numbered variant of a name: head + "_" + counter padded to
// suffixLength - 1 digits, the head cut so the whole fits in lengthLimit.
QString MakeUniqueName(const QString &name, int lengthLimit, int suffixLength);

// A name in double quotes with inner quotes doubled; a name that already is a
// quoted identifier, or a dot-joined chain of them, is kept as it is.
QString QuoteSqlIdentifier(const QString &name);

bool IsBinaryLobType(TFieldType type);
bool IsTextLobType(TFieldType type);
bool IsLobType(TFieldType type);
bool IsDateTimeType(TFieldType type);
bool IsNumericType(TFieldType type);
// The whole-number types (smallint, integer, bigint and their kin).
bool IsIntegerType(TFieldType type);

// Contains "varchar", "(" and ")".
bool IsVarcharTypeText(const QString &text);

// Replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any case) by the
// current time's parts.
QString ExpandTimePlaceholders(const QString &text);
