#pragma once

#include <QHash>
#include <QString>

// Maps data-access field type names ("ftString", "ftDateTime") to column
// types of one database kind ("varchar2(255)", "date").
class TFieldTypeNameMap
{
public:
    TFieldTypeNameMap();

    // Selects the kind's table by its normalised name; an unknown kind
    // selects none and every mapping is empty.
    void SelectKind(const QString &kind);
    // "ft" removed and lower-cased, then looked up; a name not in the table
    // takes its "unknown" row. Text fields take the "DefaultFieldType"
    // setting when one is set.
    QString Map(const QString &fieldTypeName) const;

private:
    QHash<QString, QHash<QString, QString>> FTables;  // kind (lower-case) -> type name -> column type
    const QHash<QString, QString> *FSelected = nullptr;
};

// "DefaultFieldType" of section "DBImport" in config.ini of the application
// data folder, read once; empty when not set.
QString DefaultFieldTypeSetting();
