// The Oracle binding layer alone: rows bound through TUniQuery and sent as
// arrays of 1,000 (one OCIStmtExecute with iters=1000 and OCI_BATCH_ERRORS)
// into the fake client library (tools/fakeoci), which answers at once; what
// is measured is what the provider spends per row binding, filling the
// arrays and reading the outcomes. Counters: rows/s, and the calls that
// would be round trips to a server (OCIStmtExecute, OCITransCommit) per
// 1,000 rows, counted from the fake library's call log on a logged pass.
//
// Needs the fake library: QM_FAKEOCI_LIBRARY, or libfakeoci.so next to
// qm_bench (ninja fakeoci qm_bench).

#include "platform/uni/UUniBatch.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniParam.h"
#include "platform/uni/UUniQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kBatchRows = 1000;

QString FakeOci()
{
    const QString fromEnvironment = qEnvironmentVariable("QM_FAKEOCI_LIBRARY");
    if (!fromEnvironment.isEmpty() && QFileInfo::exists(fromEnvironment))
        return fromEnvironment;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &path : {dir + "/libfakeoci.so", dir + "/tools/fakeoci/libfakeoci.so"})
        if (QFileInfo::exists(path))
            return path;
    return QString();
}

// Writes `batches` arrays of 1,000 rows of (ID number, NAME text, AMOUNT
// decimal text), committing after each; false when a row failed.
bool WriteRows(TUniConnection &connection, int batches, int &next)
{
    TUniQuery query(&connection);
    query.SetSQL(QStringLiteral("insert into HR.ORDERS (ID, NAME, AMOUNT) values (:ID, :NAME, :AMOUNT)"));
    query.Prepare();
    TUniParam &id = query.ParamByName(QStringLiteral("ID"));
    TUniParam &name = query.ParamByName(QStringLiteral("NAME"));
    TUniParam &amount = query.ParamByName(QStringLiteral("AMOUNT"));
    const QString names[] = {QStringLiteral("Ann Smith"), QStringLiteral("Bob Jones"), QStringLiteral("Eve Brown")};
    const QString amounts[] = {QStringLiteral("12.50"), QStringLiteral("1999.99"), QStringLiteral("0.01")};
    TUniBatchResult result;
    for (int b = 0; b < batches; ++b) {
        connection.StartTransaction();
        for (int row = 0; row < kBatchRows; ++row, ++next) {
            id.SetInteger(next);
            name.SetString(names[next % 3]);
            amount.SetDecimal(amounts[next % 3]);
            query.AddBatchRow();
        }
        query.ExecuteBatch(0, result);
        if (result.Failures() > 0)
            return false;
        connection.Commit();
    }
    return true;
}

void BM_OracleArrayBinding(benchmark::State &state)
{
    const QString library = FakeOci();
    if (library.isEmpty()) {
        state.SkipWithError("the fake OCI library is not built (ninja fakeoci)");
        return;
    }
    QTemporaryDir dir;
    qputenv("QUILLMERE_OCI_LIBRARY", library.toLocal8Bit());
    qputenv("FAKEOCI_SCRIPT", dir.filePath("oci.script").toLocal8Bit());
    QFile(dir.filePath("oci.script")).open(QIODevice::WriteOnly); // empty: every statement succeeds
    const auto connect = [] {
        auto connection = std::make_unique<TUniConnection>();
        connection->SetProviderName(QStringLiteral("Oracle"));
        connection->SetServer(QStringLiteral("dbhost:1521:orcl"));
        connection->SetUsername(QStringLiteral("scott"));
        connection->SetPassword(QStringLiteral("tiger"));
        connection->Connect();
        return connection;
    };

    // A logged pass of three arrays: the calls that reach the server.
    int next = 0;
    qputenv("FAKEOCI_LOG", dir.filePath("oci.log").toLocal8Bit());
    {
        auto connection = connect();
        if (!WriteRows(*connection, 3, next)) {
            state.SkipWithError("the fake refused a row");
            return;
        }
    }
    QFile log(dir.filePath("oci.log"));
    log.open(QIODevice::ReadOnly);
    // Counted from the first array on: the logon's own statements are not rows'.
    int calls = 0;
    bool rows = false;
    for (const QByteArray &line : log.readAll().split('\n')) {
        rows = rows || line.startsWith("OCIStmtExecute iters=1000 ");
        if (rows && (line.startsWith("OCIStmtExecute ") || line.startsWith("OCITransCommit")))
            ++calls;
    }
    const double perThousand = double(calls) / 3.0;
    qunsetenv("FAKEOCI_LOG");

    auto connection = connect();
    const int batches = int(state.range(0)) / kBatchRows;
    for (auto _ : state) {
        if (!WriteRows(*connection, batches, next)) {
            state.SkipWithError("the fake refused a row");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * batches * kBatchRows);
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * batches * kBatchRows,
                                                  benchmark::Counter::kIsRate);
    state.counters["round trips per 1000 rows"] = perThousand;
    qunsetenv("FAKEOCI_SCRIPT");
    qunsetenv("QUILLMERE_OCI_LIBRARY");
}
BENCHMARK(BM_OracleArrayBinding)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
