#pragma once

#include "engine/USessionExecutor.h"

#include <QString>

class TConsole;
class TSessionObjectFactory;

// Runs one session file from the command line: loads it, reports to the log
// file (or, without one, to the console) and executes it.
class TConvertSessionCmdHandler
{
public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory *factory) : FFactory(factory) {}

    // console: standard error for the lines without a log file and for the
    // progress line on a terminal (borrowed; may be null).
    TRunOutcome Execute(const QString &sessionFile, const QString &logFile, TConsole *console = nullptr);

private:
    TSessionObjectFactory *FFactory;
};
