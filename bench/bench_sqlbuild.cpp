// Throughput of the SQL-file writer's per-row work: every value of every row
// becomes a literal and every row one statement, so rows/second is what a
// script run feels.
#include "targetdb/USqlCreator.h"
#include "targetdb/UTableStruct.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace
{

// Builds a six-column Oracle table description once. Each iteration then turns one row's six
// values into literals and renders the statement, so only per-row work is timed.
void BM_ScriptRows(benchmark::State &state)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("Oracle"));
    table.TableName = QStringLiteral("ORDERS");
    table.SetFieldNames({"ID", "CUSTOMER", "CREATED", "AMOUNT", "NOTE", "QTY"});
    table.FieldTypes.SetValue("ID", ftInteger);
    table.FieldTypes.SetValue("CUSTOMER", ftString);
    table.FieldTypes.SetValue("CREATED", ftDateTime);
    table.FieldTypes.SetValue("AMOUNT", ftFloat);
    table.FieldTypes.SetValue("NOTE", ftString);
    table.FieldTypes.SetValue("QTY", ftInteger);
    table.DateFormats.SetValue("CREATED", QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
    table.NullTexts.SetValue("NOTE", QStringLiteral("N/A"));

    TSqlCreator creator;
    creator.SetTableStruct(&table);
    // The template is taken once, outside the timed loop, so its construction is not part of the
    // per-row cost.
    const TSqlStatementTemplate statement = creator.GetScriptTemplate();
    const QList<QStringList> rows = {
        {"1", "O'Brien & Sons", "2023-01-05 12:00:00", "1,234.50", "first order", "3"},
        {"2", "Zoë", "1900-01-01", "(12.5)", "N/A", "NumberInt(7)"},
        {"3", "plain name", "sysdate", "7", "multi\r\nline", ""},
    };
    std::vector<TSqlLiteral> literals(6);
    QString out;
    std::int64_t count = 0;
    for (auto _ : state) {
        // count picks the sample row in turn (0, 1, 2, 0, ...) and becomes the items-processed
        // total, so the reported rate is rows per second.
        const QStringList &row = rows.at(count++ % rows.size());
        for (int i = 0; i < 6; ++i)
            literals[std::size_t(i)] = creator.ToSqlLiteral(i, row.at(i));
        statement.Render(literals, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_ScriptRows);

} // namespace
