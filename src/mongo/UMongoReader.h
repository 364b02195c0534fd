#pragma once

#include "engine/UDataReader.h"
#include "mongo/UMongoConvertObjectFactory.h"
#include "mongo/bsonDoc.h"
#include "mongo/mongoWire.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

class TMongoConnection;
class TMongoWire;
class TMongoWireQuery;

// The text of one column value by its variant kind: arrays of documents as
// JSON, other arrays element by element, dates (also inside arrays) as
// "yyyy-mm-ddThh:nn:ss.zzz" in UTC, doubles as the shortest text that reads
// back to the same double, embedded documents as JSON, strings (ObjectId
// texts included) as they are, regular expressions as /pattern/options,
// JavaScript as its code, Decimal128 as its exact decimal text, timestamps
// as Timestamp(t, i), the other BSON types in Extended JSON. Null and a
// missing value give an empty text: the column is NULL. Raises for a value
// no text exists for.
QString MongoValueText(const TVariant &value);
// A BSON null or a missing field: NULL in the row, not a text.
bool IsNullMongoValue(TVarKind kind);

// What a reader reads: a whole collection, or the result of a query text.
enum class TMongoSourceKind { Collection, Query };

// The row source over a MongoDB collection or a shell find query: one row of
// texts per document. The columns are the top-level keys of the first
// document, in the order the program's JSON reader enumerates them.
//
// Hot path: one set of documents is made once and reloaded row after row,
// and string values are handed out sharing the document's text.
class TMongoReader : public TDataReader, public IMongoConnectionClient
{
public:
    static constexpr int kBatchSize = 111;

    TMongoReader();
    ~TMongoReader() override;

    QString ClassName() const override { return QStringLiteral("TMongoReader"); }

    TMongoSourceKind SourceKind = TMongoSourceKind::Collection;
    // The collection of a collection source, as stored: no part of it is
    // read as query syntax (a name may hold ".find" or begin with "db.").
    QString Collection;
    // Collection name + ".find()", or the user's query text.
    QString QueryText;
    // Keep "_id" as a column (collection sources).
    bool IncludeId = false;

    void SetConnection(TMongoConnection *connection) { FConnection = connection; }
    void SetMongoConnection(TMongoConnection *connection) override { SetConnection(connection); }
    // The collection of a collection source; for a query the text before
    // its find call (keeping a "db." the user wrote).
    QString CollectionName() const;

    // Batch size 111; the total from the count command (collections) or from
    // the first reply and the ".limit(" of the text (queries).
    void Open() override;
    // Batch size n and the total from the first reply only: no count command.
    void OpenFirst(int n) override;
    void Close() override;
    // Forward by reading on; backward by reading again from the start.
    void GotoIndex(int rowNumber) override;
    bool HasNext() override { return FHasRow; }
    bool Next() override;

    QString ColumnName(int index) const override { return FColumns.at(index); }
    const QString &ColumnValue(int index) override;
    // A BSON null or a field the current document lacks.
    bool ColumnIsNull(int index) override;
    int CalcTotalRows() override { return FTotalRows; }
    int ColumnCount() const override { return int(FColumns.size()); }
    QString GetDesc() const override;
    // <documents>/Quillmere/<collection>_bad.csv
    QString GetBadFileName() const override;
    // A document that cannot be read or rendered: its JSON, made from the
    // bytes the server sent, and the reason.
    QStringList UnreadableRow() const override;
    bool SourceMissing() const override { return FSourceMissing; }

private:
    // Closes, logs the step and the query text; the wire to read from.
    TMongoWire &BeginOpen(const QString &logStep);
    // Runs the query with the batch size and reads ahead up to lookAhead
    // documents of the first reply; returns how many there were.
    int StartQuery(int batchSize, int lookAhead);
    // Reads the cursor's next document into a slot; false at the end. A
    // document that cannot be read still makes a row, whose values raise
    // the reason, so that one document cannot end the read.
    bool Fetch(std::size_t slot);
    // Logs a run warning when the collection does not exist: a misspelt
    // name reads nothing, which must not pass for an empty collection.
    void WarnIfMissing(TMongoWire &wire, const QString &collection);
    void DiscoverColumns();
    // A full run logs, once per name, every field of a document that is not
    // among the columns: its values are not copied, and the log says so.
    void StartWatchingFields();
    void ReportFieldsOutsideColumns(const IBSONDocumentPtr &document, int32_t fromSlot, int row);
    // The ".limit(" argument of the query text; 0 without one.
    int QueryLimit() const;
    const IBSONDocumentPtr &CurrentDocument() const { return FDocuments[size_t(FCurrent)]; }
    [[noreturn]] void RaiseRenderFailure(int index, const TVariant &value, const std::exception &e);

    TMongoConnection *FConnection = nullptr;
    std::unique_ptr<TMongoWireQuery> FCursor;
    // The documents read ahead from the first reply (the reply's size is
    // known only by reading it); afterwards the first one is reloaded for
    // every row. Made once and kept across opens.
    std::vector<IBSONDocumentPtr> FDocuments;
    // Per slot of FDocuments: where its bytes lie in the reply, and why it
    // could not be read (empty for a readable document).
    std::vector<TMongoDocumentSpan> FSpans;
    std::vector<QString> FUnreadable;
    QString FRenderFailure; // why a value of the current row could not be rendered
    bool FSourceMissing = false;
    int FBuffered = 0;  // documents of FDocuments that hold rows not yet passed
    int FCurrent = 0;   // index of the current row's document
    int FTotalRows = 0;
    int FLastBatchSize = kBatchSize;  // how the last open ran, for GotoIndex backwards
    bool FLastOpenFirst = false;
    QStringList FColumns;
    std::vector<QString> FValues;  // the current row's texts, one per column
    bool FHasRow = false;
    bool FWatchFields = false;
    int32_t FKnownSlots = 0;       // key slots of FDocuments.front() already looked at
    QSet<QString> FReportedFields;  // fields outside the columns, logged once each
};
