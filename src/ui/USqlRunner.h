#pragma once

#include "platform/UFieldType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;
class TUniConnection;
class TUniQuery;

// One result column as the grid shows it.
struct TSqlColumn
{
    QString Name;
    TFieldType Type = ftUnknown;
};

// One fetched row: a QString per text value, a QByteArray per binary value,
// an invalid QVariant for NULL.
using TSqlRow = QVariantList;

// What a run ended with.
struct TSqlRunResult
{
    bool IsQuery = false;      // a result set is open in the grid
    bool Failed = false;       // the query could not be opened (Error says why)
    bool Cancelled = false;    // stopped by Cancel
    QString Error;
    qint64 Affected = 0;       // rows affected by the statements of a script
    qint64 RecordCount = -1;   // counted rows of the query; -1 when not counted
    double Seconds = 0;
};

// What the window is told, always on the window's thread.
struct TSqlRunnerEvents
{
    std::function<void(const QList<TSqlColumn> &)> Opened;
    std::function<void(const QList<TSqlRow> &, bool atEnd)> Rows;
    // The affected total has passed another thousand rows.
    std::function<void(qint64 total)> Progress;
    // A statement of a script failed; the script stops after it.
    std::function<void(const QString &message)> StatementFailed;
    std::function<void(const TSqlRunResult &)> Finished;
};

// Runs the SQL window's statements off the window thread, on a session of
// its own: a long statement leaves the window (and the rest of the
// application, whose connection it does not share) responsive, and Cancel
// can ask the server to stop it. The session logs on with the settings of
// the connection it was made from, at the first run.
//
// A query stays open after its run and hands out rows as Fetch asks for
// them, never all at once.
class TSqlRunner
{
public:
    // Events are delivered through the receiver's thread; none arrives after
    // the receiver is gone.
    TSqlRunner(const TUniConnection &settingsFrom, QObject *receiver, TSqlRunnerEvents events);
    // Cancels what runs, closes the session and ends the thread.
    ~TSqlRunner();
    TSqlRunner(const TSqlRunner &) = delete;
    TSqlRunner &operator=(const TSqlRunner &) = delete;

    // Runs a text: as one query that returns rows (opened, its first rows
    // fetched), or as a script of statements. With counting, the query's
    // rows are counted first; a count the database refuses is dropped and
    // the query runs without it.
    void RunQuery(const QString &sql, bool counting, int firstRows);
    void RunScript(const QString &script);
    // Fetches up to count more rows of the open query (all when count < 0).
    void Fetch(int count);
    void CloseQuery();
    // From the window's thread: stops the running statement.
    void Cancel();

    // The provider of the session ("Oracle", "PostgreSQL").
    const QString &ProviderName() const { return FProviderName; }

private:
    void Post(std::function<void()> work);
    void Deliver(std::function<void()> event);
    void EnsureConnected();
    void DoRunQuery(const QString &sql, bool counting, int firstRows);
    void DoRunScript(const QString &script);
    void DoFetch(int count);
    qint64 CountRows(const QString &sql);

    QString FProviderName;
    QString FServer;
    int FPort = 0;
    QString FUsername;
    QString FPassword;
    QString FDatabase;
    QMap<QString, QString> FOptions;

    QPointer<QObject> FReceiver;
    TSqlRunnerEvents FEvents;
    std::unique_ptr<QThread> FThread;
    std::unique_ptr<QObject> FContext;  // lives on FThread; work is posted to it

    // Worker-thread state.
    std::unique_ptr<TUniConnection> FConnection;
    std::unique_ptr<TUniQuery> FQuery;

    std::mutex FConnectionLock;  // guards FConnection's existence for Cancel
    std::atomic<bool> FCancelled{false};
};
