// The row loop over an in-memory source of 1,000,000 rows x 10 columns and a
// sink that drops every value: the cost the engine adds to each row.

#include "session/U1ItemDestSetOptions.h"
#include "session/U1ItemSourceSetOptions.h"
#include "session/U1To1ItemMapOptions.h"
#include "session/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertStatus.h"
#include "session/UConvertTypeOptions.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "session/UDestOptions.h"
#include "engine/UGridDataConverter.h"
#include "engine/ULogConvertOutputer.h"
#include "session/USourceOptions.h"

#include <benchmark/benchmark.h>

namespace {

// Width of every row: the reader's value array, its ColumnCount and the writer's field list are
// all sized from this, so source and destination columns pair up one to one.
constexpr int kColumns = 10;

// Hands out the same ten texts for every row, as a reader holding one
// decoded row would.
class GeneratedReader : public TDataReader
{
public:
    // Last valid record number; records are numbered from 1. BM_RowLoop sets it before each
    // Execute, and HasNext and Next compare the current record against it.
    int Rows = 0;

    QString ClassName() const override { return QStringLiteral("GeneratedReader"); }
    // Builds the ten texts once per open and rewinds to record 1, so a reader that is opened again
    // replays from the first row.
    void Open() override
    {
        for (int i = 0; i < kColumns; ++i)
            FValues[i] = QStringLiteral("value %1 of a row").arg(i);
        SetRecNo(1);
    }
    void Close() override {}
    // Indexes of zero or below leave the current record unchanged.
    void GotoIndex(int row) override
    {
        if (row > 0)
            SetRecNo(row);
    }
    bool HasNext() override { return RecNo() <= Rows; }
    // Advances first, then reports whether the new record is still in range. With Rows = 3, a call
    // from record 3 moves to 4 and returns false, so exactly three rows are read.
    bool Next() override
    {
        SetRecNo(RecNo() + 1);
        return RecNo() <= Rows;
    }
    QString ColumnName(int index) const override { return QStringLiteral("c%1").arg(index); }
    // Returns a reference into FValues, so no text is built per row. The index is not checked;
    // callers pass 0 to kColumns - 1.
    const QString &ColumnValue(int index) override { return FValues[index]; }
    int CalcTotalRows() override { return Rows; }
    int ColumnCount() const override { return kColumns; }
    QString GetDesc() const override { return QStringLiteral("generated"); }
    QString GetBadFileName() const override { return QStringLiteral("/tmp/bench_bad.csv"); }

private:
    QString FValues[kColumns];
};

class NullWriter : public TDataWriter
{
public:
    QString ClassName() const override { return QStringLiteral("NullWriter"); }
    QStringList GetFields() const override
    {
        QStringList fields;
        for (int i = 0; i < kColumns; ++i)
            fields << QStringLiteral("c%1").arg(i);
        return fields;
    }
    // Touching the value's size through DoNotOptimize keeps the compiler from discarding the
    // write, while nothing is stored.
    void SetValue(int, const QString &value) override { benchmark::DoNotOptimize(value.size()); }
};

class GeneratedSourceOptions : public TSourceOptions
{
public:
    QString ClassName() const override { return QStringLiteral("GeneratedSourceOptions"); }
    void ConfigDataReader() override {}
    QString GetSourceText() const override { return QStringLiteral("generated"); }
    QString GetSourceItemName() const override { return QStringLiteral("generated"); }
    void SetSourceItemName(const QString &) override {}

protected:
    // The only reader these options produce, which is what lets BM_RowLoop cast DataReader() to
    // GeneratedReader.
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<GeneratedReader>(); }
};

class NullDestOptions : public TDestOptions
{
public:
    QString ClassName() const override { return QStringLiteral("NullDestOptions"); }
    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    // The writer is a member, so only a pointer is handed over; these options must outlive every
    // use of it.
    void PrepareDataWriter() override { SetDataWriter(&FWriter); }
    QString GetDestText() const override { return QStringLiteral("null"); }
    QString GetDestItemName() const override { return QStringLiteral("null"); }
    void FieldsFromSource() override {}

private:
    NullWriter FWriter;
};

void BM_RowLoop(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    auto source = std::make_unique<GeneratedSourceOptions>();
    // Taken before `source` is moved into the session. Moving a unique_ptr leaves the pointed-to
    // options object in place, so this pointer still refers to that object.
    auto *reader = static_cast<GeneratedReader *>(source->DataReader());
    TConvertSession session(
        std::make_unique<TConvertTypeOptions>(TConvertTypeOptions::CreateFromConvertType("GeneratedToNull")),
        std::make_unique<T1ItemSourceSetOptions>(QStringLiteral("Generated"), std::move(source)),
        std::make_unique<T1ItemDestSetOptions>(QStringLiteral("Null"), std::make_unique<NullDestOptions>()),
        std::make_unique<T1To1ItemMapOptions>());
    TLogConvertOutputer outputer;  // no file: the command line without a log
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    for (auto _ : state) {
        // Reset on every iteration, so each Execute converts the same number of rows.
        reader->Rows = rows;
        executor.Execute();
        // Any row that is dropped or skipped makes the count differ, and the run is flagged
        // instead of reporting a misleading time.
        if (executor.Converter().Status().ProcessedRows != rows)
            state.SkipWithError("not every row was converted");
    }
    // Counting rows rather than iterations makes the report read as rows per second.
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

// One run of 1,000,000 rows, shown in milliseconds.
BENCHMARK(BM_RowLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
