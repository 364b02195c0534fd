// What the SQL window's grid costs when it opens a query over 100,000 rows on
// PostgreSQL: the time to the first 200 rows and the heap the open query
// holds, with rows read as they are fetched (the window's way) and with the
// whole result read at execution (the writer's way). Needs the PostgreSQL
// peer's settings (QM_PG_*, as scripts/peers.sh exports them).
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/UUniQuery.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

namespace
{

constexpr int kRows = 100000;
constexpr int kFirstBlock = 200;

bool Connect(TUniConnection &connection)
{
    if (qEnvironmentVariableIsEmpty("QM_PG_PORT"))
        return false;
    connection.SetProviderName(QStringLiteral("PostgreSQL"));
    connection.SetServer(qEnvironmentVariable("QM_PG_HOST"));
    connection.SetPort(qEnvironmentVariableIntValue("QM_PG_PORT"));
    connection.SetDatabase(qEnvironmentVariable("QM_PG_DATABASE"));
    connection.SetUsername(qEnvironmentVariable("QM_PG_USER"));
    connection.SetPassword(qEnvironmentVariable("QM_PG_PASSWORD"));
    connection.Connect();
    connection.ExecSQL(QStringLiteral("create table if not exists bench_sqlwindow as select g as id, "
                                      "'customer ' || g as customer, g * 1.5 as amount, now() as created "
                                      "from generate_series(1, %1) g").arg(kRows));
    return true;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_SqlWindowOpen(benchmark::State &state)
{
    const bool fetchAll = state.range(0) != 0;
    TUniConnection connection;
    if (!Connect(connection)) {
        state.SkipWithError("PostgreSQL is not running (scripts/peers.sh)");
        return;
    }
    double heldBytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TUniQuery query(&connection);
        query.SetFetchAll(fetchAll);
        query.SetSQL(QStringLiteral("select * from bench_sqlwindow order by id"));
        query.Open();
        int rows = 0;
        for (; rows < kFirstBlock && !query.Eof(); ++rows) {
            benchmark::DoNotOptimize(query.Field(1).AsString());
            query.Next();
        }
        heldBytes = double(HeapInUse() - before);
        query.Close();
        if (rows != kFirstBlock)
            state.SkipWithError("the table has too few rows");
    }
    state.counters["held_bytes"] = heldBytes;
}
BENCHMARK(BM_SqlWindowOpen)->ArgName("fetch_all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
