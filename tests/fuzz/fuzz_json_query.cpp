// Query texts a user types: JSON with the shell's forms (unquoted keys,
// ISODate, new Date), the find text with its filter, projection and chained
// calls, free shell text for the query window, and JSON re-indenting. The
// server side answers every request with one document.

#include "FuzzSupport.h"
#include "ScriptedChannel.h"
#include "mongo/UMemoryStream.h"
#include "mongo/UMongoUtil.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoWire.h"

#include <QStringList>
#include <QtEndian>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

namespace {

// An OP_REPLY to requestId holding {ok: 1, retval: 1, a: "x"}, no cursor.
QByteArray ReplyTo(int32_t requestId)
{
    TMemoryStream body;
    BuildBSONDocument({"ok", 1.0, "retval", 1, "a", "x"})->Save(body, false);
    QByteArray reply(36, '\0');
    qToLittleEndian<int32_t>(int32_t(36 + body.Size()), reply.data());
    qToLittleEndian<int32_t>(requestId, reply.data() + 8);
    qToLittleEndian<int32_t>(MongoOp::Reply, reply.data() + 12);
    qToLittleEndian<int32_t>(1, reply.data() + 32); // numberReturned
    return reply + body.ToByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Fuzz::Text(data, size);

    Fuzz::Expect([&] { BsonToJson(JsonToBson(text)); });
    // A repeated key merges into the document already there.
    Fuzz::Expect([&] {
        const IBSONDocumentPtr doc = BuildBSONDocument({"a", "[", "b", 1, "]", "c", 2});
        JsonToBson(text, doc);
        BsonToJson(doc);
    });
    Fuzz::Expect([&] { PrettyJson(text); });
    Fuzz::Expect([&] { ParseIsoDateText(text); });
    Fuzz::Expect([&] { ParseNewDateText(text); });

    QByteArray pending;
    auto channel = std::make_unique<TScriptedChannel>(nullptr, 0, 1 << 20);
    TScriptedChannel *server = channel.get();
    server->OnSend = [&](const char *request, int64_t length) {
        if (length >= 16 && qFromLittleEndian<int32_t>(request + 12) != MongoOp::KillCursors) {
            pending = ReplyTo(qFromLittleEndian<int32_t>(request + 4));
            server->Feed(reinterpret_cast<const uint8_t *>(pending.constData()), size_t(pending.size()));
        }
    };
    TMongoWire wire(QStringLiteral("db"));
    wire.Attach(std::move(channel));
    QStringList list;
    Fuzz::Expect([&] { ExecuteShellQuery(wire, text, list, 5); });
    Fuzz::Expect([&] {
        TMongoWireQuery cursor(wire);
        ParseFindQuery(cursor, text);
    });
    return 0;
}
