/*
 * Runs SQL for a window on a worker thread with a session of its own. Public calls post lambdas to
 * FContext, which lives on FThread, so the Do* methods run there one after another in the order
 * they were posted. Results go back through Deliver as queued calls on the receiver's thread.
 * FConnection and FQuery belong to the worker; only Cancel reaches FConnection from the caller's
 * thread, under FConnectionLock, and it raises FCancelled, which the worker checks between steps.
 * The destructor releases the session on the worker before joining the thread.
 */
#include "ui/USqlRunner.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Builds one grid row from the current record, one entry per field in field order: NULL becomes an
// invalid QVariant, a binary type its bytes, anything else its text.
TSqlRow ReadRow(TUniQuery &query)
{
    TSqlRow row;
    row.reserve(query.FieldCount());
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TUniField &field = query.Field(i);
        if (field.IsNull())
            row.append(QVariant());
        else if (IsBinaryFieldType(field.DataType()))
            row.append(field.AsBytes());
        else
            row.append(field.AsString());
    }
    return row;
}

} // namespace

TSqlRunner::TSqlRunner(const TUniConnection &settingsFrom, QObject *receiver, TSqlRunnerEvents events)
    : FProviderName(settingsFrom.ProviderName()), FServer(settingsFrom.Server()), FPort(settingsFrom.Port()),
      FUsername(settingsFrom.Username()), FPassword(settingsFrom.Password()), FDatabase(settingsFrom.Database()),
      FOptions(settingsFrom.SpecificOptions()), FReceiver(receiver), FEvents(std::move(events)),
      FThread(std::make_unique<QThread>()), FContext(std::make_unique<QObject>())
{
    FThread->setObjectName(QStringLiteral("SqlRunner"));
    FContext->moveToThread(FThread.get());
    FThread->start();
}

TSqlRunner::~TSqlRunner()
{
    // Cancel comes first so a statement still running is asked to stop; the cleanup posted next
    // would otherwise wait behind it.
    Cancel();
    // The session is closed on the thread that used it, then the thread ends.
    QThread *thread = FThread.get();
    Post([this, thread] {
        FQuery.reset();
        {
            std::lock_guard lock(FConnectionLock);
            FConnection.reset();
        }
        // The context is detached before the thread quits, since the unique_ptr deletes it later
        // on the destroying thread.
        FContext->moveToThread(nullptr);
        thread->quit();
    });
    FThread->wait();
}

void TSqlRunner::Post(std::function<void()> work)
{
    QMetaObject::invokeMethod(FContext.get(), std::move(work), Qt::QueuedConnection);
}

void TSqlRunner::Deliver(std::function<void()> event)
{
    // The receiver is held by QPointer, so once it is destroyed data() returns null and the event
    // is dropped.
    if (QObject *receiver = FReceiver.data())
        QMetaObject::invokeMethod(receiver, std::move(event), Qt::QueuedConnection);
}

void TSqlRunner::Cancel()
{
    // The flag is set before the driver cancel so the worker, seeing its statement fail, can
    // report the run as cancelled.
    FCancelled = true;
    std::lock_guard lock(FConnectionLock);
    if (FConnection)
        FConnection->Cancel();
}

void TSqlRunner::RunQuery(const QString &sql, bool counting, int firstRows)
{
    // A new run clears an earlier cancel; Fetch and CloseQuery leave the flag as it is.
    FCancelled = false;
    Post([this, sql, counting, firstRows] { DoRunQuery(sql, counting, firstRows); });
}

void TSqlRunner::RunScript(const QString &script)
{
    FCancelled = false;
    Post([this, script] { DoRunScript(script); });
}

void TSqlRunner::Fetch(int count)
{
    Post([this, count] { DoFetch(count); });
}

void TSqlRunner::CloseQuery()
{
    Post([this] {
        if (FQuery)
            FQuery->Close();
    });
}

void TSqlRunner::EnsureConnected()
{
    if (FConnection && FConnection->Connected())
        return;
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName(FProviderName);
    connection->SetServer(FServer);
    connection->SetPort(FPort);
    connection->SetUsername(FUsername);
    connection->SetPassword(FPassword);
    connection->SetDatabase(FDatabase);
    for (auto it = FOptions.cbegin(); it != FOptions.cend(); ++it)
        connection->SetSpecificOption(it.key(), it.value());
    connection->Connect();
    // The old query belonged to the replaced connection, so it is dropped first; the lock covers
    // only the swap, which is all Cancel has to see.
    FQuery.reset();
    std::lock_guard lock(FConnectionLock);
    FConnection = std::move(connection);
}

qint64 TSqlRunner::CountRows(const QString &sql)
{
    // The line break keeps a closing "-- comment" of the query out of the
    // parenthesis.
    TUniQuery count(FConnection.get());
    count.SetParamCheck(false);
    count.SetSQL(QStringLiteral("select count(*) from (") + sql + QStringLiteral("\n) q"));
    count.Open();
    // An empty result reads as zero rows instead of reading a field of no record.
    const qint64 rows = count.Eof() ? 0 : count.Field(0).AsLargeInt();
    count.Close();
    return rows;
}

void TSqlRunner::DoRunQuery(const QString &sql, bool counting, int firstRows)
{
    QElapsedTimer clock;
    clock.start();
    TSqlRunResult result;
    result.IsQuery = true;
    try {
        EnsureConnected();
        if (FCancelled)
            throw Exception(QStringLiteral("Cancelled by the user."));
        if (counting) {
            try {
                result.RecordCount = CountRows(sql);
            } catch (const Exception &error) {
                // A count stopped by Cancel ends the whole run; any other count failure only
                // leaves RecordCount at -1.
                if (FCancelled)
                    throw;
                // Not every query can be counted from outside; the query
                // itself decides whether the text is right.
                GetLogger().Debug(QStringLiteral("TSqlForm.RunSql count: ") + error.Message());
                result.RecordCount = -1;
            }
        }
        FQuery = std::make_unique<TUniQuery>(FConnection.get());
        FQuery->SetParamCheck(false);
        FQuery->SetFetchAll(false);
        FQuery->SetSQL(sql);
        // Open is tried at most twice: the retry happens only when the first failure's message,
        // trimmed, is exactly "Invalid expression"; any other error, or a second failure, goes to
        // the outer catch.
        for (int attempt = 0;; ++attempt) {
            try {
                FQuery->Open();
                break;
            } catch (const Exception &error) {
                // A driver's passing complaint about the text: once more.
                if (attempt > 0 || error.Message().trimmed() != QLatin1String("Invalid expression"))
                    throw;
            }
        }
        QList<TSqlColumn> columns;
        for (int i = 0; i < FQuery->FieldCount(); ++i)
            columns.append({FQuery->Field(i).Name(), FQuery->Field(i).DataType()});
        Deliver([events = FEvents, columns] {
            if (events.Opened)
                events.Opened(columns);
        });
        // The first rows are fetched in the same worker step, so the receiver gets Opened before
        // any Rows.
        DoFetch(firstRows);
    } catch (const Exception &error) {
        // The half-opened query is dropped, so a later Fetch finds no query and does nothing.
        FQuery.reset();
        result.IsQuery = false;
        result.Failed = true;
        result.Cancelled = FCancelled;
        result.Error = error.Message();
    }
    // Milliseconds to seconds, e.g. 1534 ms gives 1.534; Finished is sent after success and
    // failure alike.
    result.Seconds = clock.elapsed() / 1000.0;
    Deliver([events = FEvents, result] {
        if (events.Finished)
            events.Finished(result);
    });
}

void TSqlRunner::DoFetch(int count)
{
    if (!FQuery || !FQuery->Active())
        return;
    QList<TSqlRow> rows;
    bool atEnd = false;
    QString error;
    try {
        // A negative count reads to the end; with count 100 and 40 rows left, 40 rows are sent
        // with atEnd true.
        while (count < 0 || rows.size() < count) {
            if (FQuery->Eof()) {
                atEnd = true;
                break;
            }
            rows.append(ReadRow(*FQuery));
            FQuery->Next();
        }
        // After exactly count rows, atEnd is still true when the cursor has just reached the end.
        atEnd = atEnd || FQuery->Eof();
    } catch (const Exception &e) {
        // A row the database cannot deliver ends the result; what came
        // before stays in the grid.
        error = e.Message();
        atEnd = true;
        FQuery->Close();
    }
    Deliver([events = FEvents, rows, atEnd] {
        if (events.Rows)
            events.Rows(rows, atEnd);
    });
    if (!error.isEmpty())
        Deliver([events = FEvents, error] {
            if (events.StatementFailed)
                events.StatementFailed(error);
        });
}

void TSqlRunner::DoRunScript(const QString &script)
{
    QElapsedTimer clock;
    clock.start();
    TSqlRunResult result;
    qint64 total = 0;
    try {
        EnsureConnected();
        FQuery.reset();
        TUniScript runner(FConnection.get());
        runner.SetSQL(script);
        runner.SetAfterStatement([&](const QString &, qint64 rows) {
            if (rows <= 0)
                return;
            const qint64 before = total;
            total += rows;
            // Progress fires each time the total crosses a multiple of 1000: from 950, a statement
            // of 100 rows gives 1050, and 1050/1000 differs from 950/1000.
            if (total / 1000 != before / 1000)
                Deliver([events = FEvents, total] {
                    if (events.Progress)
                        events.Progress(total);
                });
            // Cancel is checked only after a statement that reported rows.
            if (FCancelled)
                throw Exception(QStringLiteral("Cancelled by the user."));
        });
        runner.SetOnError([&](const Exception &error, const QString &) {
            const QString message = error.Message();
            Deliver([events = FEvents, message] {
                if (events.StatementFailed)
                    events.StatementFailed(message);
            });
            return TErrorAction::Abort;
        });
        runner.Execute();
    } catch (const Exception &error) {
        const QString message = error.Message();
        Deliver([events = FEvents, message] {
            if (events.StatementFailed)
                events.StatementFailed(message);
        });
    }
    // A script's errors reach the receiver only through StatementFailed; Failed and IsQuery stay
    // false in its result.
    result.Cancelled = FCancelled;
    result.Affected = total;
    result.Seconds = clock.elapsed() / 1000.0;
    Deliver([events = FEvents, result] {
        if (events.Finished)
            events.Finished(result);
    });
}
