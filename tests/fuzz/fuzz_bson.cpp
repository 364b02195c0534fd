// BSON documents as a server sends them: decoding, the row texts the
// MongoDB reader makes of each value, JSON text, writing back, and the
// Extended JSON a document that cannot be converted leaves in the bad-row
// file.

#include "FuzzSupport.h"
#include "mongo/UBsonRawJson.h"
#include "mongo/UMemoryStream.h"
#include "mongo/UMongoReader.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

namespace {

void Render(const IBSONDocumentPtr &doc)
{
    const TVariant pairs = doc->ToPairArray();
    const auto &items = pairs.AsArray().Items();
    for (size_t i = 1; i < items.size(); i += 2)
        Fuzz::Expect([&] { MongoValueText(items[i]); });
    Fuzz::Expect([&] { BsonToJson(doc); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made from the bytes alone, for a document the classes below refused:
    // it must never fail, so any exception is a finding.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RawBsonToJson(bytes);
    RawBsonKeys(bytes);

    TMemoryStream stream;
    stream.Assign(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    // The reader loads row after row into one document: the second load
    // reuses the slots and embedded documents of the first.
    const IBSONDocumentPtr doc = CreateBSONDocument();
    bool loaded = false;
    Fuzz::Expect([&] {
        doc->Load(stream);
        loaded = true;
    });
    Render(doc);
    stream.SetPosition(0);
    doc->ClearValues();
    Fuzz::Expect([&] { doc->Load(stream); });
    Render(doc);
    if (!loaded)
        return 0;

    // What was read and written again must read back.
    TMemoryStream copy;
    bool saved = false;
    Fuzz::Expect([&] {
        doc->Save(copy, true);
        saved = true;
    });
    if (saved) {
        copy.SetPosition(0);
        try {
            CreateBSONDocument()->Load(copy);
        } catch (const Exception &e) {
            std::fprintf(stderr, "a saved document does not load: %s\n", qPrintable(e.Message()));
            std::abort();
        }
    }
    return 0;
}
