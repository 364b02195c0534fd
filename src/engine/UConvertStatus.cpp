/*
 * Times each item's run with the platform clock and zeroes the counts at Start; Fire skips events
 * that are not set.
 */
#include "engine/UConvertStatus.h"

#include "platform/UClock.h"

double TConvertStatus::Now() { return TClock::Now(); }

void TConvertStatus::Start()
{
    ProcessedRows = 0;
    ErrorCount = 0;
    UnmatchedRows = 0;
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
    // After a run with errors, TotalRows keeps its earlier value.
    if (ProcessedRows != TotalRows && ErrorCount == 0)
        TotalRows = ProcessedRows;
}
