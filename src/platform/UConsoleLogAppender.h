#pragma once

#include "platform/ULogAppender.h"

class TConsole;

// Writes each line to standard error: the command-line log of a run
// without a log file.
class TConsoleLogAppender : public TLogAppender
{
public:
    // The console is borrowed and must outlive the appender.
    explicit TConsoleLogAppender(TConsole &console) : FConsole(console) {}

    void Append(const QString &line) override;

private:
    TConsole &FConsole;
};
