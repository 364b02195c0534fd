#include "app/UConvertSessionCmdHandler.h"

#include "engine/UOutputer.h"
#include "engine/USessionExecutor.h"
#include "app/USessionObjectFactory.h"
#include "session/UTaskSession.h"

void TConvertSessionCmdHandler::Execute(const QString &sessionFile, const QString &logFile)
{
    std::unique_ptr<TTaskSession> session = FFactory->LoadSession(sessionFile);
    std::unique_ptr<TOutputer> outputer = FFactory->CreateCmdOutputer(sessionFile, logFile);
    std::unique_ptr<TSessionExecutor> executor = FFactory->CreateExecutor(sessionFile);
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    executor->Execute();
    // Freed in this order: executor, outputer, session.
    executor.reset();
    outputer.reset();
    session.reset();
}
