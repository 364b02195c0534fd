#pragma once

#include "engine/UFlatFileWriter.h"
#include "targetdb/USqlCreator.h"

#include <vector>

// The row sink that writes the statements of a destination table into a
// script file instead of running them: one INSERT, UPDATE or MERGE per row,
// every value a literal, and "delete from" the table first for "Replace".
class TSqlWriter : public TFlatFileWriter
{
public:
    TSqlWriter();
    ~TSqlWriter() override;

    QString ClassName() const override { return QStringLiteral("TSqlWriter"); }

    // Borrowed: the destination structure, whose FieldNames are the fields.
    void SetTableStruct(TTableStruct *tableStruct);
    QStringList GetFields() const override;
    // The file writer's handling, then the source's numeric fields for a
    // destination without field types.
    void InitBySourceTableStruct(TTableStruct *tableStruct) override;
    bool NeedReadSourceSample() const override { return true; }
    // Settles the date formats and number fields from the samples; a table
    // of the target keeps the formats its fields were given.
    void ReadSourceSample(const QList<QStringList> &sampleRows) override;

    // Raises "FieldNames is not init." without fields. The statement is
    // built before the file is opened, so a statement that cannot be made
    // leaves an earlier file in place. Without an encoding the script is
    // UTF-8.
    void BeforeWork() override;
    void NewRecord() override;
    // Raises EConvertError for a value the field cannot take.
    void SetValue(int index, const QString &value) override;
    void SetNull(int index) override;
    void Write() override;

    TSqlCreator &Creator() { return FCreator; }

private:
    TTableStruct *FTableStruct = nullptr;
    TSqlCreator FCreator;
    TSqlStatementTemplate FTemplate;
    std::vector<TSqlLiteral> FRow; // the current row's literals, by field
    QString FStatement;            // reused from row to row
};
