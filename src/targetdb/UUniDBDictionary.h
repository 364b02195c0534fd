#pragma once

#include "targetdb/UDBDictionary.h"

// A dictionary that lists tables and views through the data-access layer's
// metadata service.
class TUniDBDictionary : public TDBDictionary
{
public:
    QString GetConnectionTitle() const override;
    QStringList GetTableNames(const QString &schema) override;
    QStringList GetViewNames(const QString &schema) override;

private:
    QStringList ReadTables(const QString &schema, const QString &type);
};
