// BSON decode and JSON encode throughput of the MongoDB client on a realistic
// 1 KB document, next to libbson decoding and walking the same bytes when the
// system has it (Debian's libbson-dev; loaded at run time so the build does
// not depend on it).

#include "mongo/UMemoryStream.h"
#include "mongo/bsonDoc.h"
#include "mongo/bsonUtils.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <dlfcn.h>

namespace {

// An order with nested objects, arrays of documents and the usual scalars.
const char *OrderJson = R"json({
  _id: "ObjectID(\"5f1e2d3c4b5a69788796a5b4\")", orderNo: 100234, createdAt: ISODate("2021-03-04T05:06:07.089Z"),
  status: "shipped", channel: "web", currency: "EUR", total: 1274.48, paid: true, weightKg: 3.25,
  customer: { id: 88231, name: "Jürgen Groß", email: "j.gross@example.com", phone: "+49 30 1234567",
    address: { street: "Hauptstraße 12", city: "Berlin", zip: "10115", country: "DE" }, tags: ["vip", "b2b", "newsletter"] },
  lines: [
    { sku: "A-1001", name: "Desk lamp", qty: 2, price: 19.99, discount: 0.0 },
    { sku: "B-2002", name: "Office chair", qty: 1, price: 249.5, discount: 10.0 },
    { sku: "C-3003", name: "Monitor 27 inch", qty: 2, price: 329.0, discount: 0.0 },
    { sku: "D-4004", name: "USB-C cable", qty: 5, price: 9.99, discount: 1.5 },
    { sku: "E-5005", name: "Keyboard", qty: 1, price: 89.0, discount: 0.0 }
  ],
  history: [
    { at: ISODate("2021-03-04T05:06:07.089Z"), status: "created", by: "web" },
    { at: ISODate("2021-03-04T06:00:00.000Z"), status: "paid", by: "psp" },
    { at: ISODate("2021-03-05T09:30:00.000Z"), status: "shipped", by: "warehouse-2" }
  ],
  notes: "Leave at the reception desk, second floor.", counters: [1, 2, 3, 5, 8, 13, 21, 34]
})json";

// Parses the JSON text and serializes the resulting document to BSON bytes, which all three
// benchmarks then decode or walk.
QByteArray OrderBson()
{
    TMemoryStream stream;
    JsonToBson(QString::fromUtf8(OrderJson))->Save(stream, false);
    return stream.ToByteArray();
}

// Loads every row into the same document, as the reader does.
void BM_BsonDecode(benchmark::State &state)
{
    // The bytes are built once outside the loop. Each iteration rewinds the stream and clears the
    // same document before loading, so values do not pile up and only the decode is timed.
    TMemoryStream stream;
    stream.Assign(OrderBson());
    const IBSONDocumentPtr doc = CreateBSONDocument();
    for (auto _ : state) {
        stream.SetPosition(0);
        doc->ClearValues();
        doc->Load(stream);
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetItemsProcessed(state.iterations());
    // Bytes per iteration are the whole serialized document, so the report also shows decode
    // throughput in bytes per second.
    state.SetBytesProcessed(state.iterations() * stream.Size());
    state.SetLabel(std::to_string(stream.Size()) + " bytes");
}
BENCHMARK(BM_BsonDecode);

void BM_BsonToJson(benchmark::State &state)
{
    TMemoryStream stream;
    stream.Assign(OrderBson());
    // The document is loaded once before the loop, so only BsonToJson's encoding is timed.
    const IBSONDocumentPtr doc = CreateBSONDocument();
    doc->Load(stream);
    for (auto _ : state)
        benchmark::DoNotOptimize(BsonToJson(doc));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BsonToJson);

// ---- libbson, through the few C functions a walk needs ----

// bson_t and bson_iter_t are 128-byte aligned records of at most that size.
struct alignas(128) TBsonRecord
{
    // Plain storage handed to libbson as a bson_t or bson_iter_t; this code only ever passes
    // pointers to it and never reads the bytes itself.
    unsigned char Bytes[256];
};

struct TLibbson
{
    // Every pointer stays null until Load resolves it with dlsym.
    bool (*InitStatic)(TBsonRecord *, const uint8_t *, size_t) = nullptr;
    bool (*IterInit)(TBsonRecord *, const TBsonRecord *) = nullptr;
    bool (*IterNext)(TBsonRecord *) = nullptr;
    int (*IterType)(const TBsonRecord *) = nullptr;
    bool (*IterRecurse)(const TBsonRecord *, TBsonRecord *) = nullptr;
    const char *(*IterKey)(const TBsonRecord *) = nullptr;
    const char *(*IterUtf8)(const TBsonRecord *, uint32_t *) = nullptr;
    double (*IterDouble)(const TBsonRecord *) = nullptr;
    int32_t (*IterInt32)(const TBsonRecord *) = nullptr;
    int64_t (*IterInt64)(const TBsonRecord *) = nullptr;
    int64_t (*IterDateTime)(const TBsonRecord *) = nullptr;
    bool (*IterBool)(const TBsonRecord *) = nullptr;

    static const TLibbson *Load()
    {
        // A function-local static, so the library is opened and its symbols resolved only once, on
        // the first call.
        static const TLibbson lib = [] {
            TLibbson l;
            // RTLD_NOW resolves every symbol as the library is opened; RTLD_LOCAL keeps its
            // symbols out of the process-wide namespace.
            void *h = dlopen("libbson-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!h)
                return l;
            // Casts the void pointer from dlsym to the field's own function-pointer type, taken
            // through decltype, so one lambda serves every signature.
            auto sym = [&](auto &fn, const char *name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name)); };
            sym(l.InitStatic, "bson_init_static");
            sym(l.IterInit, "bson_iter_init");
            sym(l.IterNext, "bson_iter_next");
            sym(l.IterType, "bson_iter_type");
            sym(l.IterRecurse, "bson_iter_recurse");
            sym(l.IterKey, "bson_iter_key");
            sym(l.IterUtf8, "bson_iter_utf8");
            sym(l.IterDouble, "bson_iter_double");
            sym(l.IterInt32, "bson_iter_int32");
            sym(l.IterInt64, "bson_iter_int64");
            sym(l.IterDateTime, "bson_iter_date_time");
            sym(l.IterBool, "bson_iter_bool");
            return l;
        }();
        // Availability is judged by bson_iter_bool alone. If the library could not be opened, or
        // that symbol is missing, callers get null and skip.
        return lib.IterBool ? &lib : nullptr;
    }

    // Visits every element and reads its key and value.
    uint64_t Walk(TBsonRecord &iter) const
    {
        // Every key and value read is folded into a sum that is returned, so the reads cannot be
        // optimized away. For example, `paid: true` adds the key's first byte plus 1.
        uint64_t sum = 0;
        while (IterNext(&iter)) {
            sum += uint8_t(IterKey(&iter)[0]);
            switch (IterType(&iter)) {
            case 0x01: sum += uint64_t(IterDouble(&iter)); break;
            case 0x02: {
                uint32_t len = 0;
                // For strings, both the first character and the length are read. Touching only the
                // pointer would not force libbson to decode them.
                sum += uint8_t(IterUtf8(&iter, &len)[0]) + len;
                break;
            }
            case 0x03:
            // Nested documents and arrays are walked recursively, using a child iterator that
            // lives on this frame's stack.
            case 0x04: {
                TBsonRecord child;
                if (IterRecurse(&iter, &child))
                    sum += Walk(child);
                break;
            }
            case 0x08: sum += IterBool(&iter); break;
            case 0x09: sum += uint64_t(IterDateTime(&iter)); break;
            case 0x10: sum += uint64_t(IterInt32(&iter)); break;
            case 0x12: sum += uint64_t(IterInt64(&iter)); break;
            default: break;
            }
        }
        return sum;
    }
};

// Mirrors BM_BsonDecode with libbson: each iteration initializes a record over the same bytes,
// starts a fresh iterator and walks the whole tree.
void BM_LibbsonDecodeAndWalk(benchmark::State &state)
{
    const TLibbson *lib = TLibbson::Load();
    if (!lib) {
        // The benchmark is reported as skipped, not failed, on systems without the library.
        state.SkipWithError("libbson-1.0.so.0 not installed");
        return;
    }
    const QByteArray bytes = OrderBson();
    for (auto _ : state) {
        TBsonRecord doc, iter;
        lib->InitStatic(&doc, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        lib->IterInit(&iter, &doc);
        benchmark::DoNotOptimize(lib->Walk(iter));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LibbsonDecodeAndWalk);

} // namespace
