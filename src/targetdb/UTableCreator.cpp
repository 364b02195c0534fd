/*
 * Builds the statements that create a target table from its table info: a "create table" with
 * column types, defaults, not-null, auto-increment and a primary key constraint, then one "create
 * index" per index that touches no key column. Initialize must run first, because it fills the
 * type lists and makes the dialect helper that every name and quoting call goes through. BuildSql
 * refills the not-null list, writes the create statement and then the index statements, which
 * CreateTable runs through the executor. Name cleaning and name checking share the same character
 * lists.
 */
#include "targetdb/UTableCreator.h"

#include "targetdb/UDBHelper.h"
#include "targetdb/UFieldTypeNameMap.h"
#include "platform/UStringListUtil.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UUniSqlExecutor.h"

#include <QRandomGenerator>
#include <QSet>

namespace {

const QStringList kQuoteChars{"\"", "[", "]"};
// CleanName drops these and CheckName reports them; the quote characters above are dropped by
// CleanName but never reported by CheckName.
const QStringList kRemovedChars{"(", ")", "'", "#", "$"};
// "<br/>" and "<br>" go first so their letters are not split apart.
const QStringList kSeparators{"<br/>", "<br>", " ", "\t", "|", "/", ".", ",", ";", ":", "-", "+"};
// Full-width parentheses become underscores, while ASCII parentheses are removed.
const QStringList kFullWidthParens{QString::fromUtf8("（"), QString::fromUtf8("）")};

// Flags in the info lists are "-1", "1", "true" or "yes", trimmed and in any case; anything else,
// including the empty value of a missing entry, reads as false.
bool IsTrueFlag(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("-1") || t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
}

// "address.city" -> "city": each parent part and its dot is removed, except
// that a plural parent ("items.item") is kept.
QString StripParentPath(const QString &name)
{
    // For "a.b.c", the parts are a, b and c: "a." is cut to leave "b.c", then "b." is cut to leave
    // "c". For "items.item", items equals item plus "s", so nothing is cut.
    const QStringList parts = name.trimmed().split(u'.');
    QString current = name.trimmed();
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == parts[i + 1] + u's')
            continue;
        const QString prefix = parts[i] + u'.';
        const int at = current.indexOf(prefix);
        if (at < 0)
            return QString();
        current = current.mid(at + prefix.size());
    }
    return current;
}

// Constraint and index names are written unquoted: keep only characters
// that cannot change the statement.
QString SafeObjectName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name)
        if (c.isLetterOrNumber() || c == u'_')
            safe += c;
    return safe;
}

} // namespace

TTableCreator::TTableCreator() = default;

TTableCreator::~TTableCreator() = default;

// FFieldTypeModes takes the kind's own default type before the setting can override FDefaultType,
// so it keeps that type and the CLOB type, both in lower case.
void TTableCreator::Initialize()
{
    FillDataTypes(FDataTypes, FDefaultType);
    FillLobTypes(FLobTypes);
    FHelper = CreateHelper();
    FFieldTypeModes = {FDefaultType.toLower(), FHelper->GetClobTypeName().toLower()};
    const QString override = DefaultFieldTypeSetting();
    if (!override.isEmpty())
        FDefaultType = override;
}

QString TTableCreator::GetTableSqlName(const QString &schema, const QString &table) const
{
    return FHelper->GetQualifiedName(schema, table);
}

// The parent path is stripped before the separators are replaced, because the dots are one of the
// separators. For example, "[Order Date]" loses its brackets and becomes "Order_Date" before it is
// cut to the limit and its case is normalized.
QString TTableCreator::CleanName(const QString &name, int limit, bool parentPath) const
{
    QString result = name.trimmed();
    for (const QString &c : kQuoteChars)
        result.remove(c);
    for (const QString &c : kRemovedChars)
        result.remove(c);
    if (parentPath)
        result = StripParentPath(result);
    for (const QString &s : kSeparators)
        result.replace(s, QStringLiteral("_"));
    for (const QString &p : kFullWidthParens)
        result.replace(p, QStringLiteral("_"));
    if (result.size() > limit)
        result.truncate(limit);
    return NormalizeNameCase(result);
}

QString TTableCreator::NormalizeTableName(const QString &name) const
{
    return CleanName(name, GetMaxTableNameLength(), false);
}

QString TTableCreator::NormalizeFieldName(const QString &name) const
{
    return CleanName(name, GetMaxFieldNameLength(), true);
}

// Returns an empty text for a valid name. Only the length message is given for a name that is too
// long, even when it also holds bad characters; otherwise every bad character it holds is listed.
QString TTableCreator::CheckName(const QString &name, int limit, const QString &what) const
{
    if (name.size() > limit)
        return what + QStringLiteral(" length can not > ") + QString::number(limit) + u'.';
    QString found;
    for (const QString &c : kRemovedChars)
        if (name.contains(c))
            found += c + u' ';
    for (const QString &s : kSeparators)
        if (name.contains(s))
            found += s + u' ';
    if (found.isEmpty())
        return {};
    return what + QStringLiteral(" can not contain char \" ") + found + QStringLiteral(" \".");
}

QString TTableCreator::CheckTableName(const QString &name) const
{
    return CheckName(name, GetMaxTableNameLength(), QStringLiteral("Table Name"));
}

QString TTableCreator::CheckFieldName(const QString &name) const
{
    return CheckName(name, GetMaxFieldNameLength(), QStringLiteral("Field Name"));
}

QString TTableCreator::CheckIndexName(const QString &name) const
{
    return CheckName(name, GetMaxFieldNameLength(), QStringLiteral("Index Name"));
}

void TTableCreator::BuildNotNulls()
{
    // Rebuilds NotNulls from scratch, as "field=-1" in FieldNames order, from two sources: primary
    // key columns whose flag is true, and the single column of a one-column UNIQUE index. An entry
    // without "=" is read whole as the flag.
    TTableInfo &info = *FTableInfo;
    QSet<QString> notNull;
    for (const QString &entry : info.PrimaryKeys)
        if (IsTrueFlag(entry.mid(entry.indexOf(u'=') + 1)))
            notNull.insert(StringListUtil::NameOf(entry));
    for (const QString &entry : info.Indexes) {
        const QString index = StringListUtil::NameOf(entry);
        // The text after "name=" is the comma-separated column list; the column must match a field
        // name exactly to be marked.
        const QString columns = entry.mid(index.size() + 1);
        if (!columns.contains(u',') && StringListUtil::ValueOf(info.IndexTypes, index) == QLatin1String("UNIQUE"))
            notNull.insert(columns);
    }
    info.NotNulls.clear();
    for (const QString &field : info.FieldNames)
        if (notNull.contains(field))
            info.NotNulls << field + QStringLiteral("=-1");
}

void TTableCreator::BuildSql()
{
    TTableInfo &info = *FTableInfo;
    BuildNotNulls();

    const int maxLength = GetMaxFieldNameLength();
    QSet<QString> taken;  // lower-cased
    QStringList primaryKeys;
    QString sql = QStringLiteral("create table ") + GetTableSqlName(info.SchemaName, info.TableName) +
                  QStringLiteral(" (\r\n");
    for (const QString &original : info.FieldNames) {
        QString name = original.left(maxLength);
        // Clashes are case-insensitive. A name that already fills the limit loses two characters
        // before its suffix, so with a limit of 30 a clashing 30-character name becomes its first
        // 28 characters plus "_2".
        if (taken.contains(name.toLower())) {
            const QString base = name.size() == maxLength ? name.left(maxLength - 2) : name;
            for (int n = 2;; ++n) {
                name = base + u'_' + QString::number(n);
                if (!taken.contains(name.toLower()))
                    break;
            }
        }
        taken.insert(name.toLower());

        // A renamed column finds nothing under its new name and takes the
        // default type, as the lists are keyed by the original names.
        TFieldInfo field;
        field.Name = name;
        field.Type = StringListUtil::ValueOf(info.FieldTypes, name);
        field.NotNull = IsTrueFlag(StringListUtil::ValueOf(info.NotNulls, name));
        field.PrimaryKey = IsTrueFlag(StringListUtil::ValueOf(info.PrimaryKeys, name));
        field.AutoInc = IsTrueFlag(StringListUtil::ValueOf(info.AutoIncs, name));
        field.DefaultValue = StringListUtil::ValueOf(info.DefaultValues, name);

        // A field without a type takes FDefaultType, which may be the value of the setting read in
        // Initialize.
        sql += FHelper->QuoteIdentifier(field.Name) + u' ' + MapColumnType(field.Type.isEmpty() ? FDefaultType : field.Type);
        if (!field.DefaultValue.trimmed().isEmpty())
            sql += GetDefaultClause(field);
        if (field.NotNull)
            sql += QStringLiteral(" not null ");
        if (field.AutoInc)
            sql += GetAutoIncClause(field);
        sql += QStringLiteral(",\r\n");
        if (field.PrimaryKey)
            primaryKeys << field.Name;
    }

    // Every column line ends in ",\r\n", so that comma separates the last column from the added
    // constraint. With no constraint, the trailing comma is chopped instead. A table "My Table-x"
    // gives the constraint "pk_MyTable_x".
    if (!primaryKeys.isEmpty() && !sql.toUpper().contains(QLatin1String("PRIMARY KEY"))) {
        QString constraint = QStringLiteral("pk_") + info.TableName;
        constraint.remove(u' ');
        constraint.replace(u'-', u'_');
        constraint = SafeObjectName(constraint).left(maxLength);
        sql += QStringLiteral("CONSTRAINT ") + constraint + QStringLiteral(" PRIMARY KEY(") +
               FHelper->JoinQuotedNames(primaryKeys) + u')';
    } else {
        sql = sql.trimmed();
        if (sql.endsWith(u','))
            sql.chop(1);
    }
    // The dialect's table suffix follows the closing parenthesis.
    sql += QStringLiteral("\r\n)") + GetTableSuffix();
    FCreateSql = sql;
    BuildIndexSqls(primaryKeys);
}

void TTableCreator::BuildIndexSqls(const QStringList &primaryKeys)
{
    // An index that shares any column with the primary key is skipped.
    const TTableInfo &info = *FTableInfo;
    FIndexSqls.clear();
    QSet<QString> used;
    for (const QString &entry : info.Indexes) {
        QString name = StringListUtil::NameOf(entry);
        const QStringList columns = entry.mid(name.size() + 1).split(u',');
        bool coversKey = false;
        for (const QString &c : columns)
            coversKey = coversKey || primaryKeys.contains(c);
        if (coversKey)
            continue;
        const bool unique = StringListUtil::ValueOf(info.IndexTypes, name) == QLatin1String("UNIQUE");
        // Without KeepIndexNames, the table name is appended unless the name already ends with it
        // in any case. The name is then written unquoted, while its columns are quoted.
        if (!KeepIndexNames() && !name.endsWith(info.TableName, Qt::CaseInsensitive))
            name += u'_' + info.TableName;
        name.remove(u' ');
        name.truncate(GetMaxFieldNameLength());
        name.replace(u'.', u'_');
        name = SafeObjectName(name);
        // On a case-insensitive clash, the last three characters are replaced by "_" and a random
        // number from 0 to 99 until the name is free, so "idx_orders" may become "idx_ord_42".
        // Names of three characters or fewer are kept as they are.
        while (name.size() > 3 && used.contains(name.toLower()))
            name = name.left(name.size() - 3) + u'_' + QString::number(QRandomGenerator::global()->bounded(100));
        used.insert(name.toLower());
        FIndexSqls << QStringLiteral("create ") + (unique ? QStringLiteral("unique ") : QString()) +
                          QStringLiteral("index ") + name + QStringLiteral(" on ") +
                          GetTableSqlName(info.SchemaName, info.TableName) + QStringLiteral(" (") +
                          FHelper->JoinQuotedNames(columns) + u')';
    }
}

QString TTableCreator::GetSql() const
{
    // Reflects the last BuildSql: the create statement and each index statement on its own line,
    // with no statement separators.
    QString sql = FCreateSql;
    for (const QString &index : FIndexSqls)
        sql += QStringLiteral("\r\n") + index;
    return sql;
}

bool TTableCreator::CreateTable()
{
    BuildSql();
    BeforeExecute();
    // The indexes are created only after the table is, and their results are not checked.
    // AfterExecute runs whatever the outcome of the create.
    const bool ok = FSqlExecutor->Execute(FCreateSql);
    if (ok)
        for (const QString &index : FIndexSqls)
            FSqlExecutor->Execute(index);
    AfterExecute();
    return ok;
}

bool TTableCreator::CreateTableOnly()
{
    // Skips BeforeExecute, AfterExecute and the indexes. CreateIndexes runs the index statements
    // built here afterwards.
    BuildSql();
    return FSqlExecutor->Execute(FCreateSql);
}

void TTableCreator::CreateIndexes()
{
    for (const QString &index : FIndexSqls)
        FSqlExecutor->Execute(index);
}
