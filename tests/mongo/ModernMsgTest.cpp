// OP_MSG framing, the find command made from legacy queries, and replies no
// sane server sends, against scripted byte streams.

#include "TestSupport.h"
#include "MongoTestUtil.h"
#include "mongo/UMemoryStream.h"
#include "mongo/mongoMsg.h"
#include "mongo/mongoWire.h"
#include "mongo/simpleSock.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using TestSupport::MessageOf;

using namespace MongoTestUtil;

namespace {

// A byte channel for the wire without a socket: reads replay a fixed script of incoming bytes, and
// writes are either recorded into the caller's buffer or dropped when that pointer is null.
class TScriptedChannel final : public IByteChannel
{
public:
    TScriptedChannel(QByteArray incoming, QByteArray *sent) : FIncoming(std::move(incoming)), FSent(sent) {}
    int64_t ReceiveBuf(void *buffer, int64_t size) override
    {
        // Once the script is spent this returns 0 rather than a negative count, because FPos never
        // moves past the script's size.
        const int64_t n = std::min<int64_t>(size, FIncoming.size() - FPos);
        std::memcpy(buffer, FIncoming.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t SendBuf(const void *buffer, int64_t size) override
    {
        // Every write is reported as fully sent, so the wire never has to retry a partial send.
        if (FSent)
            FSent->append(static_cast<const char *>(buffer), qsizetype(size));
        return size;
    }
    // Only the flag changes; the script and read position stay as they are.
    void Disconnect() noexcept override { FConnected = false; }
    bool Connected() const noexcept override { return FConnected; }

private:
    QByteArray FIncoming;
    QByteArray *FSent;
    int64_t FPos = 0;
    bool FConnected = true;
};

// Wire-protocol integers are little-endian whatever the host's order, so every header field is
// built through this.
QByteArray Int32(int32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// An OP_MSG reply with the given flag bits and sections; a checksum is
// appended when the flags announce one (bad: a wrong one).
QByteArray Msg(int32_t responseTo, uint32_t flags, const QByteArray &sections, bool badChecksum = false)
{
    // The length counts the 16-byte header, the 4-byte flag word, the sections and the checksum if
    // there is one. For example, 18 bytes of sections give 38, or 42 with a checksum.
    const bool checksum = flags & MongoMsgFlag::ChecksumPresent;
    QByteArray m = Int32(int32_t(16 + 4 + sections.size() + (checksum ? 4 : 0))) + Int32(9) + Int32(responseTo) +
                   Int32(MongoOp::Msg) + Int32(int32_t(flags)) + sections;
    // The CRC covers every byte before it, header included; adding 1 gives a value that is certain
    // to differ.
    if (checksum)
        m += Int32(int32_t(Crc32c(m.constData(), m.size()) + (badChecksum ? 1 : 0)));
    return m;
}

// A kind-0 section is a single zero byte followed by one encoded document.
QByteArray Body(const IBSONDocumentPtr &doc) { return QByteArray(1, '\0') + Encode(doc); }

TEST(ModernMsgChecksum, IsCrc32c)
{
    // The check value of CRC-32C (RFC 3720, appendix B.4 lists the same polynomial).
    EXPECT_EQ(Crc32c("123456789", 9), 0xE3069283u);
    // Empty input must leave the CRC at zero, so a message without sections still gets a defined
    // checksum.
    EXPECT_EQ(Crc32c("", 0), 0u);
}

TEST(ModernMsgWire, CommandGoesOutAsOpMsgWithDb)
{
    QByteArray sent;
    TMongoWire wire(QStringLiteral("shop"));
    // The scripted reply answers the count command with n = 3, and the sent bytes are captured so
    // that the request's framing can be checked.
    wire.Attach(std::make_unique<TScriptedChannel>(Msg(1, 0, Body(BuildBSONDocument({"n", 3, "ok", 1.0}))), &sent));
    wire.SetUseOpMsg(true);
    EXPECT_EQ(wire.Count(QStringLiteral("items")), 3);
    // 21 bytes is the 16-byte header plus the 4-byte flag word plus the section-kind byte; the
    // body document starts right after them.
    ASSERT_GE(sent.size(), 21);
    EXPECT_EQ(qFromLittleEndian<int32_t>(sent.constData() + 12), MongoOp::Msg);
    EXPECT_EQ(qFromLittleEndian<int32_t>(sent.constData() + 16), 0); // no flags
    EXPECT_EQ(sent[20], '\0');                                          // section kind 0
    // The command carries the wire's database name as $db, because OP_MSG has no namespace field
    // in its header.
    EXPECT_EQ(Describe(DecodeAll(sent.mid(21))), QStringLiteral("{count=String:items,$db=String:shop}"));
}

TEST(ModernMsgWire, HostileRepliesAreRefusedWithoutCrashing)
{
    const IBSONDocumentPtr ok = BuildBSONDocument({"ok", 1.0});
    struct TCase
    {
        const char *Name;
        QByteArray Incoming;
        const char *Message; // null: accepted
    } cases[] = {
        {"plain reply", Msg(1, 0, Body(ok)), nullptr},
        {"valid checksum", Msg(1, MongoMsgFlag::ChecksumPresent, Body(ok)), nullptr},
        {"wrong checksum", Msg(1, MongoMsgFlag::ChecksumPresent, Body(ok), true),
         "MongoWire: malformed OP_MSG reply: checksum does not match its contents"},
        {"checksum flag without room for it", Msg(1, 0, QByteArray(1, '\0')).replace(16, 4, Int32(1)),
         "MongoWire: malformed OP_MSG reply: too short for its checksum"},
        {"exhaust reply", Msg(1, MongoMsgFlag::MoreToCome, Body(ok)),
         "MongoWire: malformed OP_MSG reply: the server announces more replies (exhaust), which were not asked for"},
        {"unknown required flag", Msg(1, 1u << 5, Body(ok)),
         "MongoWire: malformed OP_MSG reply: unknown required flag bits 0x20"},
        {"unknown optional flag is fine", Msg(1, 1u << 20, Body(ok)), nullptr},
        {"unknown section kind", Msg(1, 0, Body(ok) + QByteArray(1, '\x02') + Encode(ok)),
         "MongoWire: malformed OP_MSG reply: unknown section kind 2"},
        {"document sequence", Msg(1, 0, Body(ok) + QByteArray(1, '\x01') + Int32(9) + QByteArray("docs\0", 5)),
         "MongoWire: malformed OP_MSG reply: document sequences (section kind 1) are not expected in replies"},
        {"no section", Msg(1, 0, QByteArray()), "MongoWire: malformed OP_MSG reply: too short"},
        {"two bodies", Msg(1, 0, Body(ok) + Body(ok)), "MongoWire: malformed OP_MSG reply: more than one body section"},
        {"body longer than the message", Msg(1, 0, QByteArray(1, '\0') + Int32(500) + QByteArray(4, '\0')),
         "MongoWire: malformed OP_MSG reply: invalid document length 500"},
        {"negative body length", Msg(1, 0, QByteArray(1, '\0') + Int32(-7) + QByteArray(4, '\0')),
         "MongoWire: malformed OP_MSG reply: invalid document length -7"},
        {"legacy reply to an OP_MSG", Int32(36) + Int32(9) + Int32(1) + Int32(MongoOp::Reply) + QByteArray(20, '\0'),
         "MongoWire: expected an OP_MSG reply, got opcode 1"},
        {"length above the cap", Msg(1, 0, Body(ok)).replace(0, 4, Int32(MaxMongoMessageSize + 1)),
         "MongoWire: invalid message length 48000001"},
    };
    // Each case gets a fresh wire and channel, so bytes left over from one script cannot be read
    // as the reply of another.
    for (const TCase &c : cases) {
        TMongoWire wire(QStringLiteral("db"));
        wire.Attach(std::make_unique<TScriptedChannel>(c.Incoming, nullptr));
        wire.SetUseOpMsg(true);
        const QString message = MessageOf([&] { wire.RunCommand(BuildBSONDocument({"ping", 1})); });
        // MessageOf yields "<no error>" when the call returns normally, and the comparison depends
        // on that text for the accepted cases.
        EXPECT_EQ(message.toStdString(), c.Message ? std::string(c.Message) : std::string("<no error>")) << c.Name;
    }
}

// A find reply whose batch is hostile in one way or another.
TEST(ModernMsgWire, HostileCursorRepliesAreRefused)
{
    // This builds {cursor: {id, ns, firstBatch}, ok: 1}. A cursor id of 0 means that no getMore
    // follows, so a single scripted reply covers the whole query.
    auto cursorReply = [](const TVariant &batch, const TVariant &id) {
        IBSONDocumentPtr cursor = CreateBSONDocument();
        cursor->Set_Item(QStringLiteral("id"), id);
        cursor->Set_Item(QStringLiteral("ns"), QStringLiteral("db.c"));
        cursor->Set_Item(QStringLiteral("firstBatch"), batch);
        IBSONDocumentPtr reply = CreateBSONDocument();
        reply->Set_Item(QStringLiteral("cursor"), TVariant(cursor));
        reply->Set_Item(QStringLiteral("ok"), 1.0);
        return Msg(1, 0, Body(reply));
    };
    const TVariant docs = MakeVarArray(VarKind::Unknown, {TVariant(BuildBSONDocument({"a", 1})),
                                                          TVariant(BuildBSONDocument({"a", 2}))});
    struct TCase
    {
        const char *Name;
        QByteArray Incoming;
        const char *Message;
        int Documents;
    } cases[] = {
        {"two documents, cursor closed", cursorReply(docs, TVariant(int64_t(0))), nullptr, 2},
        {"batch of numbers", cursorReply(MakeVarArray(VarKind::Integer, {TVariant(1)}), TVariant(int64_t(0))),
         "MongoWire: malformed OP_MSG reply: cursor batch holds something other than documents", 0},
        {"text cursor id", cursorReply(docs, TVariant("x")),
         "MongoWire: malformed OP_MSG reply: cursor id is not an integer", 0},
        {"no cursor", Msg(1, 0, Body(BuildBSONDocument({"ok", 1.0}))), "MongoWire.Query: the reply carries no cursor",
         0},
        {"ok 0", Msg(1, 0, Body(BuildBSONDocument({"ok", 0.0, "errmsg", "bad filter", "code", 2}))),
         "MongoWire.Query: bad filter", 0},
        {"cursor not found", Msg(1, 0, Body(BuildBSONDocument({"ok", 0.0, "errmsg", "cursor id 5 not found", "code", 43}))),
         "MongoWire.Query: cursor not found", 0},
    };
    // Count stays 0 in every failing case, so each refusal must come before any document of the
    // batch is handed out.
    for (const TCase &c : cases) {
        TMongoWire wire(QStringLiteral("db"));
        wire.Attach(std::make_unique<TScriptedChannel>(c.Incoming, nullptr));
        wire.SetUseOpMsg(true);
        TMongoWireQuery query(wire);
        int count = 0;
        const QString message = MessageOf([&] {
            query.Query(QStringLiteral("c"), IBSONDocumentPtr());
            for (IBSONDocumentPtr doc = CreateBSONDocument(); query.Next(doc);)
                ++count;
        });
        EXPECT_EQ(message.toStdString(), c.Message ? std::string(c.Message) : std::string("<no error>")) << c.Name;
        EXPECT_EQ(count, c.Documents) << c.Name;
    }
}

// A code the server chose freely is read without overflow: one that is no
// whole 32-bit number is no code at all.
TEST(ModernMsgWire, ErrorCodesOutsideInt32AreNoCode)
{
    const struct
    {
        TVariant Code;
        int32_t Expected;
    } cases[] = {
        {TVariant(1e20), 0},         {TVariant(-1e20), 0},  {TVariant(std::nan("")), 0},
        {TVariant(43.5), 0},         {TVariant(43.0), 43},  {TVariant(int64_t(1) << 40), 0},
        {TVariant(int64_t(-7)), -7}, {TVariant(2147483647.0), 2147483647},
    };
    // A code counts only when it is a whole number that fits in 32 bits. So 43.0 gives 43 and
    // 2147483647.0, the largest int32, is kept, while 43.5, NaN, ±1e20 and 2^40 all give 0.
    for (const auto &c : cases) {
        TMemoryStream stream;
        // Only the reply half of the exchange is tested here, by reading the framed message
        // straight from a memory stream.
        stream.Assign(Msg(1, 0, Body(BuildBSONDocument({"ok", 0.0, "code", c.Code}))));
        EXPECT_EQ(ReadCommandReply(stream, 21).Code, c.Expected) << c.Code.ToString().toStdString();
    }
}

// An element whose declared length runs past its document, inside the batch.
TEST(ModernMsgWire, LengthsInsideTheReplyAreBounded)
{
    QByteArray reply = Encode(BuildBSONDocument({"cursor", "[", "id", TVariant(int64_t(0)), "firstBatch", "[", "]", "]",
                                                 "ok", 1.0}));
    // The key "firstBatch" is 10 bytes plus its terminating zero, so the offset plus 11 lands on
    // the int32 length of the empty array.
    const int at = reply.indexOf("firstBatch") + 11; // the array's length field
    // A length of 100000 points far past the end of the enclosing document, which is only a few
    // dozen bytes long.
    reply.replace(at, 4, Int32(100000));
    TMemoryStream stream;
    stream.Assign(Msg(1, 0, QByteArray(1, '\0') + reply));
    EXPECT_EQ(MessageOf([&] { ReadCommandReply(stream, 21); }),
              QStringLiteral("MongoWire: malformed OP_MSG reply: value runs past its document"));
}

TEST(ModernFindCommand, MapsLegacyQueries)
{
    // In these flat key/value lists, "[" opens a nested document and "]" closes it; for example,
    // {"$query", "[", "a", 1, "]"} yields {$query: {a: 1}}.
    auto doc = [](std::initializer_list<TVariant> items) { return BuildBSONDocument(items); };
    struct TCase
    {
        const char *Name;
        IBSONDocumentPtr Query;
        IBSONDocumentPtr Fields;
        int32_t Flags, Skip, NumberToReturn;
        const char *Expected; // or the error
    } cases[] = {
        {"no query", {}, {}, 0, 0, 0, "{find=String:c,filter={}}"},
        {"filter, projection, skip, batch", doc({"a", 1}), doc({"b", 1}), 0, 5, 111,
         "{find=String:c,filter={a=Integer:1},projection={b=Integer:1},skip=Integer:5,batchSize=Integer:111}"},
        {"empty projection left out", doc({"a", 1}), doc({}), 0, 0, 0, "{find=String:c,filter={a=Integer:1}}"},
        {"wrapped with order", doc({"$query", "[", "a", 1, "]", "$orderby", "[", "b", -1, "]"}), {}, 0, 0, 0,
         "{find=String:c,filter={a=Integer:1},sort={b=Integer:-1}}"},
        {"wrapped with hint and comment", doc({"$query", "[", "]", "$hint", "[", "x", 1, "]", "$comment", "hi"}), {}, 0,
         0, 0, "{find=String:c,filter={},hint={x=Integer:1},comment=String:hi}"},
        {"one batch (negative)", {}, {}, 0, 0, -7,
         "{find=String:c,filter={},limit=Integer:7,batchSize=Integer:7,singleBatch=Boolean:true}"},
        {"one document", {}, {}, 0, 0, 1,
         "{find=String:c,filter={},limit=Integer:1,batchSize=Integer:1,singleBatch=Boolean:true}"},
        {"legacy flags", {}, {}, 2 | 16 | 32 | 128 | 4, 0, 0,
         "{find=String:c,filter={},tailable=Boolean:true,noCursorTimeout=Boolean:true,awaitData=Boolean:true,"
         "allowPartialResults=Boolean:true}"},
        {"unknown modifier", doc({"$query", "[", "]", "$snapshot", true}), {}, 0, 0, 0,
         "MongoWire.Query: the query modifier \"$snapshot\" has no find-command equivalent"},
        {"$query not a document", doc({"$query", 5}), {}, 0, 0, 0, "MongoWire.Query: $query must hold a document"},
        {"field named query is a plain filter", doc({"query", 1}), {}, 0, 0, 0,
         "{find=String:c,filter={query=Integer:1}}"},
    };
    // Successes and refusals are compared as one text, so each Expected holds either the described
    // command or the error message.
    for (const TCase &c : cases) {
        QString got;
        try {
            got = Describe(BuildFindCommand(QStringLiteral("c"), c.Query, c.Fields, c.Flags, c.Skip, c.NumberToReturn));
        } catch (const EMongoQueryError &e) {
            got = e.Message();
        }
        EXPECT_EQ(got.toStdString(), std::string(c.Expected)) << c.Name;
    }
}

} // namespace
