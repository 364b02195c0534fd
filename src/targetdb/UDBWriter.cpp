/*
 * Base database writer: it keeps a borrowed table structure, hands the same structure to its owned
 * SQL creator, and answers the engine's questions about fields and source samples from that
 * structure.
 */
#include "targetdb/UDBWriter.h"

#include "platform/UExceptions.h"
#include "targetdb/UTableStruct.h"

TDBWriter::TDBWriter() = default;

TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TTableStruct *tableStruct)
{
    FTableStruct = tableStruct;
    FCreator.SetTableStruct(tableStruct);
}

TTableStruct &TDBWriter::Struct() const
{
    if (!FTableStruct)
        throw Exception(QStringLiteral("TDBWriter: TableStruct is not set."));
    return *FTableStruct;
}

QStringList TDBWriter::GetFields() const
{
    // With no structure set, these queries answer an empty field list and no sample need, rather
    // than raising as Struct does.
    return FTableStruct ? FTableStruct->FieldNames.Names() : QStringList();
}

bool TDBWriter::NeedReadSourceSample() const
{
    return FTableStruct && FTableStruct->HasAutoDetectFormats();
}

void TDBWriter::ReadSourceSample(const QList<QStringList> &sampleRows)
{
    Struct().ReadSourceSample(sampleRows);
}
