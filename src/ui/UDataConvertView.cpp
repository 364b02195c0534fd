#include "ui/UDataConvertView.h"

TDataConvertView::TDataConvertView() = default;
TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::RegisterEvent(QObject *control, const QString &eventName)
{
    FEvents.append({control->objectName() + u'.' + eventName, control});
}

QStringList TDataConvertView::RegisteredEvents() const
{
    QStringList keys;
    for (const auto &entry : FEvents)
        keys << entry.first;
    return keys;
}

void TDataConvertView::DisableEvents()
{
    if (FDisabled)
        return;
    // A control's signals are its events: blocking them detaches every
    // handler at once and keeps them for EnableEvents.
    FWereBlocked.clear();
    for (const auto &entry : FEvents)
        FWereBlocked << (entry.second ? entry.second->blockSignals(true) : false);
    FDisabled = true;
}

void TDataConvertView::EnableEvents()
{
    if (!FDisabled)
        return;
    // In reverse, so that a control registered for two events ends as it was.
    for (qsizetype i = FEvents.size() - 1; i >= 0; --i)
        if (FEvents[i].second)
            FEvents[i].second->blockSignals(FWereBlocked.value(i));
    FDisabled = false;
}

void TDataConvertView::DoChange()
{
    if (OnChange && !FDisabled)
        OnChange();
}

TViewEventsOff::TViewEventsOff(TDataConvertView *view) : FView(view)
{
    if (FView)
        FView->DisableEvents();
}

TViewEventsOff::~TViewEventsOff()
{
    if (FView)
        FView->EnableEvents();
}
