#pragma once

#include <QString>
#include <memory>

class TTaskSession;
class TSessionExecutor;
class TOutputer;

// Creates what running a session file needs: the session, its executor and
// the command-line outputer. The convert session factory fills this in.
class TSessionObjectFactory
{
public:
    virtual ~TSessionObjectFactory() = default;

    virtual bool IsSessionFile(const QString &fileName) const = 0;
    virtual std::unique_ptr<TTaskSession> LoadSession(const QString &fileName) = 0;
    virtual std::unique_ptr<TSessionExecutor> CreateExecutor(const QString &fileName) = 0;
    virtual std::unique_ptr<TOutputer> CreateCmdOutputer(const QString &fileName, const QString &logFile) = 0;
};

// The process-wide session object factory, set by the application object.
TSessionObjectFactory *SessionObjectFactory();
void SetSessionObjectFactory(TSessionObjectFactory *factory);
