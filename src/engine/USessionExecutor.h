#pragma once

class TTaskSession;
class TOutputer;

// Runs a conversion session and reports to an outputer. Neither the session
// nor the outputer is owned.
class TSessionExecutor
{
public:
    virtual ~TSessionExecutor() = default;

    virtual void SetSession(TTaskSession *session) { FSession = session; }
    virtual bool Execute() = 0;
    virtual void Stop() = 0;

    void SetOutputer(TOutputer *outputer) { FOutputer = outputer; }

protected:
    TTaskSession *Session() const { return FSession; }
    TOutputer *Outputer() const { return FOutputer; }

private:
    TTaskSession *FSession = nullptr;
    TOutputer *FOutputer = nullptr;
};
