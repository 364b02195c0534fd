#include "targetdb/USqlWriter.h"

#include "platform/UExceptions.h"
#include "targetdb/UTableStruct.h"

TSqlWriter::TSqlWriter() = default;

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct *tableStruct)
{
    FTableStruct = tableStruct;
    FCreator.SetTableStruct(tableStruct);
}

QStringList TSqlWriter::GetFields() const
{
    // The structure is asked each time: the destination options refill it
    // after handing it over.
    return FTableStruct ? FTableStruct->FieldNames.Names() : QStringList();
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    TFlatFileWriter::InitBySourceTableStruct(tableStruct);
    FCreator.SetSourceFieldTypes(tableStruct);
}

void TSqlWriter::ReadSourceSample(const QList<QStringList> &sampleRows)
{
    if (!FTableStruct)
        return;
    // For a structure without field types, the fields that got a date
    // format become the date fields when the creator prepares (BeforeWork).
    // A table of the target keeps its fields' formats, and settles the ones
    // left to detection, as the database writer does: the script must store
    // what the database writer would.
    if (FTableStruct->FieldTypes.IsEmpty())
        FTableStruct->ReadSourceSampleForToFile(sampleRows);
    else if (FTableStruct->HasAutoDetectFormats())
        FTableStruct->ReadSourceSample(sampleRows);
}

void TSqlWriter::BeforeWork()
{
    if (GetFields().isEmpty())
        throw Exception(QStringLiteral("FieldNames is not init."));
    FTemplate = FCreator.GetScriptTemplate();
    FRow.assign(std::size_t(FCreator.FieldCount()), TSqlLiteral());
    // Two-byte text without a byte-order mark is what an empty name would
    // give; no tool reads a script like that.
    if (Encoding().isEmpty())
        SetEncoding(QStringLiteral("UTF-8"));
    Open();
    if (FTableStruct->WriteMode.toLower() == u"replace")
        WriteText(FCreator.GetDeleteSql() + QStringLiteral(";\r\n"));
}

void TSqlWriter::NewRecord()
{
    for (TSqlLiteral &literal : FRow)
        literal.Kind = TSqlLiteral::TKind::Unset;
}

void TSqlWriter::SetValue(int index, const QString &value)
{
    if (index < 0 || std::size_t(index) >= FRow.size())
        throw Exception(QStringLiteral("TSqlWriter.SetValue, field index %1 is out of range.").arg(index));
    FRow[std::size_t(index)] = FCreator.ToSqlLiteral(index, value);
}

void TSqlWriter::SetNull(int index)
{
    if (index < 0 || std::size_t(index) >= FRow.size())
        throw Exception(QStringLiteral("TSqlWriter.SetValue, field index %1 is out of range.").arg(index));
    FRow[std::size_t(index)] = FCreator.NullLiteral(index);
}

void TSqlWriter::Write()
{
    FTemplate.Render(FRow, FStatement);
    WriteText(FStatement);
}
