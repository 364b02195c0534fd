#pragma once

#include "engine/UDataWriter.h"
#include "targetdb/USqlCreator.h"

class TTableStruct;

// The row sink that writes into a table of the target database. It works
// on the destination structure the destination options prepared (borrowed)
// and builds its statement with an owned SQL creator; the subclasses run
// the statement on a connection.
class TDBWriter : public TDataWriter
{
public:
    TDBWriter();
    ~TDBWriter() override;

    QString ClassName() const override { return QStringLiteral("TDBWriter"); }

    // Borrowed; the creator reads the same structure.
    void SetTableStruct(TTableStruct *tableStruct);
    TTableStruct *TableStruct() const { return FTableStruct; }

    // The structure's FieldNames.
    QStringList GetFields() const override;
    // The destination's own column types decide, not the source's.
    bool NeedInitBySourceTableStruct() const override { return false; }
    // Samples are needed only to settle "auto detect" date formats.
    bool NeedReadSourceSample() const override;
    void ReadSourceSample(const QList<QStringList> &sampleRows) override;

protected:
    TSqlCreator &Creator() { return FCreator; }
    const TSqlCreator &Creator() const { return FCreator; }
    // Raises when no structure is set.
    TTableStruct &Struct() const;

private:
    TTableStruct *FTableStruct = nullptr;
    TSqlCreator FCreator;
};
