#pragma once

#include "parsing/UDateFormatParser.h"
#include "platform/UFieldType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>

// An ordered list of names with a hashed index. Names are found without
// regard to case, as column names are; a repeated name is found at its first
// place.
class TNameList
{
public:
    void Clear();
    void Assign(const QStringList &names);
    void Append(const QString &name);

    int IndexOf(const QString &name) const;
    bool Contains(const QString &name) const { return IndexOf(name) >= 0; }
    int Count() const { return int(FNames.size()); }
    bool IsEmpty() const { return FNames.isEmpty(); }
    const QString &At(int index) const { return FNames.at(index); }
    const QStringList &Names() const { return FNames; }

    auto begin() const { return FNames.cbegin(); }
    auto end() const { return FNames.cend(); }

private:
    QStringList FNames;
    QHash<QString, int> FIndex; // case-folded name → first position
};

// Values by name, kept in the order the names were first set, with a hashed
// index; names are found without regard to case.
template <typename T> class TNamedValues
{
public:
    void Clear()
    {
        FNames.Clear();
        FValues.clear();
    }
    // Replaces the value of a known name, otherwise appends the pair.
    void SetValue(const QString &name, const T &value)
    {
        const int index = FNames.IndexOf(name);
        if (index >= 0) {
            FValues[index] = value;
            return;
        }
        FNames.Append(name);
        FValues.append(value);
    }
    const T *Find(const QString &name) const
    {
        const int index = FNames.IndexOf(name);
        return index < 0 ? nullptr : &FValues.at(index);
    }
    T Value(const QString &name, const T &fallback = T()) const
    {
        const T *value = Find(name);
        return value ? *value : fallback;
    }
    bool Contains(const QString &name) const { return FNames.Contains(name); }
    int Count() const { return FNames.Count(); }
    bool IsEmpty() const { return FNames.IsEmpty(); }
    const QString &NameAt(int index) const { return FNames.At(index); }
    const T &ValueAt(int index) const { return FValues.at(index); }

    // "name=value" per entry, for descriptions and logs.
    QStringList Lines() const requires std::is_same_v<T, QString>
    {
        QStringList lines;
        lines.reserve(FValues.size());
        for (int i = 0; i < Count(); ++i)
            lines << FNames.At(i) + u'=' + FValues.at(i);
        return lines;
    }

private:
    TNameList FNames;
    QList<T> FValues;
};

// One table as a conversion sees it: the fields written and in which order,
// each field's data-access type, date or number format and NULLIF text, the
// write mode and the key column. Sources describe their fields with it (the
// types inferred from sample rows); the destination's subclass fills it from
// the target database. The SQL builder and the writers read it.
class TTableStruct
{
public:
    TTableStruct();
    virtual ~TTableStruct();
    TTableStruct(const TTableStruct &) = delete;
    TTableStruct &operator=(const TTableStruct &) = delete;

    QString SchemaName;
    QString TableName;
    // "Append", "Replace", "Update" or "Upsert".
    QString WriteMode = QStringLiteral("Replace");
    // Texts holding NUL characters lose them for a target that cannot store
    // them, instead of the row going to the bad-row file.
    bool StripNulChars = false;
    // The key column of "Update" and "Upsert".
    QString KeyField;

    TNameList FieldNames;               // the fields written, in write order
    TNameList AllFieldNames;            // every column of the destination table
    TNamedValues<QString> FieldDBTypes; // column → database type text
    TNamedValues<TFieldType> FieldTypes;
    // field → date or number format text ("Auto Detect" until settled)
    TNamedValues<QString> DateFormats;
    // field → NULLIF text: a value equal to it, in any case, is written as NULL
    TNamedValues<QString> NullTexts;
    // Fields whose sample values are all numbers (ReadSourceSampleForToFile).
    TNameList NumberFields;

    // Empties every text and list but the kind; WriteMode becomes "Replace".
    // The kind and its date parser stay, as they belong to the connection.
    void Clear();

    const QString &DBType() const { return FDBType; }
    // A changed kind brings the kind's date parser: the Oracle one for
    // "Oracle" and for PostgreSQL (whose to_date and to_timestamp read the
    // same masks), the plain one for an empty kind. Any other kind raises
    // "Can not find class type: U<Kind>DateFormatParser.T<Kind>DateFormatParser".
    void SetDBType(const QString &kind);
    // Borrowed by the SQL builder and the date-format matcher; replaced only
    // by SetDBType.
    TDateFormatParser &DateParser() const { return *FDateParser; }

    void SetFieldNames(const QStringList &names) { FieldNames.Assign(names); }
    // "name=ftString" per field, in FieldNames order.
    QStringList GetFieldTypeNames() const;
    TFieldType FieldType(const QString &name) const { return FieldTypes.Value(name, ftUnknown); }
    bool IsDateTimeField(const QString &name) const;
    // Some DateFormats value is "auto detect" in any case.
    bool HasAutoDetectFormats() const;

    // Sample rows hold the fields of FieldNames in that order: row k,
    // column i is field i of source row k. A first row with fewer columns
    // than FieldNames raises a message naming the operation and the field.

    // Settles the "auto detect" formats of DateFormats from the samples.
    void ReadSourceSample(const TSampleRows &rows);
    // Settles DateFormats and NumberFields from the samples for targets that
    // take every value as text (the SQL file).
    void ReadSourceSampleForToFile(const TSampleRows &rows);
    // Infers FieldTypes: memo, timestamp, date-time, integer, float, string.
    void ReadSourceSampleForFieldTypes(const TSampleRows &rows);

private:
    TFieldType InferFieldType(const TSampleRows &rows, int column);
    // The target format of the column's detected date format; empty when
    // none was found or it is one a target cannot read (Excel serials,
    // "yyyymm", "yymmdd").
    QString UsableDateFormat(const TSampleRows &rows, int column);

    QString FDBType;
    std::unique_ptr<TDateFormatParser> FDateParser;
};
