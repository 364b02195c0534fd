// Row throughput of the MongoDB source: 100,000 order documents come as
// recorded OP_REPLY messages (a first batch and get-more batches of 111)
// from a scripted peer that answers as a MongoDB 3.0 server would (legacy
// OP_QUERY, no OP_MSG). Every column of every row is rendered as text.
//
//   BM_MongoReaderWire     TMongoWireQuery over an in-memory IByteChannel
//                          plus the reader's per-column text (Find +
//                          MongoValueText), as TMongoReader::ColumnValue does.
//   BM_MongoReaderLoopback TMongoReader itself (Open / ColumnValue / Next):
//                          it takes its wire from a TMongoConnection, which
//                          only connects over TCP, so the same scripted peer
//                          sits behind a loopback socket in a thread.
//
// Peak resident memory (VmHWM) is reported as a counter in MiB.

#include "mongo/UMemoryStream.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoReader.h"
#include "mongo/UMongoUtil.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

#include <QtEndian>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Rows per pass. The scripted count command reports this number, and NextBatch stops sending once
// this many documents have gone out.
constexpr int kTotalDocs = 100000;
constexpr int kBatch = TMongoReader::kBatchSize; // 111
constexpr int kDistinctBatches = 9;               // 999 distinct documents, cycled
// Any nonzero id works. Replies carry it while documents remain and carry 0 after the last one.
constexpr int64_t kCursorId = 0x1234567890LL;

// VmHWM of /proc/self/status in MiB.
double PeakResidentMiB()
{
    // /proc reports VmHWM in kB. stod skips the leading blanks and stops at " kB", and dividing by
    // 1024 gives MiB. Without the line, or without /proc, the result is 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

QString OrderJson(int n)
{
    // Every list has five entries, and n % 5 picks one, so the values repeat every five documents.
    static const char *const Names[] = {"Jürgen Groß", "Ana Souza", "Li Wei", "Mary O'Neil", "Søren Kierk"};
    static const char *const Cities[] = {"Berlin", "São Paulo", "Shanghai", "Dublin", "København"};
    static const char *const Statuses[] = {"created", "paid", "shipped", "delivered", "cancelled"};
    static const char *const Items[] = {"Desk lamp", "Office chair", "Monitor 27 inch", "USB-C cable", "Keyboard"};
    char id[25];
    // The buffer holds 24 characters plus the terminator: 12 fixed hex digits followed by 12
    // zero-padded hex digits of a 32-bit product that wraps.
    std::snprintf(id, sizeof id, "5f1e2d3c4b5a%012x", unsigned(n * 2654435761u));
    QString lines;
    // Each document gets 1 to 3 order lines. For n = 4: two lines, k = 4 then 0, prices 162.99 and
    // 13.99, quantities 1 and 2, total 190.97, first sku E-5004.
    const int lineCount = 1 + n % 3;
    double total = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int k = (n + i) % 5;
        const double price = 9.99 + k * 37.25 + (n % 7);
        const int qty = 1 + (n + i) % 4;
        total += price * qty;
        lines += QStringLiteral("%1{ sku: \"%2-%3\", name: \"%4\", qty: %5, price: %6 }")
                     .arg(i ? ", " : "")
                     .arg(QChar(u'A' + k))
                     .arg(1000 + k * 1001)
                     .arg(QString::fromUtf8(Items[k]))
                     .arg(qty)
                     .arg(price, 0, 'f', 2);
    }
    return QStringLiteral("{ _id: \"ObjectID(\\\"%1\\\")\", orderNo: %2, "
                          "customer: { id: %3, name: \"%4\", email: \"c%3@example.com\", "
                          "address: { street: \"Hauptstraße %5\", city: \"%6\", zip: \"%7\" } }, "
                          "total: %8, createdAt: ISODate(\"2021-%9-%10T05:06:07.089Z\"), "
                          "lines: [ %11 ], status: \"%12\" }")
        .arg(QLatin1String(id))
        .arg(100000 + n)
        .arg(80000 + n % 5000)
        .arg(QString::fromUtf8(Names[n % 5]))
        .arg(1 + n % 120)
        .arg(QString::fromUtf8(Cities[n % 5]))
        .arg(10115 + n % 900)
        .arg(total, 0, 'f', 2)
        .arg(1 + n % 12, 2, 10, QChar(u'0'))
        .arg(1 + n % 28, 2, 10, QChar(u'0'))
        .arg(lines)
        .arg(QLatin1String(Statuses[n % 5]));
}

QByteArray DocBytes(const IBSONDocumentPtr &doc)
{
    TMemoryStream s;
    doc->Save(s, false);
    return s.ToByteArray();
}

// The recorded replies: the documents of kDistinctBatches batches, cycled.
struct TRecording
{
    // Each entry is one batch's documents laid end to end as BSON, ready to append after a reply
    // header.
    std::vector<QByteArray> BatchDocs; // the concatenated documents of each batch
    // Total size of all recorded documents, summed over every batch.
    int64_t DocBytes = 0;

    TRecording()
    {
        // Builds 9 × 111 = 999 distinct documents, numbered 0 to 998 across the batches.
        for (int b = 0; b < kDistinctBatches; ++b) {
            QByteArray bytes;
            for (int i = 0; i < kBatch; ++i)
                bytes += ::DocBytes(JsonToBson(OrderJson(b * kBatch + i)));
            DocBytes += bytes.size();
            BatchDocs.push_back(std::move(bytes));
        }
    }
    static const TRecording &Get()
    {
        // Built on the first call. The benchmarks call Get before their loops so the JSON-to-BSON
        // work is not timed.
        static const TRecording r;
        return r;
    }
};

// Builds a 36-byte OP_REPLY header followed by the documents: message length, request id,
// responseTo, opcode, zero flags, cursor id, starting index and document count.
QByteArray OpReply(int32_t responseTo, int64_t cursorId, int32_t startingFrom, int32_t count, const char *docs,
                   qsizetype docsSize)
{
    QByteArray m(36, '\0');
    char *p = m.data();
    qToLittleEndian<int32_t>(int32_t(36 + docsSize), p);
    // The reply's own request id is derived from the request it answers, so it differs from
    // responseTo.
    qToLittleEndian<int32_t>(0x7000 + responseTo, p + 4);
    qToLittleEndian<int32_t>(responseTo, p + 8);
    qToLittleEndian<int32_t>(MongoOp::Reply, p + 12);
    qToLittleEndian<int32_t>(0, p + 16);
    qToLittleEndian<int64_t>(cursorId, p + 20);
    qToLittleEndian<int32_t>(startingFrom, p + 28);
    qToLittleEndian<int32_t>(count, p + 32);
    m.append(docs, docsSize);
    return m;
}

// A command answer is a single document with cursor 0, so the client does not ask for more.
QByteArray CommandReply(int32_t responseTo, const IBSONDocumentPtr &doc)
{
    const QByteArray d = DocBytes(doc);
    return OpReply(responseTo, 0, 0, 1, d.constData(), d.size());
}

// Answers requests as a MongoDB 3.0 server holding kTotalDocs orders.
class TScriptedServer
{
public:
    // Takes one whole request message; returns the reply (empty for none).
    QByteArray Answer(const char *msg, int32_t length)
    {
        // OP_QUERY and OP_GET_MORE both begin with the 16-byte standard header, then four bytes,
        // then the collection name as a C string at offset 20.
        const int32_t requestId = qFromLittleEndian<int32_t>(msg + 4);
        const int32_t opCode = qFromLittleEndian<int32_t>(msg + 12);
        ++Requests;
        // Kill-cursors gets no reply; the empty array adds nothing to the output.
        if (opCode == MongoOp::KillCursors)
            return QByteArray();
        const char *name = msg + 20;
        const QByteArray collection(name);
        const char *after = name + collection.size() + 1;
        if (opCode == MongoOp::GetMore) {
            // In get-more, the number to return follows the collection name directly.
            const int32_t n = qFromLittleEndian<int32_t>(after);
            return NextBatch(requestId, n);
        }
        if (opCode != MongoOp::Query)
            throw std::runtime_error("unexpected opcode " + std::to_string(opCode));
        const int32_t skip = qFromLittleEndian<int32_t>(after);
        const int32_t n = qFromLittleEndian<int32_t>(after + 4);
        // Commands arrive as queries on a name ending in .$cmd. The command document follows skip
        // and count, and its first key names the verb, compared case-insensitively.
        if (collection.endsWith(".$cmd")) {
            TMemoryStream s;
            s.Assign(QByteArray(after + 8, int(length - (after + 8 - msg))));
            const IBSONDocumentPtr cmd = CreateBSONDocument();
            cmd->Load(s);
            const TVariant pairs = cmd->ToPairArray();
            const QString verb = pairs.AsArray().Item(0).AsString().toLower();
            if (verb == QLatin1String("ismaster"))
                return CommandReply(requestId, BuildBSONDocument({"ismaster", true, "maxBsonObjectSize", 16777216,
                                                                  "maxMessageSizeBytes", 48000000, "minWireVersion",
                                                                  0, "maxWireVersion", 3, "ok", 1.0}));
            if (verb == QLatin1String("buildinfo"))
                return CommandReply(requestId, BuildBSONDocument({"version", "3.0.15", "ok", 1.0}));
            if (verb == QLatin1String("count"))
                return CommandReply(requestId, BuildBSONDocument({"n", kTotalDocs, "ok", 1.0}));
            // Any other command just succeeds with ok: 1.
            return CommandReply(requestId, BuildBSONDocument({"ok", 1.0}));
        }
        // A new find restarts the stream: Sent starts at the requested skip and the batch cycle
        // starts at the first recorded batch.
        Sent = skip;
        Batch = 0;
        return NextBatch(requestId, n);
    }

    // Counts every whole message answered, kill-cursors included. It is atomic so another thread
    // may read it while the loopback thread answers.
    std::atomic<int64_t> Requests{0};

private:
    QByteArray NextBatch(int32_t requestId, int32_t n)
    {
        const TRecording &rec = TRecording::Get();
        // Every recorded batch holds kBatch documents; the reader asks for kBatch.
        const int count = std::min({n > 0 ? n : kBatch, kBatch, kTotalDocs - Sent});
        // The 9 recorded batches are used in turn, so batch 10 repeats batch 1's documents.
        const QByteArray &docs = rec.BatchDocs[size_t(Batch++ % kDistinctBatches)];
        qsizetype size = docs.size();
        if (count < kBatch) { // the last batch: only the first count documents
            const char *p = docs.constData();
            qsizetype at = 0;
            // Each BSON document starts with its own int32 length. Summing the first `count`
            // lengths gives the byte size of just those documents.
            for (int i = 0; i < count; ++i)
                at += qFromLittleEndian<int32_t>(p + at);
            size = at;
        }
        const int from = Sent;
        Sent += count;
        // The cursor id drops to 0 once Sent reaches kTotalDocs, which tells the client that no
        // get-more should follow.
        return OpReply(requestId, Sent < kTotalDocs ? kCursorId : 0, from, count, docs.constData(), size);
    }

    int Sent = 0;
    int Batch = 0;
};

// The scripted peer as a byte stream: requests are answered as they are sent.
class TScriptedChannel final : public IByteChannel
{
public:
    explicit TScriptedChannel(TScriptedServer &server) : FServer(server) {}

    // Serves only the replies already queued; returns 0 when none are pending. The buffer is
    // emptied once fully read, so it does not grow over a whole pass.
    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        const int64_t n = std::min<int64_t>(size, FOut.size() - FOutPos);
        std::memcpy(buffer, FOut.constData() + FOutPos, size_t(n));
        FOutPos += n;
        if (FOutPos == FOut.size()) {
            FOut.clear();
            FOutPos = 0;
        }
        return n;
    }
    int64_t SendBuf(const void *buffer, int64_t size) override
    {
        // Bytes pile up until the 4-byte length prefix says a whole message is present; then it is
        // answered and removed. For example, with length 58 and 40 bytes received, it waits for
        // more.
        FIn.append(static_cast<const char *>(buffer), qsizetype(size));
        while (FIn.size() >= 4) {
            const int32_t length = qFromLittleEndian<int32_t>(FIn.constData());
            if (FIn.size() < length)
                break;
            FOut += FServer.Answer(FIn.constData(), length);
            FIn.remove(0, length);
        }
        return size;
    }
    // Only the flag changes; queued bytes stay, and the server keeps its state.
    void Disconnect() noexcept override { FConnected = false; }
    bool Connected() const noexcept override { return FConnected; }

private:
    TScriptedServer &FServer;
    QByteArray FIn, FOut;
    qsizetype FOutPos = 0;
    bool FConnected = true;
};

// The columns of the reader: top-level keys without _id, in its order.
QStringList ReaderColumns(const IBSONDocumentPtr &doc)
{
    // ToPairArray alternates keys and values, so keys sit at even indexes. The i + 1 < Count test
    // skips a trailing key that has no value.
    const TVariant pairs = doc->ToPairArray();
    const TVarArray &array = pairs.AsArray();
    QStringList names;
    for (int i = 0; i + 1 < array.Count(); i += 2)
        if (array.Item(i).AsString().toLower() != QLatin1String("_id"))
            names << array.Item(i).AsString();
    return SortByJsonMemberHash(std::move(names));
}

void BM_MongoReaderWire(benchmark::State &state)
{
    // Builds the recording before timing starts.
    TRecording::Get();
    int64_t rows = 0, chars = 0;
    for (auto _ : state) {
        // A fresh server, wire and cursor in each iteration, so every pass streams all 100,000
        // documents from the first batch.
        TScriptedServer server;
        TMongoWire wire(QStringLiteral("shop"));
        wire.Attach(std::make_unique<TScriptedChannel>(server));
        // The count goes through the scripted count command, so it also checks that the command
        // path works.
        if (wire.Count(QStringLiteral("orders")) != kTotalDocs)
            state.SkipWithError("count");
        TMongoWireQuery cursor(wire);
        // The same batch size the reader uses, so replies come in batches of 111 and the last one
        // holds 100.
        cursor.SetNumberToReturn(kBatch);
        cursor.Query(QStringLiteral("orders"), CreateBSONDocument());
        const IBSONDocumentPtr doc = CreateBSONDocument();
        QStringList columns;
        std::vector<QString> values;
        while (cursor.Next(doc)) {
            // Columns are taken from the first document only and reused for every later one, as
            // the reader does.
            if (columns.isEmpty()) {
                columns = ReaderColumns(doc);
                values.resize(size_t(columns.size()));
            }
            for (int c = 0; c < columns.size(); ++c) {
                const TVariant *value = doc->Find(columns.at(c));
                // A key missing from a document yields empty text instead of failing.
                values[size_t(c)] = value ? MongoValueText(*value) : QString();
                chars += values[size_t(c)].size();
            }
            ++rows;
        }
    }
    // Rows are summed over every iteration, so a single short pass makes the total differ.
    if (rows != int64_t(state.iterations()) * kTotalDocs)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(rows);
    // Guarded with max(rows, 1) so a run with no rows does not divide by zero.
    state.counters["chars/row"] = double(chars) / double(std::max<int64_t>(rows, 1));
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_MongoReaderWire)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scripted peer behind a loopback TCP listener, one connection at a time.
class TLoopbackServer
{
public:
    TLoopbackServer()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves port 0, so the system picks a free loopback port; getsockname
        // then reads it back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FListen, 4);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        // The thread starts only after FPort is set, and Run sees a listener that is already
        // bound.
        FThread = std::thread([this] { Run(); });
    }
    ~TLoopbackServer()
    {
        // Shutting the listener down wakes a blocked accept, which returns an error; Run then
        // returns and join can finish.
        FStop = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        FThread.join();
    }
    uint16_t Port() const { return FPort; }

private:
    // recv may return fewer bytes than asked. This loops until n bytes arrive, and returns false
    // on error or when the peer closes.
    static bool ReadAll(int fd, char *p, int64_t n)
    {
        while (n > 0) {
            const ssize_t r = ::recv(fd, p, size_t(n), 0);
            if (r <= 0)
                return false;
            p += r;
            n -= r;
        }
        return true;
    }
    void Run()
    {
        while (!FStop) {
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd < 0)
                return;
            // One scripted server per connection, so its Sent and Batch state lasts exactly as
            // long as the connection.
            TScriptedServer server;
            QByteArray msg;
            for (;;) {
                char head[4];
                if (!ReadAll(fd, head, 4))
                    break;
                const int32_t length = qFromLittleEndian<int32_t>(head);
                // The buffer is sized from the length prefix, which counts the prefix itself; so
                // the header is copied in and only length - 4 bytes are read.
                msg.resize(length);
                std::memcpy(msg.data(), head, 4);
                if (!ReadAll(fd, msg.data() + 4, length - 4))
                    break;
                const QByteArray reply = server.Answer(msg.constData(), length);
                for (qsizetype at = 0; at < reply.size();) {
                    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of
                    // raising SIGPIPE.
                    const ssize_t w = ::send(fd, reply.constData() + at, size_t(reply.size() - at), MSG_NOSIGNAL);
                    if (w <= 0)
                        break;
                    at += w;
                }
            }
            ::close(fd);
        }
    }

    int FListen = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

void BM_MongoReaderLoopback(benchmark::State &state)
{
    TRecording::Get();
    TLoopbackServer server;
    TMongoConnection connection;
    connection.Host = QStringLiteral("127.0.0.1");
    connection.Port = server.Port();
    connection.Database = QStringLiteral("shop");
    // Connects once, outside the timed loop. Every iteration reuses this one connection, and with
    // it the same scripted server.
    connection.Connect();
    TMongoReader reader;
    reader.SetConnection(&connection);
    reader.SourceKind = TMongoSourceKind::Collection;
    reader.QueryText = QStringLiteral("orders.find()");
    int64_t rows = 0, chars = 0;
    for (auto _ : state) {
        // Each Open sends a new find, which resets the scripted server's Sent and Batch, so every
        // pass replays from the first batch.
        reader.Open();
        if (reader.CalcTotalRows() != kTotalDocs)
            state.SkipWithError("count");
        const int columns = reader.ColumnCount();
        while (reader.HasNext()) {
            for (int c = 0; c < columns; ++c)
                chars += reader.ColumnValue(c).size();
            ++rows;
            // Next is called after the row's columns are read, matching the loop the engine runs:
            // HasNext, read, Next.
            reader.Next();
        }
        reader.Close();
    }
    if (rows != int64_t(state.iterations()) * kTotalDocs)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(rows);
    state.counters["chars/row"] = double(chars) / double(std::max<int64_t>(rows, 1));
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_MongoReaderLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
