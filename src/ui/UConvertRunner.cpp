/*
 * Runs a conversion on a worker QThread and hands the end of the run back to the window thread.
 * The constructor chains the queued display and output to the convert outputer and gives that
 * outputer to the executor. A batch display and outputer are chained in only when a batch unit is
 * given. Start checks both connections, resets the outputer and starts the thread. Stop asks the
 * executor to stop, and after kStopGraceMs it interrupts a source wait that is still pending. When
 * the thread ends, a queued ThreadFinished deletes it and emits Finished, which is what WaitForEnd
 * waits for.
 */
#include "ui/UConvertRunner.h"

#include "engine/UConvertSessionExecutor.h"
#include "engine/UGUIProgressMonitor.h"
#include "engine/UProgressBatchOutputer.h"
#include "engine/UProgressConvertOutputer.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDialogService.h"
#include "ui/URunDisplay.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

TConvertRunner::TConvertRunner(const QString &batchUnit, QObject *parent)
    : QObject(parent), FDisplay(std::make_unique<TQueuedProgressDisplay>()),
      FOutput(std::make_unique<TQueuedOutputLines>()), FOutputer(std::make_unique<TProgressConvertOutputer>()),
      FExecutor(std::make_unique<TConvertSessionExecutor>())
{
    FOutputer->SetControls(FDisplay.get(), FOutput.get());
    FExecutor->SetOutputer(FOutputer.get());
    if (!batchUnit.isEmpty()) {
        FBatchDisplay = std::make_unique<TQueuedProgressDisplay>();
        FBatchOutputer = std::make_unique<TProgressBatchOutputer>(batchUnit);
        FBatchOutputer->SetControls(FBatchDisplay.get());
        FExecutor->SetBatchOutputer(FBatchOutputer.get());
    }
}

TConvertRunner::~TConvertRunner()
{
    // The destructor does not give a grace period: it breaks the source wait at once so that the
    // wait below can return. If Stop was already called, it returns early, and only the interrupt
    // and the wait run.
    if (FThread) {
        Stop();
        BreakSourceWait();
        FThread->wait();
        delete FThread;
    }
}

bool TConvertRunner::Start(TConvertSession &session, QWidget *parent)
{
    if (FThread)
        return false;
    // Without a target factory, there is no target connection check.
    if (TDBObjectFactory *target = DBObjectFactory(); target && !target->GetLogon().EnsureConnected()) {
        TDialogService::Error(parent, QStringLiteral("Can not connect to the target database, please log on again."));
        return false;
    }
    if (TMongoObjectFactory *source = MongoObjectFactory()) {
        TMongoConnection &connection = source->GetConnection();
        // A stop that broke off a wait left the wire broken.
        if (!connection.HasOpenWire()) {
            try {
                connection.Connect();
            } catch (const std::exception &e) {
                TDialogService::Error(parent, QStringLiteral("Can not connect to the MongoDB database: ") +
                                                  ExceptionMessage(e));
                return false;
            }
        }
        // Clears an interrupt left by an earlier stop, so that it cannot break off this new run.
        connection.ClearInterrupt();
    }

    // Resetting the flag makes WasStopped describe this run only.
    FStopRequested = false;
    FOutputer->SetOutputFile(session.MiscOptions().LogFile);
    FOutputer->Start();
    FOutputer->Monitor().SetMessage(QStringLiteral("Converting..."));
    FExecutor->SetSession(&session);
    // The lambda captures the raw executor pointer. This holds because the destructor waits for
    // the thread before the members are destroyed.
    TConvertSessionExecutor *executor = FExecutor.get();
    FThread = QThread::create([executor] { executor->Execute(); });
    FThread->setObjectName(QStringLiteral("ConvertRun"));
    // QThread emits finished on the worker thread. The queued connection runs ThreadFinished on
    // the runner's own thread, where deleting the thread object and emitting Finished are done.
    connect(FThread, &QThread::finished, this, &TConvertRunner::ThreadFinished, Qt::QueuedConnection);
    FThread->start();
    return true;
}

void TConvertRunner::Stop()
{
    // A repeated Stop, or a Stop with no run, does nothing, so only one grace timer is ever
    // started per run.
    if (!FThread || FStopRequested)
        return;
    FStopRequested = true;
    try {
        FExecutor->Stop();
    } catch (const std::exception &e) {
        // The log file refused the "Stopped" line; the run stops all the same.
        GetLogger().Error(QStringLiteral("TConvertRunner.Stop, ") + ExceptionMessage(e));
    }
    // For example, a run still waiting 1000 ms after Stop gets its source wait interrupted. A run
    // that has already ended has a null FThread, and a new run started within the grace period has
    // reset FStopRequested, so in both cases nothing is interrupted.
    QTimer::singleShot(kStopGraceMs, this, [this] {
        if (FThread && FStopRequested)
            BreakSourceWait();
    });
}

void TConvertRunner::BreakSourceWait()
{
    if (TMongoObjectFactory *source = MongoObjectFactory()) {
        GetLogger().Debug(QStringLiteral("TConvertRunner: the stopped run still waits; its source wait is broken off"));
        source->GetConnection().Interrupt();
    }
}

void TConvertRunner::ThreadFinished()
{
    // The thread may still be returning from its finished signal; the wait makes sure it has fully
    // ended before it is deleted.
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    emit Finished();
}

void TConvertRunner::WaitForEnd()
{
    // With no run, this returns at once. Finished is emitted only from the queued ThreadFinished,
    // which needs this loop to be running, so it cannot fire before exec starts.
    if (!FThread)
        return;
    QEventLoop loop;
    connect(this, &TConvertRunner::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}
