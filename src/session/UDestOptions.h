#pragma once

#include "session/UDataConvertModel.h"

#include <QStringList>

class TDataWriter;

// One destination field as the field map describes it.
struct TDestItemInfo
{
    QString FieldName;
    QString Format;
    QString NullIf;
    bool Flag = false;
};

// Where the rows of one item go: the destination fields with their formats,
// NULLIF texts and flags, and the writer of a run. Concrete destinations
// (tables) own their writers and choose one in PrepareDataWriter.
class TDestOptions : public TDataConvertModel
{
public:
    // Flags of the current item, set by the many-to-one item map: several
    // items write into this one destination.
    bool IsSetItem = false;
    bool SharedDest = false;
    bool FirstItem = false;
    bool LastItem = false;

    // Field names, formats and NULLIF texts equal, each compared as one text.
    bool IsSame(const TDataConvertModel &other) const override;

    // Chooses the writer for the run and makes it the current data writer.
    virtual void PrepareDataWriter() = 0;
    // False when the run only creates the structure ("Struct Only").
    virtual bool CanConvert() const { return true; }
    virtual QString GetDestText() const = 0;
    virtual QString GetDestItemName() const = 0;
    virtual void FieldsFromSource() = 0;
    // Whether a field takes a date format (the table destination asks its
    // date-format matcher); none does in the base.
    virtual bool IsDateField(const QString &fieldName) const { return false; }

    // Preparing for a run: AfterLoad, then PrepareDataWriter.
    void PrepareConvert();
    TDataWriter *DataWriter() const { return FDataWriter; }

    void ClearFields();
    // Keeps the format only for fields the date-format matcher accepts.
    void AddField(const TDestItemInfo &info);
    // Keeps any non-empty format.
    void AddFieldAsIs(const TDestItemInfo &info);
    int FieldCount() const { return static_cast<int>(FFieldNames.size()); }
    const QStringList &FieldNames() const { return FFieldNames; }
    QString FieldName(int index) const { return FFieldNames.value(index); }
    QString FieldFormat(int index) const;   // empty when the field has none
    QString FieldNullIf(int index) const;   // empty when the field has none
    bool FieldFlag(int index) const;

protected:
    void SetDataWriter(TDataWriter *writer) { FDataWriter = writer; }

private:
    void AddFieldWith(const TDestItemInfo &info, bool keepFormat);

    QStringList FFieldNames;   // write order
    QStringList FFormats;      // by field position; empty: none
    QStringList FNullIfs;      // by field position; empty: none
    QStringList FFlagged;      // names of flagged fields
    TDataWriter *FDataWriter = nullptr;  // owned by the concrete class
};
