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

    // Rows written since the writer last made its rows permanent (the rows
    // of an open transaction); 0 for writers that keep each row as it is
    // written. When a Write, CommitWork or AfterWork fails, the rows that
    // are no longer pending were not kept: the row loop then accounts for
    // them as bad rows.
    virtual int PendingRows() const { return 0; }
    // Makes the rows written so far permanent; the work goes on. A shared
    // destination does it after each of its items, so that a later failure
    // cannot take an earlier item's rows with it.
    virtual void CommitWork() {}
    // Rows whose write changed nothing in the target (an update whose key
    // matched no row), counted since BeforeWork.
    virtual int UnmatchedRows() const { return 0; }

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDesc.
    QString GetDescription() const;
    int WriteColumnCount() const { return GetFields().size(); }
};
