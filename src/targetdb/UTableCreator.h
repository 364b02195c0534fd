#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDBHelper;
class TSqlExecutor;
struct TTableInfo;

// The column being written into a CREATE TABLE statement.
struct TFieldInfo
{
    QString Name;
    QString Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoInc = false;
    QString DefaultValue;
};

// Creates a table from a TTableInfo: cleans names for the database, builds
// CREATE TABLE with its primary-key constraint and the CREATE INDEX
// statements, and runs them through the SQL executor. Subclasses give the
// limits, types and DEFAULT clauses of one database kind.
class TTableCreator
{
public:
    TTableCreator();
    virtual ~TTableCreator();

    // Second construction step: fills the kind's lists (virtual calls do not
    // reach subclasses from a constructor). Creators made by CreateTableCreator
    // are initialised.
    void Initialize();

    void SetTableInfo(TTableInfo *info) { FTableInfo = info; }
    virtual void SetSqlExecutor(TSqlExecutor *executor) { FSqlExecutor = executor; }

    bool CreateTable();
    bool CreateTableOnly();
    void CreateIndexes();
    void BuildSql();
    QString GetSql() const;
    const QString &CreateSql() const { return FCreateSql; }
    const QStringList &IndexSqls() const { return FIndexSqls; }

    QString NormalizeTableName(const QString &name) const;
    QString NormalizeFieldName(const QString &name) const;
    // Empty when acceptable, else the message the dialog shows.
    QString CheckTableName(const QString &name) const;
    QString CheckFieldName(const QString &name) const;
    QString CheckIndexName(const QString &name) const;

    const QString &DefaultType() const { return FDefaultType; }
    const QStringList &DataTypes() const { return FDataTypes; }
    const QStringList &FieldTypeModes() const { return FFieldTypeModes; }
    const QStringList &LobTypes() const { return FLobTypes; }
    const TDBHelper &Helper() const { return *FHelper; }

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual QString GetTableSqlName(const QString &schema, const QString &table) const;
    virtual QString MapColumnType(const QString &type) const { return type; }
    virtual QString GetDefaultClause(const TFieldInfo &field) const = 0;
    virtual QString GetAutoIncClause(const TFieldInfo &field) const = 0;
    virtual QString GetTableSuffix() const { return {}; }
    virtual bool KeepIndexNames() const { return true; }
    virtual int GetMaxTableNameLength() const { return 255; }
    virtual int GetMaxFieldNameLength() const { return 255; }
    virtual QString NormalizeNameCase(const QString &name) const { return name; }
    virtual bool SupportsAutoInc() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }

protected:
    virtual std::unique_ptr<TDBHelper> CreateHelper() const = 0;
    // Sets the offered data types and the default type.
    virtual void FillDataTypes(QStringList &types, QString &defaultType) const = 0;
    virtual void FillLobTypes(QStringList &types) const = 0;

private:
    QString CleanName(const QString &name, int limit, bool parentPath) const;
    QString CheckName(const QString &name, int limit, const QString &what) const;
    void BuildNotNulls();
    void BuildIndexSqls(const QStringList &primaryKeys);

    QString FCreateSql;
    QStringList FIndexSqls;
    TTableInfo *FTableInfo = nullptr;
    TSqlExecutor *FSqlExecutor = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    QString FDefaultType;
    QStringList FDataTypes;
    QStringList FFieldTypeModes;
    QStringList FLobTypes;
};
