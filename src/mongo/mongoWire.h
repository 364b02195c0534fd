#pragma once

#include "platform/UExceptions.h"
#include "mongo/UMemoryStream.h"
#include "mongo/bsonDoc.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <exception>
#include <mutex>
#include <vector>

class IByteChannel;
struct TSocketTimeouts;

// Errors of the MongoDB client. Socket failures come as ETcpSocketError.
class EMongoException : public Exception
{
public:
    using Exception::Exception;
};
// The connection cannot be made, is not there, or broke during a transfer:
// no later request on it can succeed.
class EMongoConnectFailed : public EMongoException
{
public:
    explicit EMongoConnectFailed(QString message)
        : EMongoException(std::move(message), TErrorCategory::ConnectionLost)
    {
    }
};
class EMongoNotConnected : public EMongoException
{
public:
    explicit EMongoNotConnected(QString message)
        : EMongoException(std::move(message), TErrorCategory::ConnectionLost)
    {
    }
};
class EMongoTransferError : public EMongoException
{
public:
    explicit EMongoTransferError(QString message)
        : EMongoException(std::move(message), TErrorCategory::ConnectionLost)
    {
    }
};
// The server refused a query or could not run it.
class EMongoQueryError : public EMongoException
{
public:
    explicit EMongoQueryError(QString message, QString code = QString())
        : EMongoException(std::move(message), TErrorCategory::SourceRead, std::move(code))
    {
    }
};
class EMongoCommandError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// One document of a reply could not be read; the cursor has moved past it.
class EMongoDocumentError : public ESourceReadError
{
public:
    explicit EMongoDocumentError(QString message) : ESourceReadError(std::move(message)) {}
};

// Where a document lies in the reply that holds it.
struct TMongoDocumentSpan
{
    int64_t Start = 0;
    int64_t Size = 0; // 0: not known
};

// MongoDB's largest message (maxMessageSizeBytes). A reply claiming more is
// refused before anything is allocated for it.
constexpr int32_t MaxMongoMessageSize = 48000000;

namespace MongoOp {
enum : int32_t { Reply = 1, Query = 2004, GetMore = 2005, KillCursors = 2007, Msg = 2013 };
}

// One connection to a MongoDB server. It speaks the legacy wire protocol
// (OP_QUERY and friends) until told to use OP_MSG, which servers with
// maxWireVersion 6 or more understand and servers from 5.1 on require; the
// handshake (UMongoHandshake) decides. Every operation below works on both.
// Several cursors may share it: requests are built and sent one at a time in
// a shared buffer, and replies are routed to the buffer of the request they
// answer, whichever order they arrive in.
class TMongoWire
{
public:
    explicit TMongoWire(const QString &databaseName);
    ~TMongoWire();
    TMongoWire(const TMongoWire &) = delete;
    TMongoWire &operator=(const TMongoWire &) = delete;

    // Connects over TCP (any earlier connection is dropped), with the
    // default time-outs unless others are given.
    void Open(const QString &host, uint16_t port);
    void Open(const QString &host, uint16_t port, const TSocketTimeouts &timeouts);
    // Runs the protocol over a stream connected by the caller instead.
    void Attach(std::unique_ptr<IByteChannel> channel);
    bool Connected() const;
    // Drops the connection; later requests raise "MongoWire: not connected".
    void Close() noexcept;
    // From another thread: the wait on the server in progress (or the next)
    // ends with ETcpInterrupted, which drops the connection. Not while Open
    // or Attach runs.
    void Interrupt() noexcept;
    void ClearInterrupt() noexcept;

    // True when requests go out as OP_MSG commands.
    bool UsesOpMsg() const { return FUseOpMsg; }
    void SetUseOpMsg(bool value) { FUseOpMsg = value; }

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &name) { FDatabaseName = name; }

    // The first document a query on collection returns; EMongoQueryError when
    // there is none or the server reports a failure.
    IBSONDocumentPtr Get(const QString &collection, const IBSONDocumentPtr &query,
                         const IBSONDocumentPtr &fields = IBSONDocumentPtr());
    // Runs a command on the database; EMongoCommandError unless "ok" is 1.
    IBSONDocumentPtr RunCommand(const IBSONDocumentPtr &command);
    // The same on another database (the logon's authentication database, "admin").
    IBSONDocumentPtr RunCommand(const QString &database, const IBSONDocumentPtr &command);
    // A command on database with its reply as it came: "ok" is not checked,
    // as the logon conversations check their replies themselves.
    IBSONDocumentPtr CommandReply(const QString &database, const IBSONDocumentPtr &command);
    // Documents in the collection: the count command, or an aggregate $count
    // where the server refuses count.
    int32_t Count(const QString &collection);
    // True when the server answers ping; never throws.
    bool Ping();
    // Pings; raises with the reason (the server's error, a lost connection)
    // when the server does not answer {ok: 1}.
    void CheckPing();

private:
    friend class TMongoWireQuery;

    struct TPending
    {
        int32_t RequestId = 0;          // 0: a free slot
        TMemoryStream *Reply = nullptr; // null once the reply has arrived
    };

    IBSONDocumentPtr GetReply(const QString &database, const QString &collection, const IBSONDocumentPtr &query,
                              const IBSONDocumentPtr &fields, bool asCommand);
    void BeginMessage(int32_t opCode, int32_t flags, const QString &collection);
    void BeginMessage(int32_t opCode, int32_t flags, const QString &database, const QString &collection);
    // OP_MSG: header and flag bits, then the command as the body section
    // with "$db" added.
    void BeginOpMsg(uint32_t flags);
    void WriteCommandBody(const IBSONDocumentPtr &command, const QString &database);
    // One command over OP_MSG, its reply read into the shared buffer; the
    // reply document is loaded whole (command replies are small).
    IBSONDocumentPtr MsgCommand(const QString &database, const IBSONDocumentPtr &command, bool asCommand);
    IBSONDocumentPtr MsgGet(const QString &collection, const IBSONDocumentPtr &query,
                            const IBSONDocumentPtr &fields);
    [[noreturn]] static void RaiseCommandError(const IBSONDocumentPtr &command, const TVariant &errmsg);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    // Appends a document (the empty document for none) to the message.
    void WriteDocument(const IBSONDocumentPtr &doc);
    int32_t SendMessage(TMemoryStream *replyBuffer);
    void ReadMsg(int32_t requestId);
    void ReceiveExact(char *dest, int64_t count, const char *abortMessage);
    void ForgetPending(int32_t requestId) noexcept;
    [[noreturn]] void Fail(const QString &message);

    std::unique_ptr<IByteChannel> FSocket;
    TMemoryStream FBuffer;
    QString FDatabaseName;
    std::mutex FWriteLock; // building and sending one request
    std::mutex FReadLock;  // reading replies from the socket
    std::mutex FPendingLock; // the table below, shared by senders and readers
    std::vector<TPending> FPending;
    int32_t FNextRequestId = 1;
    bool FUseOpMsg = false;
};

// One open cursor: a query and the get-more requests that continue it.
//
// From the second batch on, the get-more for the next batch goes out when
// Next starts on a batch, so that the server prepares it while the caller
// works through the current one; its reply is read when the current batch is
// used up (one request in flight at most, on the caller's thread). A failure
// on the way surfaces there, after the documents already received, as it
// would without the early request. A read that ends within the first batch
// (a sample) asks for nothing more.
class TMongoWireQuery
{
public:
    explicit TMongoWireQuery(TMongoWire &owner);
    // Kills an open cursor; errors on the way are dropped.
    ~TMongoWireQuery();
    TMongoWireQuery(const TMongoWireQuery &) = delete;
    TMongoWireQuery &operator=(const TMongoWireQuery &) = delete;

    // Batch size asked of the server; 0 leaves it to the server.
    int32_t NumberToReturn() const { return FNumberToReturn; }
    void SetNumberToReturn(int32_t value) { FNumberToReturn = value; }
    // Documents to skip; rises with every document Next delivers, so a second
    // Query on this cursor continues after them.
    int32_t NumberToSkip() const { return FNumberToSkip; }
    void SetNumberToSkip(int32_t value) { FNumberToSkip = value; }
    // Most documents Next delivers after a Query; 0 for all of them.
    void SetLimit(int32_t value) { FLimit = value; }

    void Query(const QString &collection, const IBSONDocumentPtr &query, int32_t flags = 0,
               const IBSONDocumentPtr &fields = IBSONDocumentPtr());
    // Loads the next document into doc; false at the end. A document whose
    // content cannot be read raises EMongoDocumentError after the cursor has
    // moved past it, so the next call reads the document after it.
    bool Next(const IBSONDocumentPtr &doc);
    void KillCursor();
    // Where the document Next loaded last (or failed to load) lies, and its
    // bytes, while the reply that holds it is the current one (until the
    // next get-more); empty when they are not known.
    TMongoDocumentSpan LastDocumentSpan() const { return FLastDocument; }
    QByteArray DocumentBytes(TMongoDocumentSpan span) const;

private:
    void LoadDocument(const IBSONDocumentPtr &doc);
    void ReadReply(int32_t requestId);
    // The OP_REPLY in FReplyBuffer.
    void TakeReply();
    // Sends the get-more whose reply goes to FAheadBuffer; returns its request id.
    int32_t SendGetMore();
    // The get-more sent early, or this one sent now: its reply becomes the current batch.
    void ReadNextBatch();
    void SendAhead() noexcept;
    // OP_MSG: the find and getMore replies; the batch is read in place.
    void QueryMsg(const QString &collection, const IBSONDocumentPtr &query, int32_t flags,
                  const IBSONDocumentPtr &fields);
    void ReadCursorReply(int32_t requestId);
    // The OP_MSG cursor reply in FReplyBuffer.
    void TakeCursorReply();

    TMongoWire &FOwner;
    TMemoryStream FReplyBuffer;
    int32_t FNumberToReturn = 0;
    int32_t FNumberToSkip = 0;
    int32_t FLimit = 0;
    int32_t FDelivered = 0; // since the last Query, for the limit
    int32_t FBatchIndex = 0;
    int32_t FNumberReturned = 0;
    QString FCollection;
    int64_t FCursorId = 0;
    std::vector<int64_t> FBatch; // OP_MSG: where each document of the batch starts in FReplyBuffer
    TMongoDocumentSpan FLastDocument;
    TMemoryStream FAheadBuffer;      // receives the next batch
    int32_t FAheadId = 0;            // the get-more in flight; 0 for none
    bool FGotMore = false;           // the current batch came with a get-more
    std::exception_ptr FAheadFailure; // the early get-more could not be sent
};
