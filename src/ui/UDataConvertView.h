#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

// The control events of one part of a page. A controller registers the
// controls whose signals mean "the user changed something", and switches
// them off while it loads options into the controls, so that loading raises
// no change notifications. Views raise OnChange for the controller.
class TDataConvertView : public QObject
{
    Q_OBJECT
public:
    TDataConvertView();
    ~TDataConvertView() override;

    std::function<void()> OnChange;

    // Remembers the control under "componentName.eventName".
    void RegisterEvent(QObject *control, const QString &eventName);
    QStringList RegisteredEvents() const;
    void DisableEvents();
    void EnableEvents();
    bool EventsDisabled() const { return FDisabled; }

    virtual bool Validate() { return true; }
    void DoChange();

private:
    QList<QPair<QString, QPointer<QObject>>> FEvents;
    QList<bool> FWereBlocked;  // each control's own state before DisableEvents
    bool FDisabled = false;
};

// Switches a view's events off for its lifetime.
class TViewEventsOff
{
public:
    explicit TViewEventsOff(TDataConvertView *view);
    ~TViewEventsOff();
    TViewEventsOff(const TViewEventsOff &) = delete;
    TViewEventsOff &operator=(const TViewEventsOff &) = delete;

private:
    TDataConvertView *FView;
};
