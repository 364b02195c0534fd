#pragma once

#include <QString>
#include <QStringList>

// What the dictionary knows of one table: its columns with type texts,
// not-null, primary-key, auto-increment and default settings, and its
// indexes. Lists other than FieldNames hold "name=value" entries. Handed
// to the caller, who owns it.
struct TTableInfo
{
    QString SchemaName;
    QString TableName;
    QStringList FieldNames;     // column names in table order
    QStringList FieldTypes;     // column = type text
    QStringList NotNulls;       // column = "-1" or "0"
    QStringList PrimaryKeys;    // column = "-1"
    QStringList AutoIncs;       // column = flag
    QStringList DefaultValues;  // column = default text
    QStringList Indexes;        // index = its columns joined by ","
    QStringList IndexTypes;     // index = "UNIQUE" or "NON_UNIQUE"; column = "No"

    // Adds a column to an index's entry, creating the entry on first use.
    void AddIndexColumn(const QString &index, const QString &column);
    // Columns that alone carry a unique index.
    QStringList UniqueSingleColumns() const;
};
