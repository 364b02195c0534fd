#pragma once

class TTaskSession;
class TOutputer;

// How a run ended, from best to worst; the command line's exit code tells it
// to a scheduler.
enum class TRunOutcome {
    Success,     // every item converted every row it read
    RowsRefused, // the run finished, but rows went to a bad-row file, items ended "Partly" or a source was missing
    Failed,      // an item failed, the error limit was exceeded, the run was stopped or broke off
};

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
    // The outcome of the last Execute.
    TRunOutcome Outcome() const { return FOutcome; }

protected:
    void SetOutcome(TRunOutcome outcome) { FOutcome = outcome; }

    TTaskSession *Session() const { return FSession; }
    TOutputer *Outputer() const { return FOutputer; }

private:
    TTaskSession *FSession = nullptr;
    TOutputer *FOutputer = nullptr;
    TRunOutcome FOutcome = TRunOutcome::Success;
};
