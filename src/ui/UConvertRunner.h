#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QThread;
class QWidget;
class TConvertSession;
class TConvertSessionExecutor;
class TProgressBatchOutputer;
class TProgressConvertOutputer;
class TQueuedOutputLines;
class TQueuedProgressDisplay;

// Runs a conversion session for a run page. The run goes on a thread of its
// own, so that the window stays live whatever the servers do; its progress
// and output reach the page through queued signals. Stop takes effect at the
// next row, and a wait on the source that outlasts kStopGraceMs is broken
// off (the source is connected again before the next run).
class TConvertRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStopGraceMs = 1000;

    // batchUnit: the plural noun of the items ("collections") of a run page
    // that also shows the progress over items; empty for one item.
    explicit TConvertRunner(const QString &batchUnit = QString(), QObject *parent = nullptr);
    // A run still going is stopped and waited for.
    ~TConvertRunner() override;

    TQueuedProgressDisplay &Display() const { return *FDisplay; }
    // Null without a batch unit.
    TQueuedProgressDisplay *BatchDisplay() const { return FBatchDisplay.get(); }
    TQueuedOutputLines &Output() const { return *FOutput; }
    TConvertSessionExecutor &Executor() const { return *FExecutor; }
    TProgressConvertOutputer &Outputer() const { return *FOutputer; }

    // Checks both connections (reconnecting where needed; a failure is
    // shown on parent and nothing runs), resets the outputer onto the
    // session's log file and starts the run. False when nothing was started.
    bool Start(TConvertSession &session, QWidget *parent);
    // Asks the run to stop; the output says "Stopped".
    void Stop();
    bool IsRunning() const { return FThread != nullptr; }
    // Whether the last run was stopped.
    bool WasStopped() const { return FStopRequested; }
    // Processes the window's events until the run has ended.
    void WaitForEnd();

signals:
    // On the window thread, after the run's last output line.
    void Finished();

private:
    void ThreadFinished();
    void BreakSourceWait();

    std::unique_ptr<TQueuedProgressDisplay> FDisplay;
    std::unique_ptr<TQueuedProgressDisplay> FBatchDisplay;
    std::unique_ptr<TQueuedOutputLines> FOutput;
    std::unique_ptr<TProgressConvertOutputer> FOutputer;
    std::unique_ptr<TProgressBatchOutputer> FBatchOutputer;
    std::unique_ptr<TConvertSessionExecutor> FExecutor;
    QThread *FThread = nullptr; // owned while the run goes
    bool FStopRequested = false;
};
