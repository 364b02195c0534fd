#pragma once

#include "platform/URttiObject.h"

#include <QList>
#include <QStringList>

class TTableStruct;

// A row sink: takes one row at a time as texts, column by column, in the
// order of GetFields. Every operation but GetFields does nothing by default.
class TDataWriter : public TRttiObject
{
public:
    // Destination column names in write order.
    virtual QStringList GetFields() const = 0;
    // Once before the first row of an item (of the first item of a shared
    // destination), and once after the last.
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void NewRecord() {}
    virtual void SetValue(int index, const QString &value) {}
    // The row holds no value in the column. Writers without a NULL of their
    // own (text files) write an empty text.
    virtual void SetNull(int index) { SetValue(index, QString()); }
    // Writes (or queues) the current row.
    virtual void Write() {}
    // Whether GetErrorRow can give the failed row as one line for the
    // bad-row file.
    virtual bool HasErrorRow() const { return false; }
    virtual QString GetErrorRow() const { return {}; }
    virtual QString GetDesc() const { return {}; }
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    virtual void InitBySourceTableStruct(TTableStruct *tableStruct) {}
    virtual bool NeedReadSourceSample() const { return false; }
    virtual void ReadSourceSample(const QList<QStringList> &sampleRows) {}

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDesc.
    QString GetDescription() const;
    int WriteColumnCount() const { return GetFields().size(); }
};
