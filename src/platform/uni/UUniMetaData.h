#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class TUniConnection;

// The rows of one metadata request. Values are texts; NULL reads as a null
// QString.
struct TUniMetaRows
{
    QStringList Columns;
    std::vector<QStringList> Rows;

    int RowCount() const noexcept { return static_cast<int>(Rows.size()); }
    // -1 when there is no such column (names compare without regard to case).
    int ColumnIndex(const QString &name) const;
    // Raises EUniError for an unknown column.
    QString Value(int row, const QString &column) const;
};

// Reads the catalogue of the connected database by kind:
//   "Tables":       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW")
//   "Columns":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION,
//                   DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE
//   "Indexes":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA,
//                   INDEX_NAME, UNIQUE (1/0)
//   "IndexColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA,
//                   INDEX_NAME, COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC")
// Restrictions are set by column name (TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE,
// COLUMN_NAME, INDEX_NAME; TABLE_CATALOG is accepted and not used). They
// travel as bind parameters. An empty or missing TABLE_SCHEMA means the
// current schema; other empty restrictions do not restrict.
class TUniMetaData
{
public:
    explicit TUniMetaData(TUniConnection *connection) : FConnection(connection) {}

    const QString &MetaDataKind() const noexcept { return FKind; }
    void SetMetaDataKind(const QString &kind) { FKind = kind; }
    void SetRestriction(const QString &name, const QString &value) { FRestrictions.insert(name.toUpper(), value); }
    void ClearRestrictions() { FRestrictions.clear(); }

    TUniMetaRows Open();

private:
    TUniConnection *FConnection;
    QString FKind;
    QMap<QString, QString> FRestrictions;
};
