#pragma once

#include <QString>

// The schema a destination writes into; a new one starts at the target
// connection's current schema.
struct TDestSchemaOptions
{
    TDestSchemaOptions();

    QString Schema;

    // "DestSchema"; on read the older key "Schema" when "DestSchema" is empty.
    void Save(const QString &fileName, const QString &section) const;
    void Load(const QString &fileName, const QString &section);
    bool operator==(const TDestSchemaOptions &o) const { return Schema == o.Schema; }
};

// Which table, how rows are loaded ("Append", "Replace", "Update",
// "Upsert"), the key for updates, and an optional SQL file written instead.
struct TDestTableOptions
{
    QString Schema;
    QString TableName;
    QString LoadType;
    QString UpdateKey;
    QString SaveToSqlFile;
    QString SqlToSqlEncoding;
    // "StripNulChars": NUL characters are dropped from texts for a target
    // that cannot store them, rather than the row refused.
    bool StripNulChars = false;

    void Save(const QString &fileName, const QString &section) const;
    // Raises EIniFileError for a "LoadType" that is no number and a
    // "SqlToSqlEncoding" no file can be written in (IsKnownTextEncoding).
    void Load(const QString &fileName, const QString &section);
    bool operator==(const TDestTableOptions &o) const;

    // 0 "Append", 1 "Replace", 2 "Update", 3 "Upsert"; -1 for anything else.
    static int LoadTypeNumber(const QString &loadType);
    static QString LoadTypeText(int number);
};
