#pragma once

#include "engine/UConvertOutputer.h"

// The command line's outputer: errors, stop reasons and each item's end line
// go to the log file named by "logfile".
class TLogConvertOutputer : public TConvertOutputer
{
protected:
    void DoError(TConvertStatus &status) override;
    void DoMessage(TConvertStatus &status) override;
    void DoStart(TConvertStatus &) override {}
    // The source and destination descriptions, then
    // "<n> records    Elapsed: hh:mm:ss" and, after errors,
    // ".  <e> rows can not convert.".
    void DoEnd(TConvertStatus &status) override;
    void DoProgress(TConvertStatus &) override {}
};
