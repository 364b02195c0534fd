#pragma once

#include "session/UDestOptions.h"
#include "targetdb/UDestTableOptions.h"

#include <memory>

class TDBTableStruct;
class TDataWriter;
class TSqlWriter;

// The destination of one table: schema, table, load type, key, optional SQL
// file, and the destination fields with their formats and NULLIF texts.
// Before a run it fills the destination structure from the target and
// chooses the database writer or, with an SQL file, the script writer.
class TTableDestOptions : public TDestOptions
{
public:
    TTableDestOptions();
    ~TTableDestOptions() override;

    QString ClassName() const override { return QStringLiteral("TTableDestOptions"); }

    TDestSchemaOptions SchemaOptions;
    TDestTableOptions TableOptions;

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    QString GetDescription() const override;
    // Fills the destination structure: table, mode, key, columns from the
    // target, then the chosen fields with their formats and NULLIF texts.
    void AfterLoad() override;
    void PrepareDataWriter() override;
    bool CanConvert() const override;
    QString GetDestText() const override;
    QString GetDestItemName() const override;
    void FieldsFromSource() override { AddAllTableFields(); }
    bool IsDateField(const QString &fieldName) const override;

    // Every column of the table as a destination field, formats "auto detect"
    // (kept for date/time columns only).
    void AddAllTableFields();
    // Hands the destination fields (names, date formats, NULL texts) to the
    // table structure the writer uses; done on load and again whenever the
    // fields change afterwards, as a field map of a many-to-many item does.
    void ApplyFieldsToStruct();
    TDBTableStruct &TableStruct() const { return *FStruct; }

    // The "DestFields" text: name;dbtype;format;nullif entries joined by "|".
    QString FieldsText() const;
    // Raises "TTableDestOptions.LoadFromFile, Parse Fields Error." for an
    // entry of fewer than three parts.
    void SetFieldsText(const QString &text);

private:
    std::unique_ptr<TDBTableStruct> FStruct;
    std::unique_ptr<TDataWriter> FDBWriter;
    std::unique_ptr<TSqlWriter> FSqlWriter;
};
