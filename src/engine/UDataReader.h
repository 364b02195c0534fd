#pragma once

#include "platform/URttiObject.h"

#include <QString>
#include <QStringList>

// A row source: delivers rows of named text columns to the row loop, to
// sampling and to the bad-row file. Column values are handed out by
// reference so that a reader can keep one row of texts and the loop copies
// nothing; a reference stays valid until the next Next, GotoIndex or Close.
class TDataReader : public TRttiObject
{
public:
    // Number of the current row, 1-based: Open sets 1, Next adds 1.
    virtual int RecNo() const { return FRecNo; }
    // " Row " + RecNo, for messages (the leading blank is part of it).
    virtual QString GetPositionText() const;
    // The same for a row that is no longer the current one.
    static QString PositionText(int recNo);
    // Whether a bad-row file of this source starts with the column names.
    virtual bool WithHeader() const { return FWithHeader; }
    // Multi-line description for the debug log.
    virtual QString GetDescription() const;

    // Runs the read and positions on the first row; the columns are known
    // afterwards.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Reopen() { Open(); }
    // Opens for reading at most the first n rows (column discovery, samples).
    virtual void OpenFirst(int n) { Open(); }
    // Positions on a 1-based row; non-positive numbers are ignored.
    virtual void GotoIndex(int rowNumber) = 0;
    // True while the current position holds a row.
    virtual bool HasNext() = 0;
    // Advances one row and returns whether one was fetched.
    virtual bool Next() = 0;

    virtual QString ColumnName(int index) const = 0;
    virtual const QString &ColumnValue(int index) = 0;
    // The value handed to the writer.
    virtual const QString &FilteredValue(int index) { return ColumnValue(index); }
    // The current row holds no value in the column (a BSON null, a missing
    // field): the writer gets NULL, not a text. ColumnValue is then empty.
    virtual bool ColumnIsNull(int index) { return false; }
    // Rows this reader will deliver; -1 when the source cannot tell.
    virtual int CalcTotalRows() = 0;
    virtual int ColumnCount() const = 0;
    // When true the row loop neither positions the reader nor stops at the
    // total.
    virtual bool IsOpenEnded() const { return false; }
    // One line describing the source, shown in the run summary.
    virtual QString GetDesc() const = 0;
    // Where rows of this source that cannot be converted are written.
    virtual QString GetBadFileName() const = 0;
    // The current row as the bad-row file keeps it when its values cannot
    // be read (a document that cannot be rendered: its JSON and the
    // reason); empty when the reader has nothing to offer for it.
    virtual QStringList UnreadableRow() const { return {}; }
    // True after Open when the source to read does not exist (a misspelt
    // collection): it reads as empty, which must not pass for success.
    virtual bool SourceMissing() const { return false; }

protected:
    void SetRecNo(int recNo) { FRecNo = recNo; }

private:
    int FRecNo = 0;
    bool FWithHeader = false;  // no reader of this product has a header line
};
