// Replies of a MongoDB server, OP_REPLY and OP_MSG: framing, lengths,
// section kinds, checksums, command replies and cursor batches, read by the
// client operations that meet them (handshake, commands, count, ping, a
// cursor through its get-more requests).
//
// Input: one byte picking the protocol (bit 0), the operation (bits 1-3: 0
// handshake, 1 get, 2 command, 3 count, 4 ping, 5-7 cursor) and the
// cursor's batch size and limit (bits 4-7); one picking the size of the
// pieces the bytes arrive in; then the server's byte stream.
// The client numbers its requests from 1, so replies answer 1, 2, 3...

#include "FuzzSupport.h"
#include "ScriptedChannel.h"
#include "mongo/UMongoHandshake.h"
#include "mongo/mongoWire.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const size_t piece = size_t(data[1]) * 64 + 1;
    auto channel = std::make_unique<TScriptedChannel>(data + 2, size - 2, piece);
    TMongoWire wire(QStringLiteral("db"));
    wire.Attach(std::move(channel));
    wire.SetUseOpMsg(mode & 1);

    const QString collection = QStringLiteral("c");
    switch ((mode >> 1) & 7) {
    case 0: Fuzz::Expect([&] { MongoHandshake(wire, QStringLiteral("admin"), QStringLiteral("u")); }); break;
    case 1: Fuzz::Expect([&] { wire.Get(collection, BuildBSONDocument({"a", 1})); }); break;
    case 2: Fuzz::Expect([&] { wire.RunCommand(BuildBSONDocument({"listCollections", 1})); }); break;
    case 3: Fuzz::Expect([&] { wire.Count(collection); }); break;
    case 4: Fuzz::Expect([&] { wire.CheckPing(); }); break;
    default: {
        TMongoWireQuery cursor(wire);
        cursor.SetNumberToReturn((mode >> 4) & 3);
        cursor.SetLimit((mode >> 6) * 50);
        Fuzz::Expect([&] {
            cursor.Query(collection, BuildBSONDocument({"a", 1}));
            const IBSONDocumentPtr doc = CreateBSONDocument();
            while (cursor.Next(doc)) {
            }
        });
        break;
    }
    }
    return 0;
}
