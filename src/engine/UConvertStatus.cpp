#include "UConvertStatus.h"

#include <QElapsedTimer>

double TConvertStatus::Now()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void TConvertStatus::Start()
{
    ProcessedRows = 0;
    ErrorCount = 0;
    Message.clear();
    LastError.clear();
    StartTick = Now();
    Fire(OnStart);
}

void TConvertStatus::End()
{
    EndTick = Now();
    Fire(OnEnd);
}

void TConvertStatus::UpdateTotal()
{
    if (ProcessedRows != TotalRows && ErrorCount == 0)
        TotalRows = ProcessedRows;
}
