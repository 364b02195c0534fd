/*
 * Routes each status event to this outputer's matching Do handler, once SetStatus has given a
 * status; the captured this must stay alive while events fire.
 */
#include "engine/UConvertOutputer.h"

#include "engine/UConvertStatus.h"

void TConvertOutputer::Attach()
{
    if (!FStatus)
        return;
    FStatus->OnError = [this](TConvertStatus &s) { DoError(s); };
    FStatus->OnMessage = [this](TConvertStatus &s) { DoMessage(s); };
    FStatus->OnStart = [this](TConvertStatus &s) { DoStart(s); };
    FStatus->OnEnd = [this](TConvertStatus &s) { DoEnd(s); };
    FStatus->OnProgress = [this](TConvertStatus &s) { DoProgress(s); };
}
