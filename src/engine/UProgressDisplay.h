#pragma once

#include <QString>

// The controls a progress monitor draws on: a bar and three labels. The
// window application implements it over its widgets, so the engine never
// touches the window toolkit. Setting a label's text also sets its hint.
class TProgressDisplay
{
public:
    virtual ~TProgressDisplay() = default;

    virtual int BarMaximum() const = 0;
    virtual void SetBarMaximum(int maximum) = 0;
    virtual void SetBarPosition(int position) = 0;
    virtual QString StatusText() const = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetPercentText(const QString &text) = 0;
    virtual void SetMessageText(const QString &text) = 0;
    virtual void Repaint() {}
};

// The lines of a run's text view.
class TOutputLineList
{
public:
    virtual ~TOutputLineList() = default;

    virtual void Clear() = 0;
    virtual void Add(const QString &line) = 0;
};
