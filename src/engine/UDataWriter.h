#pragma once

#include "engine/URowOutcomes.h"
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

    // Writers that send many rows at once, once a caller that sends their
    // rows has asked for it (SetHeldRowsSent): Write keeps the row instead of
    // sending it, and the row loop sends the kept rows when WantsFlush says
    // so (a full batch, or a target that is going away), before any row
    // error of its own and before the work ends or commits. FlushRows says
    // what became of each kept row, in order; with failuresToStop > 0 the
    // rows after the row of that many-th failure are not written. When the
    // commit that may follow fails, FlushRows raises after filling in the
    // outcomes; PendingRows then tells which rows went with it. A lost
    // connection raises without outcomes.
    virtual void SetHeldRowsSent(bool sent) {}
    virtual int HeldRows() const { return 0; }
    virtual bool WantsFlush() const { return false; }
    virtual void FlushRows(int failuresToStop, TRowOutcomes &outcomes) { outcomes.Reset(0); }

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDesc.
    QString GetDescription() const;
    int WriteColumnCount() const { return GetFields().size(); }
};
