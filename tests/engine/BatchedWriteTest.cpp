#include "RunFixture.h"

#include "engine/UConvertStatus.h"
#include "engine/UGridDataConverter.h"

#include <functional>
#include <vector>

// A writer that sends its rows in batches must leave every trace a
// row-by-row writer leaves: the same rows written and committed, the same
// bad-row file, the same lines for the log and the same totals, wherever the
// bad rows, the error limit, a stop or a failed commit fall in a batch. Each
// case runs row by row and then in batches of four, and the two runs are
// compared.
using TestSupport::ReadFile;

namespace {

struct RunTrace
{
    QStringList Lines;
    QList<QStringList> Rows;
    QByteArray BadFile;
    int Processed = 0;
    int Errors = 0;
    int Unmatched = 0;
    QString LastError;
    int Flushes = 0;
};

} // namespace

class BatchedWrite : public RunFixture
{
protected:
    // Runs 30 numbered rows into a sink set up by `setUp`, in batches of
    // batchRows (0: row by row).
    RunTrace RunWith(int batchRows, int errorsToAllow, const std::function<void(MemoryRows::Sink &)> &setUp,
                     int stopAtRow = 0)
    {
        MemoryRows::Reset(dir.Path("bad"));
        outputer.Lines.clear();
        Table("t1") = MemoryRows::NumberedTable(30);
        MemoryRows::Sink &sink = NumberedSink("s1");
        setUp(sink);
        sink.BatchRows = batchRows;
        int rows = 0;
        TIterativeConverter::SetProcessEventsHook([&] {
            if (++rows == stopAtRow)
                executor.Stop();
        });
        auto session = OneItemSession("t1", "s1", errorsToAllow);
        Run(*session);
        TIterativeConverter::SetProcessEventsHook({});
        const TConvertStatus &status = executor.Converter().Status();
        RunTrace trace{outputer.Lines, Sink("s1").Rows, {}, status.ProcessedRows, status.ErrorCount,
                       status.UnmatchedRows, status.LastError, Sink("s1").Flushes};
        if (QFile::exists(dir.Path("bad/t1_bad.csv")))
            trace.BadFile = ReadFile(dir.Path("bad/t1_bad.csv"));
        MemoryRows::Sinks().erase("s1");
        return trace;
    }
};

TEST_F(BatchedWrite, BatchesLeaveTheTracesOfRowByRowWrites)
{
    // The ids are copied: an initializer_list's array ends with the case table's full expression.
    const auto failing = [](std::initializer_list<int> list) {
        return [ids = std::vector<int>(list)](MemoryRows::Sink &sink) {
            for (int id : ids)
                sink.WriteFailValues << "name" + QString::number(id);
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(MemoryRows::Sink &)> setUp;
        int errorsToAllow = 0;
        int stopAtRow = 0;
    } cases[] = {
        // Batches of four: rows 1-4, 5-8, 9-12, ...
        {"bad rows first, in the middle and last of batches", failing({1, 6, 12, 30})},
        {"a batch of nothing but bad rows", failing({5, 6, 7, 8})},
        {"every row bad",
         [](MemoryRows::Sink &sink) {
             for (int id = 1; id <= 30; ++id)
                 sink.WriteFailValues << "name" + QString::number(id);
         }},
        {"the error limit reached in the middle of a batch", failing({2, 5, 9, 10, 11, 20}), 3},
        {"the error limit reached at the first row of a batch", failing({2, 5, 9, 13, 14}), 3},
        {"the error limit reached by a value refused before the batch is sent",
         [](MemoryRows::Sink &sink) {
             sink.WriteFailValues = {"name2", "name5", "name9"};
             sink.RefusedValues = {"name10", "name21"};
         },
         3},
        {"a value refused among bad rows of a batch",
         [](MemoryRows::Sink &sink) {
             sink.WriteFailValues = {"name9", "name11"};
             sink.RefusedValues = {"name10"};
         }},
        {"stopped in the middle of a batch", failing({3}), 0, 14},
        {"stopped at the end of a batch", failing({3}), 0, 16},
        {"rows that match nothing",
         [](MemoryRows::Sink &sink) {
             sink.UnmatchedValues = {"name4", "name7", "name8"};
             sink.WriteFailValues = {"name6"};
         }},
        {"commits every ten rows kept, bad rows not counted",
         [](MemoryRows::Sink &sink) {
             sink.CommitEvery = 10;
             sink.WriteFailValues = {"name3", "name15"};
         }},
        {"a failed commit takes its transaction to the bad-row file",
         [](MemoryRows::Sink &sink) {
             sink.CommitEvery = 10;
             sink.FailingCommits = {2};
             sink.WriteFailValues = {"name12"};
         }},
        {"the error limit reached inside a transaction",
         [](MemoryRows::Sink &sink) {
             sink.CommitEvery = 10;
             sink.WriteFailValues = {"name4", "name13", "name14", "name15"};
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunTrace alone = RunWith(0, c.errorsToAllow, c.setUp, c.stopAtRow);
        const RunTrace batched = RunWith(4, c.errorsToAllow, c.setUp, c.stopAtRow);
        EXPECT_EQ(batched.Lines, alone.Lines);
        EXPECT_EQ(batched.Rows, alone.Rows);
        EXPECT_EQ(batched.BadFile, alone.BadFile);
        EXPECT_EQ(batched.Processed, alone.Processed);
        EXPECT_EQ(batched.Errors, alone.Errors);
        EXPECT_EQ(batched.Unmatched, alone.Unmatched);
        EXPECT_EQ(batched.LastError, alone.LastError);
        EXPECT_EQ(alone.Flushes, 0);
        EXPECT_GT(batched.Flushes, 0); // the batched run did send batches
    }
}
