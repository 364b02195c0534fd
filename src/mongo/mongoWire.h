#pragma once

#include "UExceptions.h"
#include "UMemoryStream.h"
#include "bsonDoc.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class IByteChannel;

// Errors of the MongoDB client. Socket failures come as ETcpSocketError.
class EMongoException : public Exception
{
public:
    using Exception::Exception;
};
class EMongoConnectFailed : public EMongoException
{
public:
    using EMongoException::EMongoException;
};
class EMongoNotConnected : public EMongoException
{
public:
    using EMongoException::EMongoException;
};
class EMongoTransferError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};
class EMongoQueryError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};
class EMongoCommandError : public EMongoException
{
public:
    using EMongoException::EMongoException;
};

// MongoDB's largest message (maxMessageSizeBytes). A reply claiming more is
// refused before anything is allocated for it.
constexpr int32_t MaxMongoMessageSize = 48000000;

namespace MongoOp {
enum : int32_t { Reply = 1, Query = 2004, GetMore = 2005, KillCursors = 2007 };
}

// One connection to a MongoDB server speaking the legacy wire protocol.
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

    // Connects over TCP (any earlier connection is dropped).
    void Open(const QString &host, uint16_t port);
    // Runs the protocol over a stream connected by the caller instead.
    void Attach(std::unique_ptr<IByteChannel> channel);
    bool Connected() const;

    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &name) { FDatabaseName = name; }

    // The first document a query on collection returns; EMongoQueryError when
    // there is none or the server reports a failure.
    IBSONDocumentPtr Get(const QString &collection, const IBSONDocumentPtr &query,
                         const IBSONDocumentPtr &fields = IBSONDocumentPtr());
    // Runs a command on the database; EMongoCommandError unless "ok" is 1.
    IBSONDocumentPtr RunCommand(const IBSONDocumentPtr &command);
    int32_t Count(const QString &collection);
    // True when the server answers ping; never throws.
    bool Ping();

private:
    friend class TMongoWireQuery;

    struct TPending
    {
        int32_t RequestId = 0;          // 0: a free slot
        TMemoryStream *Reply = nullptr; // null once the reply has arrived
    };

    IBSONDocumentPtr GetReply(const QString &collection, const IBSONDocumentPtr &query,
                              const IBSONDocumentPtr &fields, bool asCommand);
    void BeginMessage(int32_t opCode, int32_t flags, const QString &collection);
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
};

// One open cursor: a query and the get-more requests that continue it.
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

    void Query(const QString &collection, const IBSONDocumentPtr &query, int32_t flags = 0,
               const IBSONDocumentPtr &fields = IBSONDocumentPtr());
    // Loads the next document into doc; false at the end.
    bool Next(const IBSONDocumentPtr &doc);
    void KillCursor();

private:
    void ReadReply(int32_t requestId);

    TMongoWire &FOwner;
    TMemoryStream FReplyBuffer;
    int32_t FNumberToReturn = 0;
    int32_t FNumberToSkip = 0;
    int32_t FBatchIndex = 0;
    int32_t FNumberReturned = 0;
    QString FCollection;
    int64_t FCursorId = 0;
};
