#pragma once

#include "engine/UConvertOutputer.h"

#include <memory>

class TTerminalProgress;

// The command line's outputer: errors, stop reasons and each item's end line
// go to the log file named by "logfile", or without one to standard error.
// On a terminal it also keeps a live progress line.
class TLogConvertOutputer : public TConvertOutputer
{
public:
    TLogConvertOutputer();
    ~TLogConvertOutputer() override;

    void SetConsole(TConsole *console) override;
    void BeginItem(const QString &name, int index, int count) override;

    // Row errors of one item shown on standard error; the rest are counted
    // in the item's end line and kept in the bad-row file.
    static constexpr int kConsoleRowErrors = 5;

protected:
    void DoError(TConvertStatus &status) override;
    void DoMessage(TConvertStatus &status) override;
    void DoStart(TConvertStatus &status) override;
    // The source and destination descriptions, then
    // "<n> records    Elapsed: hh:mm:ss" and, after errors,
    // ".  <e> rows can not convert.".
    void DoEnd(TConvertStatus &status) override;
    void DoProgress(TConvertStatus &status) override;

private:
    // False for a row error past the first few when the lines go to the console.
    bool ShowsError(const TConvertStatus &status);

    std::unique_ptr<TTerminalProgress> FProgress;
    int FSeenRowErrors = 0;
};
