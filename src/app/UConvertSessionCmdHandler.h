#pragma once

#include <QString>

class TSessionObjectFactory;

// Runs one session file from the command line: loads it, reports to the log
// file and executes it.
class TConvertSessionCmdHandler
{
public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory *factory) : FFactory(factory) {}

    void Execute(const QString &sessionFile, const QString &logFile);

private:
    TSessionObjectFactory *FFactory;
};
