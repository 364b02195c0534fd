/*
 * Gives each RowLoop test a fresh MemoryRows registry of tables and sinks, a temporary bad-row
 * folder, a manual clock and one executor that keeps its state across runs within the test. The
 * session builders create memory-to-memory sessions through the memory factory and point their
 * source and destination options at named tables and sinks. Run attaches the session and the
 * recording outputers to the executor and executes it, so a test only arranges data first and
 * inspects Lines, Calls and the sinks afterwards.
 */
#pragma once

// Runs sessions over memory sources and sinks and records what the
// outputers receive.

#include "../session/MemoryRows.h"
#include "TestSupport.h"
#include "platform/UAppPaths.h"
#include "engine/UBatchOutputer.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "engine/UIterativeConverter.h"
#include "engine/ULogConvertOutputer.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USourceSetOptions.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// Puts each list item on its own line so that a failed comparison shows the two lists line by
// line.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{";
    for (const QString &text : list)
        *os << "\n  \"" << text.toStdString() << '"';
    *os << " }";
}

// The command line's outputer, its lines kept in memory.
class RecordingOutputer : public TLogConvertOutputer
{
public:
    // Every line the run writes, in the order written. Tests clear it between runs.
    QStringList Lines;
    void WriteLine(const QString &text) override { Lines << text; }
};

// Turns each batch callback into a short text of the call's name and its argument, so tests can
// compare the order of calls as one list.
class RecordingBatchOutputer : public TBatchOutputer
{
public:
    QStringList Calls;
    void SetItemSource(const QString &n) override { Calls << "source " + n; }
    void SetItemStatus(const QString &s) override { Calls << "status " + s; }
    void SetItemRows(int r) override { Calls << "rows " + QString::number(r); }
    void SetItemDest(const QString &n) override { Calls << "dest " + n; }
    void BeginBatch() override { Calls << "begin"; }
    void SetItemCount(int c) override { Calls << "count " + QString::number(c); }
    void EndBatch(int t) override { Calls << "end " + QString::number(t); }
    void ShowBatchMessage(const QString &t) override { Calls << "message " + t; }

    // Keeps only the per-item status calls, in item order.
    QStringList Statuses() const { return Calls.filter(QRegularExpression("^status ")); }
};

class RunFixture : public ::testing::Test
{
protected:
    // The clock is held still for the whole test, so every elapsed time prints as 00:00:00 and the
    // log lines can be compared exactly.
    TestSupport::ManualClock clock; // elapsed times read 00:00:00
    TestSupport::TempDir dir;
    MemoryRows::TMemorySessionObjectFactory factory;
    RecordingOutputer outputer;
    RecordingBatchOutputer batch;
    // One executor serves every Run of a test, which lets tests check that a stop does not survive
    // into the next Execute.
    TConvertSessionExecutor executor;

    void SetUp() override
    {
        // The registry is reset with the bad folder as its argument, and the folder is made
        // because the run writes bad files into it.
        MemoryRows::Reset(dir.Path("bad"));
        QDir().mkpath(dir.Path("bad"));
    }
    // The process-events hook is static, so a hook a test leaves behind would otherwise run in the
    // tests that follow.
    void TearDown() override { TIterativeConverter::SetProcessEventsHook({}); }

    // Both return references into the registry, so an assignment made here changes what the next
    // run reads or writes.
    static MemoryRows::Table &Table(const QString &name) { return MemoryRows::Tables()[name]; }
    static MemoryRows::Sink &Sink(const QString &name) { return MemoryRows::Sinks()[name]; }

    // A sink that takes the three columns of a numbered table.
    static MemoryRows::Sink &NumberedSink(const QString &name)
    {
        MemoryRows::Sink &sink = Sink(name);
        sink.Fields = {"id", "name", "qty"};
        return sink;
    }

    std::unique_ptr<TConvertSession> NewSession(const QString &convertType)
    {
        return factory.NewSession(TConvertTypeOptions::CreateFromConvertType(convertType));
    }

    // One memory table into one memory sink.
    std::unique_ptr<TConvertSession> OneItemSession(const QString &table, const QString &sink, int errorsToAllow = 0)
    {
        auto session = NewSession("MemoryToMemoryTable");
        Source(*session).TableName = table;
        Dest(*session).TableName = sink;
        session->MiscOptions().ErrorsToAllow = errorsToAllow;
        return session;
    }

    // Several memory tables into one shared sink.
    std::unique_ptr<TConvertSession> ManyToOneSession(const QStringList &tables, const QString &sink)
    {
        auto session = NewSession("MemorySetToMemoryTable");
        // The casts hold only for the "MemorySetToMemoryTable" type, whose source set options list
        // the tables of the run.
        auto &set = static_cast<TNItemSourceSetOptions &>(session->SourceSetOptions());
        static_cast<MemoryRows::TMemoryChoiceOptions &>(set.Choice()).Items = tables;
        Dest(*session).TableName = sink;
        return session;
    }

    static MemoryRows::TMemorySourceOptions &Source(TConvertSession &s)
    {
        return static_cast<MemoryRows::TMemorySourceOptions &>(s.SourceSetOptions().SourceOptions());
    }
    static MemoryRows::TMemoryDestOptions &Dest(TConvertSession &s)
    {
        return static_cast<MemoryRows::TMemoryDestOptions &>(s.DestSetOptions().DestOptions());
    }

    bool Run(TConvertSession &session, bool withBatch = false)
    {
        executor.SetSession(&session);
        executor.SetOutputer(&outputer);
        // The batch outputer is attached only for tests that check its calls.
        if (withBatch)
            executor.SetBatchOutputer(&batch);
        return executor.Execute();
    }
};
