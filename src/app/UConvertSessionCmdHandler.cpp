/*
 * Runs one session file. The factory loads the session and creates an outputer for the log file
 * and an executor. The executor is wired to both before it runs, and all three are freed before
 * the outcome is returned.
 */
#include "app/UConvertSessionCmdHandler.h"

#include "app/USessionObjectFactory.h"
#include "engine/UOutputer.h"
#include "engine/USessionExecutor.h"
#include "session/UTaskSession.h"

TRunOutcome TConvertSessionCmdHandler::Execute(const QString &sessionFile, const QString &logFile, TConsole *console)
{
    std::unique_ptr<TTaskSession> session = FFactory->LoadSession(sessionFile);
    std::unique_ptr<TOutputer> outputer = FFactory->CreateCmdOutputer(sessionFile, logFile);
    outputer->SetConsole(console);
    std::unique_ptr<TSessionExecutor> executor = FFactory->CreateExecutor(sessionFile);
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    const bool completed = executor->Execute();
    // When Execute returns false, the executor's own Outcome is not consulted and Failed is
    // reported.
    const TRunOutcome outcome = completed ? executor->Outcome() : TRunOutcome::Failed;
    // Freed in this order: executor, outputer, session.
    executor.reset();
    outputer.reset();
    session.reset();
    return outcome;
}
