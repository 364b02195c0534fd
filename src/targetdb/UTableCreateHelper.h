#pragma once

#include "targetdb/UFieldTypeNameMap.h"

#include <QStringList>

// Turns the inferred field types of a source into column types of the
// target kind, for creating its table.
class TTableCreateHelper
{
public:
    QString SchemaName;
    QString TableName;
    QStringList FieldNames;  // plain names, for a dialog without types
    QStringList Result;      // field = column type, after MapFieldTypes

    // fieldTypes: field = type enumeration name ("ftString").
    void MapFieldTypes(const QStringList &fieldTypes, const QString &kind);

private:
    TFieldTypeNameMap FMap;
};
