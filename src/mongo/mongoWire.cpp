/*
 * Builds MongoDB wire-protocol requests in one shared buffer, sends each under a fresh request id,
 * and routes every reply by its responseTo field into the buffer its sender registered in a
 * pending table. TMongoWire runs one-reply operations (Get, RunCommand, CommandReply, Count, Ping)
 * either as legacy OP_QUERY/OP_REPLY or as OP_MSG commands, as FUseOpMsg selects. TMongoWireQuery
 * drives a cursor on the same wire: a query or find, then get-more requests whose replies
 * alternate between two buffers, one sent ahead while the current batch is read. A request is
 * built with BeginMessage or BeginOpMsg, the Write methods and SendMessage while FWriteLock is
 * held. ReadMsg then reads under FReadLock until its own reply arrives, filling other requests'
 * buffers on the way.
 */
#include "mongo/mongoWire.h"

#include "mongo/mongoMsg.h"
#include "mongo/simpleSock.h"

#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

// Passed to the constructors of the wire's shared buffer and of each cursor's reply buffer.
constexpr int64_t InitialBufferSize = 65536;
constexpr int64_t ReceivePiece = 65536;  // replies are read in pieces of at most this
constexpr int64_t HeaderSize = 16;
// Offsets: the 16-byte header, flags at 16 (4 bytes), cursor id at 20 (8), starting-from at 28
// (4), count at 32 (4); 16+4+8+4+4 = 36, where the first document begins.
constexpr int64_t ReplyDocumentsStart = 36;  // OP_REPLY: header, flags, cursor id, starting from, count
// Bits of the OP_REPLY flags field read at offset 16.
constexpr int32_t FlagCursorNotFound = 1;
constexpr int32_t FlagQueryFailure = 2;

// Legacy commands are queries on this pseudo-collection; GetReply also uses the name to send a
// request as an OP_MSG command instead of a find.
const QString CommandCollection = QStringLiteral("$cmd");

// The fixed fields of an OP_REPLY in a buffer that holds a whole message.
struct TReplyHeader
{
    int32_t Flags = 0;
    int64_t CursorId = 0;
    int32_t NumberReturned = 0;
};

// The size check comes first so that the reads at offsets 16 to 35 stay inside the buffer; a
// negative document count is refused as well, since callers compare batch indexes against it.
TReplyHeader ParseReply(const TMemoryStream &buffer)
{
    if (buffer.Size() < ReplyDocumentsStart)
        throw EMongoException(QStringLiteral("MongoWire: invalid response"));
    const char *p = buffer.Data();
    TReplyHeader h;
    h.Flags = qFromLittleEndian<int32_t>(p + 16);
    h.CursorId = qFromLittleEndian<int64_t>(p + 20);
    h.NumberReturned = qFromLittleEndian<int32_t>(p + 32);
    if (h.NumberReturned < 0)
        throw EMongoException(QStringLiteral("MongoWire: invalid response"));
    return h;
}

// Returns the first entry of the document's pair array as text, or an empty string for a document
// with no elements; error messages use it as the command name.
QString FirstKey(const IBSONDocumentPtr &doc)
{
    const TVariant pairs = doc->ToPairArray();
    const auto &items = pairs.AsArray().Items();
    return items.empty() ? QString() : items[0].ToString();
}

} // namespace

// ---- TMongoWire ----

TMongoWire::TMongoWire(const QString &databaseName)
    : FSocket(std::make_unique<TTcpSocket>()), FBuffer(InitialBufferSize), FDatabaseName(databaseName)
{
}

TMongoWire::~TMongoWire() = default;

void TMongoWire::Open(const QString &host, uint16_t port) { Open(host, port, TSocketTimeouts()); }

// The old socket is disconnected first; if the new one fails to connect, FSocket still holds the
// old, disconnected one, so Connected reports false and later requests raise EMongoNotConnected.
void TMongoWire::Open(const QString &host, uint16_t port, const TSocketTimeouts &timeouts)
{
    FSocket->Disconnect();
    auto socket = std::make_unique<TTcpSocket>(timeouts);
    socket->Connect(host.toLocal8Bit(), port);
    if (!socket->Connected())
        throw EMongoConnectFailed(QStringLiteral("MongoWire: failed to connect to \"%1:%2\"").arg(host).arg(port));
    socket->SetNoDelay();
    Attach(std::move(socket));
}

// Replacing the channel frees every pending slot, so a ReadMsg for a request sent earlier raises
// "not queued" rather than waiting on the new stream.
void TMongoWire::Attach(std::unique_ptr<IByteChannel> channel)
{
    FSocket = std::move(channel);
    std::lock_guard lock(FPendingLock);
    FPending.clear(); // nothing sent on an earlier connection can be answered now
}

bool TMongoWire::Connected() const { return FSocket && FSocket->Connected(); }

void TMongoWire::Close() noexcept
{
    if (FSocket)
        FSocket->Disconnect();
}

void TMongoWire::Interrupt() noexcept
{
    if (FSocket)
        FSocket->Interrupt();
}

void TMongoWire::ClearInterrupt() noexcept
{
    if (FSocket)
        FSocket->ClearInterrupt();
}

// Once the socket is disconnected, Connected is false and every later BeginMessage or BeginOpMsg
// raises EMongoNotConnected.
void TMongoWire::Fail(const QString &message)
{
    // The stream is out of step with the message boundaries now; going on
    // would read garbage as replies.
    FSocket->Disconnect();
    throw EMongoException(message, TErrorCategory::ConnectionLost);
}

void TMongoWire::BeginMessage(int32_t opCode, int32_t flags, const QString &collection)
{
    BeginMessage(opCode, flags, FDatabaseName, collection);
}

// Writes the 16-byte standard header plus a 4-byte flags word: bytes 0 to 11 stay zero (length,
// request id, responseTo), opCode goes at 12 and flags at 16. Clearing the buffer first matters,
// since SendMessage takes the message length from the write position. Example: database "test" and
// collection "$cmd" add "test.$cmd" and its NUL, 10 bytes.
void TMongoWire::BeginMessage(int32_t opCode, int32_t flags, const QString &database, const QString &collection)
{
    if (!Connected())
        throw EMongoNotConnected(QStringLiteral("MongoWire: not connected"));
    // messageLength and requestID are filled in by SendMessage.
    char header[20] = {};
    qToLittleEndian<int32_t>(opCode, header + 12);
    qToLittleEndian<int32_t>(flags, header + 16);
    FBuffer.Clear();
    FBuffer.Write(header, sizeof header);
    // OP_KILL_CURSORS carries no namespace; its count and ids follow the flags word directly.
    if (opCode != MongoOp::KillCursors) {
        const QByteArray name = (database + QLatin1Char('.') + collection).toUtf8();
        FBuffer.Write(name.constData(), name.size() + 1); // with the NUL
    }
}

void TMongoWire::WriteInt32(int32_t value)
{
    char b[4];
    qToLittleEndian(value, b);
    FBuffer.Write(b, 4);
}

void TMongoWire::WriteInt64(int64_t value)
{
    char b[8];
    qToLittleEndian(value, b);
    FBuffer.Write(b, 8);
}

void TMongoWire::WriteDocument(const IBSONDocumentPtr &doc)
{
    // The smallest BSON document: an int32 length of 5 followed by the terminating NUL.
    static const char EmptyDocument[5] = {5, 0, 0, 0, 0};
    if (doc)
        doc->Save(FBuffer, false);
    else
        FBuffer.Write(EmptyDocument, sizeof EmptyDocument);
}

// The reply buffer is registered before a byte is sent, so that whichever thread reads the reply
// finds where it goes. A null buffer registers nothing; it is passed for messages the server does
// not answer (killCursors, moreToCome).
int32_t TMongoWire::SendMessage(TMemoryStream *replyBuffer)
{
    const int32_t id = FNextRequestId;
    // Ids wrap from the int32 maximum back to 1, skipping 0, since 0 marks a free pending slot and
    // is never matched as a responseTo.
    FNextRequestId = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
    if (replyBuffer) {
        std::lock_guard lock(FPendingLock);
        // A slot freed by an earlier reply or failure is reused before the table grows.
        auto slot = std::find_if(FPending.begin(), FPending.end(), [](const TPending &p) { return p.RequestId == 0; });
        if (slot == FPending.end()) {
            if (FPending.size() == FPending.capacity())
                FPending.reserve(FPending.size() + 4);
            slot = FPending.insert(FPending.end(), TPending());
        }
        *slot = {id, replyBuffer};
    }
    // The message spans from 0 to the write position; length and request id are patched into bytes
    // 0 and 4 only now, once the body is complete.
    const int64_t length = FBuffer.Position();
    qToLittleEndian<int32_t>(int32_t(length), FBuffer.Data());
    qToLittleEndian<int32_t>(id, FBuffer.Data() + 4);
    try {
        // A blocking send may still stop short (a signal); a partial message
        // would leave the server reading the next one out of step.
        for (int64_t sent = 0; sent < length;)
            sent += FSocket->SendBuf(FBuffer.Data() + sent, length - sent);
    } catch (...) {
        // The slot is freed so no reader later waits for, or fills a buffer for, a message the
        // server may never have received whole.
        ForgetPending(id);
        throw;
    }
    return id;
}

// Frees every slot with this id; it runs on failure paths, so it must not throw.
void TMongoWire::ForgetPending(int32_t requestId) noexcept
{
    std::lock_guard lock(FPendingLock);
    for (TPending &p : FPending)
        if (p.RequestId == requestId)
            p = TPending();
}

// Loops until count bytes have arrived, asking for at most 65536 at a time: for 100000 bytes,
// 65536 and then at most 34464. A result of 0 or less drops the connection through Fail.
void TMongoWire::ReceiveExact(char *dest, int64_t count, const char *abortMessage)
{
    while (count > 0) {
        const int64_t n = FSocket->ReceiveBuf(dest, std::min(count, ReceivePiece));
        if (n <= 0)
            Fail(QString::fromLatin1(abortMessage));
        dest += n;
        count -= n;
    }
}

// Only one thread reads the socket at a time. A reader takes every message in arrival order,
// copies each into the buffer registered for its responseTo, and returns once its own reply is in.
// If another reader already delivered this request's reply, the slot's Reply is null and only the
// slot is freed. On any failure the own slot is freed and the exception passes on.
void TMongoWire::ReadMsg(int32_t requestId)
{
    std::lock_guard readLock(FReadLock);
    {
        std::lock_guard lock(FPendingLock);
        auto own = std::find_if(FPending.begin(), FPending.end(),
                                [&](const TPending &p) { return p.RequestId == requestId; });
        if (own == FPending.end())
            throw EMongoException(QStringLiteral("MongoWire: ReadMsg called on not queued requestID"));
        if (!own->Reply) { // another reader received it for us
            *own = TPending();
            return;
        }
    }
    try {
        for (;;) {
            char header[12];
            // Only length, requestID and responseTo are needed to route the message; the opCode
            // and body are read into the target buffer afterwards.
            ReceiveExact(header, sizeof header, "MongoWire: invalid response");
            const int32_t length = qFromLittleEndian<int32_t>(header);
            const int32_t responseTo = qFromLittleEndian<int32_t>(header + 8);
            // A length under 16 cannot hold the header, and one over the maximum is refused before
            // SetSize allocates; either way the message boundary is lost, so Fail drops the
            // connection.
            if (length < HeaderSize || length > MaxMongoMessageSize)
                Fail(QStringLiteral("MongoWire: invalid message length %1").arg(length));

            TMemoryStream *target = nullptr;
            {
                std::lock_guard lock(FPendingLock);
                // responseTo 0 is excluded so free slots (id 0) never match; a slot whose reply
                // already arrived yields a null target, which leads to the discard below.
                for (const TPending &p : FPending)
                    if (p.RequestId == responseTo && responseTo != 0)
                        target = p.Reply;
            }
            if (!target) {
                // An unrouted message is drained in pieces of at most 65536 bytes so the stream
                // stays on a message boundary; length is at least 16 here, so at least 4 bytes
                // remain.
                std::vector<char> discard(size_t(std::min<int64_t>(length - 12, ReceivePiece)));
                for (int64_t left = length - 12; left > 0;) {
                    const int64_t n = std::min<int64_t>(left, int64_t(discard.size()));
                    ReceiveExact(discard.data(), n, "MongoWire: response aborted");
                    left -= n;
                }
                // The connection stays open, since the stream is still aligned; only this read
                // fails.
                throw EMongoTransferError(QStringLiteral("MongoWire: unexpected response, requestID:%1").arg(responseTo));
            }

            // The target receives the whole message, header included, so offsets such as 36 or the
            // OP_MSG body offset count from its start.
            target->SetSize(length);
            std::memcpy(target->Data(), header, sizeof header);
            ReceiveExact(target->Data() + sizeof header, length - int64_t(sizeof header), "MongoWire: response aborted");
            // 36 is where OP_REPLY documents start; the min keeps the position inside a shorter
            // message. OP_MSG readers set their own position from the body offset.
            target->SetPosition(std::min<int64_t>(ReplyDocumentsStart, length));
            {
                std::lock_guard lock(FPendingLock);
                for (TPending &p : FPending) {
                    if (p.RequestId == responseTo) {
                        // A null Reply marks the message as delivered. The own slot is freed at
                        // once; another request's slot keeps its id, so its own ReadMsg finds it
                        // and returns without reading.
                        p.Reply = nullptr;
                        if (responseTo == requestId)
                            p.RequestId = 0;
                    }
                }
            }
            if (responseTo == requestId)
                return;
        }
    } catch (...) {
        ForgetPending(requestId);
        throw;
    }
}

// On OP_MSG, a request on "$cmd" goes out as the command itself and anything else as a find asking
// for one document. On the legacy protocol, an OP_QUERY with skip 0 and numberToReturn 1 is sent.
IBSONDocumentPtr TMongoWire::GetReply(const QString &database, const QString &collection,
                                      const IBSONDocumentPtr &query, const IBSONDocumentPtr &fields, bool asCommand)
{
    if (FUseOpMsg) {
        if (collection == CommandCollection)
            return MsgCommand(database, query, asCommand);
        return MsgGet(collection, query, fields);
    }
    std::lock_guard lock(FWriteLock); // the reply lands in the shared buffer
    // Build errors other than EMongoException become a generic EMongoCommandError when the request
    // is a command, while EMongoNotConnected and other EMongoExceptions pass through unchanged.
    // The EMongoException handler must stay first, since that class derives from Exception.
    try {
        BeginMessage(MongoOp::Query, 0, database, collection);
        WriteInt32(0); // numberToSkip
        WriteInt32(1); // numberToReturn
        WriteDocument(query);
        if (fields)
            WriteDocument(fields);
    } catch (const EMongoException &) {
        throw;
    } catch (const Exception &) {
        if (asCommand)
            throw EMongoCommandError(QStringLiteral("Command failed"));
        throw;
    }
    // The reply is read into FBuffer itself, overwriting the request, which is why FWriteLock is
    // held until the document is loaded.
    ReadMsg(SendMessage(&FBuffer));

    // Checked in order: cursor not found, no documents, then query failure, whose single document
    // is loaded first because its "$err" field is the message.
    const TReplyHeader reply = ParseReply(FBuffer);
    if (reply.Flags & FlagCursorNotFound)
        throw EMongoQueryError(QStringLiteral("MongoWire.Get: cursor not found"));
    if (reply.NumberReturned == 0)
        throw EMongoQueryError(QStringLiteral("MongoWire.Get: no documents returned"));
    IBSONDocumentPtr doc = CreateBSONDocument();
    FBuffer.SetPosition(ReplyDocumentsStart);
    doc->Load(FBuffer);
    if (reply.Flags & FlagQueryFailure)
        throw EMongoQueryError(QStringLiteral("MongoWire.Get: ") + doc->Get_Item(QStringLiteral("$err")).ToString());
    return doc;
}

IBSONDocumentPtr TMongoWire::Get(const QString &collection, const IBSONDocumentPtr &query,
                                 const IBSONDocumentPtr &fields)
{
    return GetReply(FDatabaseName, collection, query, fields, false);
}

// ---- OP_MSG ----

void TMongoWire::BeginOpMsg(uint32_t flags)
{
    if (!Connected())
        throw EMongoNotConnected(QStringLiteral("MongoWire: not connected"));
    char header[20] = {}; // messageLength and requestID are filled in by SendMessage
    qToLittleEndian<int32_t>(MongoOp::Msg, header + 12);
    qToLittleEndian<uint32_t>(flags, header + 16);
    FBuffer.Clear();
    FBuffer.Write(header, sizeof header);
}

void TMongoWire::WriteCommandBody(const IBSONDocumentPtr &command, const QString &database)
{
    // Section kind 0, then the command with "$db" as its last element. The
    // element is spliced into the written bytes so the caller's document is
    // left as it was.
    const char kind = 0;
    FBuffer.Write(&kind, 1);
    const int64_t start = FBuffer.Position();
    WriteDocument(command);
    FBuffer.SetPosition(FBuffer.Position() - 1); // over the closing NUL
    const QByteArray db = database.toUtf8();
    const char type = 0x02; // string
    FBuffer.Write(&type, 1);
    FBuffer.Write("$db", 4);
    WriteInt32(int32_t(db.size() + 1));
    FBuffer.Write(db.constData(), db.size() + 1);
    FBuffer.Write(&kind, 1); // the document's closing NUL
    qToLittleEndian<int32_t>(int32_t(FBuffer.Position() - start), FBuffer.Data() + start);
}

// The reply's ok field is not checked here; RunCommand checks it and CommandReply leaves it to the
// caller.
IBSONDocumentPtr TMongoWire::MsgCommand(const QString &database, const IBSONDocumentPtr &command, bool asCommand)
{
    std::lock_guard lock(FWriteLock); // the reply lands in the shared buffer
    try {
        BeginOpMsg(0);
        WriteCommandBody(command, database);
    } catch (const EMongoException &) {
        throw;
    } catch (const Exception &) {
        if (asCommand)
            throw EMongoCommandError(QStringLiteral("Command failed"));
        throw;
    }
    ReadMsg(SendMessage(&FBuffer));
    FBuffer.SetPosition(OpMsgBodyOffset(FBuffer));
    IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Load(FBuffer);
    return doc;
}

// Sends a find for collection with flags 0, skip 0 and a batch of 1, then loads the first document
// of the returned batch from its recorded offset in FBuffer. Unlike MsgCommand, build errors are
// not converted.
IBSONDocumentPtr TMongoWire::MsgGet(const QString &collection, const IBSONDocumentPtr &query,
                                    const IBSONDocumentPtr &fields)
{
    std::lock_guard lock(FWriteLock);
    BeginOpMsg(0);
    WriteCommandBody(BuildFindCommand(collection, query, fields, 0, 0, 1), FDatabaseName);
    ReadMsg(SendMessage(&FBuffer));
    const TMongoCommandReply reply = ReadCommandReply(FBuffer, OpMsgBodyOffset(FBuffer));
    // ok must be exactly 1; the reply's ErrMsg becomes the message.
    if (reply.Ok != 1)
        throw EMongoQueryError(QStringLiteral("MongoWire.Get: ") + reply.ErrMsg);
    if (reply.Batch.empty())
        throw EMongoQueryError(QStringLiteral("MongoWire.Get: no documents returned"));
    IBSONDocumentPtr doc = CreateBSONDocument();
    FBuffer.SetPosition(reply.Batch.front());
    doc->Load(FBuffer);
    return doc;
}

// ---- commands on either protocol ----

void TMongoWire::RaiseCommandError(const IBSONDocumentPtr &command, const TVariant &errmsg)
{
    // The command's first key names it in the message; a null or empty errmsg gives the
    // "Unspecified error" form instead.
    const QString name = command ? FirstKey(command) : QString();
    if (errmsg.IsNull() || errmsg.IsEmpty())
        throw EMongoCommandError(QStringLiteral("Unspecified error with \"%1\"").arg(name));
    throw EMongoCommandError(QStringLiteral("Command \"%1\" failed: ").arg(name) + errmsg.ToString());
}

IBSONDocumentPtr TMongoWire::RunCommand(const IBSONDocumentPtr &command)
{
    return RunCommand(FDatabaseName, command);
}

IBSONDocumentPtr TMongoWire::RunCommand(const QString &database, const IBSONDocumentPtr &command)
{
    IBSONDocumentPtr reply = GetReply(database, CommandCollection, command, IBSONDocumentPtr(), true);
    if (!reply->Get_Item(QStringLiteral("ok")).NumberEquals(1))
        RaiseCommandError(command, reply->Get_Item(QStringLiteral("errmsg")));
    return reply;
}

// asCommand is false, so build failures surface as raised rather than as "Command failed".
IBSONDocumentPtr TMongoWire::CommandReply(const QString &database, const IBSONDocumentPtr &command)
{
    return GetReply(database, CommandCollection, command, IBSONDocumentPtr(), false);
}

namespace {
// Codes with which a server refuses the count command itself rather than
// this count: no such command (59), not in the strict stable API (323).
bool CountRefused(const IBSONDocumentPtr &reply)
{
    // Any other code, or no numeric code, means this count failed, and Count raises it.
    const TVariant code = reply->Get_Item(QStringLiteral("code"));
    return code.IsNumber() && (code.NumberEquals(59) || code.NumberEquals(323));
}
} // namespace

// Tries count first and returns its n on ok. A failure that is not a refusal of the command is
// raised at once. A refusal falls back to an aggregate with a $count stage, run through RunCommand
// so that a failure there raises too.
int32_t TMongoWire::Count(const QString &collection)
{
    const IBSONDocumentPtr command = BuildBSONDocument({"count", collection});
    const IBSONDocumentPtr reply = GetReply(FDatabaseName, CommandCollection, command, IBSONDocumentPtr(), true);
    if (reply->Get_Item(QStringLiteral("ok")).NumberEquals(1))
        return reply->Get_Item(QStringLiteral("n")).ToInt32();
    if (!CountRefused(reply))
        RaiseCommandError(command, reply->Get_Item(QStringLiteral("errmsg")));

    // {aggregate: c, pipeline: [{$count: "n"}], cursor: {}}: one document
    // {n: count}, or none for an empty collection.
    const TVariant stage = TVariant(BuildBSONDocument({"$count", "n"}));
    const IBSONDocumentPtr aggregate = BuildBSONDocument(
        {"aggregate", collection, "pipeline", MakeVarArray(VarKind::Unknown, {stage}), "cursor", "[", "]"});
    const IBSONDocumentPtr result = RunCommand(aggregate);
    const IBSONDocumentPtr cursor = AsBSONDocument(result->Get_Item(QStringLiteral("cursor")));
    const TVariant batch = cursor->Get_Item(QStringLiteral("firstBatch"));
    // A missing or empty firstBatch means the collection held no documents, giving 0.
    if (!batch.IsArray() || batch.AsArray().Items().empty())
        return 0;
    return AsBSONDocument(batch.AsArray().Items().front())->Get_Item(QStringLiteral("n")).ToInt32();
}

// Every exception from CheckPing, a lost connection included, turns into false.
bool TMongoWire::Ping()
{
    try {
        CheckPing();
        return true;
    } catch (...) {
        return false;
    }
}

void TMongoWire::CheckPing()
{
    // The database goes in the message, so the wire's own stays as it is.
    RunCommand(QStringLiteral("admin"), BuildBSONDocument({"ping", 1}));
}

// ---- TMongoWireQuery ----

TMongoWireQuery::TMongoWireQuery(TMongoWire &owner) : FOwner(owner), FReplyBuffer(InitialBufferSize) {}

TMongoWireQuery::~TMongoWireQuery()
{
    try {
        KillCursor();
    } catch (...) {
        // The connection is gone or failing; the server drops the cursor on its own.
    }
}

// KillCursor runs first so that an early get-more still in flight is read, and the previous server
// cursor is released, before the reply buffers are reused.
void TMongoWireQuery::Query(const QString &collection, const IBSONDocumentPtr &query, int32_t flags,
                            const IBSONDocumentPtr &fields)
{
    KillCursor();
    FDelivered = 0;
    FGotMore = false;
    if (FOwner.FUseOpMsg) {
        QueryMsg(collection, query, flags, fields);
        return;
    }
    int32_t id;
    {
        std::lock_guard lock(FOwner.FWriteLock);
        FOwner.BeginMessage(MongoOp::Query, flags, collection);
        FOwner.WriteInt32(FNumberToSkip);
        FOwner.WriteInt32(FNumberToReturn);
        FOwner.WriteDocument(query);
        if (fields)
            FOwner.WriteDocument(fields);
        // Only sending needs FWriteLock. The reply goes to this cursor's own buffer, so the lock
        // is released before the wait and other requests on the wire can go out meanwhile.
        id = FOwner.SendMessage(&FReplyBuffer);
    }
    ReadReply(id);
    FCollection = collection;
}

void TMongoWireQuery::ReadReply(int32_t requestId)
{
    FOwner.ReadMsg(requestId);
    TakeReply();
}

// Cursor id, count and batch index are taken before the flags are checked. On query failure the
// count is forced to 0 so Next delivers nothing, and the error document is read only when the
// reply holds more than its 36 fixed bytes.
void TMongoWireQuery::TakeReply()
{
    const TReplyHeader reply = ParseReply(FReplyBuffer);
    FCursorId = reply.CursorId;
    FNumberReturned = reply.NumberReturned;
    FBatchIndex = 0;
    if (reply.Flags & FlagCursorNotFound)
        throw EMongoQueryError(QStringLiteral("MongoWire.Query: cursor not found"));
    if (reply.Flags & FlagQueryFailure) {
        FNumberReturned = 0;
        QString message;
        if (FReplyBuffer.Size() > ReplyDocumentsStart) {
            IBSONDocumentPtr doc = CreateBSONDocument();
            FReplyBuffer.SetPosition(ReplyDocumentsStart);
            doc->Load(FReplyBuffer);
            message = doc->Get_Item(QStringLiteral("$err")).ToString();
        }
        throw EMongoQueryError(QStringLiteral("MongoWire.Query: ") + message);
    }
}

// Order matters: the limit is checked before anything is read, and an exhausted batch either ends
// the cursor or fetches the next. The early get-more goes out only at the start of a batch that
// itself came from a get-more, so a read within the first batch sends none. Example: FLimit 10
// with FDelivered 10 kills the cursor and returns false.
bool TMongoWireQuery::Next(const IBSONDocumentPtr &doc)
{
    if (!doc)
        throw EMongoException(QStringLiteral("MongoWireQuery.Next: Doc required"));
    if (FLimit > 0 && FDelivered >= FLimit) {
        KillCursor(); // the rest is not wanted
        return false;
    }
    if (FBatchIndex >= FNumberReturned) {
        if (FCursorId == 0)
            return false;
        ReadNextBatch();
        if (FNumberReturned == 0)
            return false;
    }
    if (FBatchIndex == 0 && FGotMore)
        SendAhead();
    ++FNumberToSkip;
    ++FDelivered;
    if (FOwner.FUseOpMsg) // documents of an OP_MSG batch sit inside the reply document
        FReplyBuffer.SetPosition(FBatch[size_t(FBatchIndex)]);
    ++FBatchIndex;
    // On the legacy protocol no position is set: each load leaves the buffer at the next document,
    // starting from 36 as ReadMsg left it.
    LoadDocument(doc);
    return true;
}

// The request id returned is the one ReadNextBatch waits on. OP_MSG sends a getMore command, with
// batchSize only when positive; the legacy protocol sends OP_GET_MORE with numberToReturn and the
// cursor id. The reply always goes to FAheadBuffer.
int32_t TMongoWireQuery::SendGetMore()
{
    if (FOwner.FUseOpMsg) {
        IBSONDocumentPtr command = BuildBSONDocument({"getMore", TVariant(FCursorId), "collection", FCollection});
        if (FNumberToReturn > 0)
            command->Set_Item(QStringLiteral("batchSize"), FNumberToReturn);
        std::lock_guard lock(FOwner.FWriteLock);
        FOwner.BeginOpMsg(0);
        FOwner.WriteCommandBody(command, FOwner.FDatabaseName);
        return FOwner.SendMessage(&FAheadBuffer);
    }
    std::lock_guard lock(FOwner.FWriteLock);
    FOwner.BeginMessage(MongoOp::GetMore, 0, FCollection);
    FOwner.WriteInt32(FNumberToReturn);
    FOwner.WriteInt64(FCursorId);
    return FOwner.SendMessage(&FAheadBuffer);
}

// Skips when a get-more is already in flight or an earlier one failed. Example: FLimit 100,
// FDelivered 90 and a new batch of 20 at index 0 give 90 + 20 >= 100, so nothing more is asked
// for.
void TMongoWireQuery::SendAhead() noexcept
{
    // Not when the cursor ends with this batch, nor when the limit does.
    if (FAheadId != 0 || FAheadFailure || FCursorId == 0
        || (FLimit > 0 && FDelivered + (FNumberReturned - FBatchIndex) >= FLimit))
        return;
    try {
        FAheadId = SendGetMore();
    } catch (...) {
        // The failure is kept rather than raised, so the documents of the current batch are still
        // delivered; ReadNextBatch raises it.
        FAheadFailure = std::current_exception();
    }
}

// A stored send failure is raised once and cleared. After the read, FAheadBuffer holds the new
// batch, and the swap exchanges the two buffers' contents to make it current. The object whose
// address is registered for later get-mores is still FAheadBuffer. FGotMore enables sending ahead
// from this batch on.
void TMongoWireQuery::ReadNextBatch()
{
    if (FAheadFailure)
        std::rethrow_exception(std::exchange(FAheadFailure, nullptr));
    const int32_t id = FAheadId != 0 ? std::exchange(FAheadId, 0) : SendGetMore();
    FOwner.ReadMsg(id);
    FGotMore = true;
    // The documents of the batch before are no longer wanted: its buffer
    // takes the batch after.
    std::swap(FReplyBuffer, FAheadBuffer);
    if (FOwner.FUseOpMsg)
        TakeCursorReply();
    else
        TakeReply();
}

// Reads the document's declared size from its first 4 bytes when they exist. A document is framed
// when 5 <= size <= bytes remaining. With 100 bytes left and size 40, a failed load moves the
// position to start + 40 and raises EMongoDocumentError, so the next Next reads the following
// document. With size 300 the span size is 0, and the error goes out through RaiseWrapped without
// moving on.
void TMongoWireQuery::LoadDocument(const IBSONDocumentPtr &doc)
{
    const int64_t start = FReplyBuffer.Position();
    int32_t declared = 0;
    if (FReplyBuffer.Size() - start >= 4)
        declared = qFromLittleEndian<int32_t>(FReplyBuffer.Data() + start);
    // A document whose frame fits the reply can be passed over when its
    // content cannot be read; one whose frame does not leaves no way to find
    // the next document.
    const bool framed = declared >= 5 && declared <= FReplyBuffer.Size() - start;
    FLastDocument = TMongoDocumentSpan{start, framed ? declared : 0};
    // Values are cleared before the load and again after a failure, so a failed document leaves no
    // partial values in doc.
    doc->ClearValues();
    try {
        doc->Load(FReplyBuffer);
    } catch (const std::exception &e) {
        doc->ClearValues();
        if (!framed)
            RaiseWrapped(e, ExceptionMessage(e));
        FReplyBuffer.SetPosition(start + declared);
        throw EMongoDocumentError(ExceptionMessage(e));
    }
}

// Returns an empty array when the span size is unknown (0) or the span does not lie wholly inside
// the current reply buffer; otherwise returns a copy of those bytes.
QByteArray TMongoWireQuery::DocumentBytes(TMongoDocumentSpan span) const
{
    if (span.Size <= 0 || span.Start < 0 || span.Start + span.Size > FReplyBuffer.Size())
        return QByteArray();
    return QByteArray(FReplyBuffer.Data() + span.Start, qsizetype(span.Size));
}

// Does nothing without an open cursor.
void TMongoWireQuery::KillCursor()
{
    if (FCursorId == 0)
        return;
    // Forgotten first: if the kill cannot be sent the connection is broken
    // and the server drops the cursor with it.
    const int64_t cursorId = std::exchange(FCursorId, 0);
    // A failed early get-more no longer matters once the cursor is dropped.
    FAheadFailure = nullptr;
    // A reply left unread would trip up the next request's read.
    if (FAheadId != 0)
        FOwner.ReadMsg(std::exchange(FAheadId, 0));
    std::lock_guard lock(FOwner.FWriteLock);
    if (FOwner.FUseOpMsg) {
        // moreToCome: the server sends no reply, as with OP_KILL_CURSORS.
        FOwner.BeginOpMsg(MongoMsgFlag::MoreToCome);
        FOwner.WriteCommandBody(BuildBSONDocument({"killCursors", FCollection, "cursors",
                                                   MakeVarArray(VarKind::Int64, {TVariant(cursorId)})}),
                                FOwner.FDatabaseName);
        FOwner.SendMessage(nullptr);
        return;
    }
    // For OP_KILL_CURSORS, BeginMessage writes no namespace, then come a count of 1 and the single
    // cursor id; no reply buffer is registered, so none is awaited.
    FOwner.BeginMessage(MongoOp::KillCursors, 0, QString());
    FOwner.WriteInt32(1);
    FOwner.WriteInt64(cursorId);
    FOwner.SendMessage(nullptr);
}

// ---- TMongoWireQuery over OP_MSG ----

void TMongoWireQuery::QueryMsg(const QString &collection, const IBSONDocumentPtr &query, int32_t flags,
                               const IBSONDocumentPtr &fields)
{
    int32_t id;
    {
        std::lock_guard lock(FOwner.FWriteLock);
        FOwner.BeginOpMsg(0);
        FOwner.WriteCommandBody(BuildFindCommand(collection, query, fields, flags, FNumberToSkip, FNumberToReturn),
                                FOwner.FDatabaseName);
        id = FOwner.SendMessage(&FReplyBuffer);
    }
    // Kept before the reply is read, so that an open cursor is killed on the
    // namespace it belongs to.
    FCollection = collection;
    ReadCursorReply(id);
}

void TMongoWireQuery::ReadCursorReply(int32_t requestId)
{
    FOwner.ReadMsg(requestId);
    TakeCursorReply();
}

// All batch state is reset before parsing, so a failed reply leaves Next with nothing to deliver.
// The server's cursor-not-found code gets its own message. On success, the cursor id (0 when the
// server has no more) and the offsets of the batch documents become current.
void TMongoWireQuery::TakeCursorReply()
{
    FNumberReturned = 0;
    FBatchIndex = 0;
    FBatch.clear();
    TMongoCommandReply reply = ReadCommandReply(FReplyBuffer, OpMsgBodyOffset(FReplyBuffer));
    if (reply.Ok != 1) {
        FCursorId = 0; // a failed find or getMore leaves no cursor to kill
        if (reply.Code == MongoCursorNotFoundCode)
            throw EMongoQueryError(QStringLiteral("MongoWire.Query: cursor not found"));
        throw EMongoQueryError(QStringLiteral("MongoWire.Query: ") + reply.ErrMsg);
    }
    if (!reply.HasCursor)
        throw EMongoTransferError(QStringLiteral("MongoWire.Query: the reply carries no cursor"));
    FCursorId = reply.CursorId;
    FBatch = std::move(reply.Batch);
    FNumberReturned = int32_t(FBatch.size());
}
