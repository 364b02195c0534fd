#pragma once

#include "engine/UProgressDisplay.h"

#include <QObject>
#include <QString>
#include <mutex>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

// A progress display that a run off the window thread can draw on: it keeps
// what was set (for the monitor's reads) and passes every change on as a
// signal, which reaches the page's controls on the window thread in the
// order the changes were made (from whichever thread).
class TQueuedProgressDisplay : public QObject, public TProgressDisplay
{
    Q_OBJECT
public:
    using QObject::QObject;

    int BarMaximum() const override;
    void SetBarMaximum(int maximum) override;
    void SetBarPosition(int position) override;
    QString StatusText() const override;
    void SetStatusText(const QString &text) override;
    void SetPercentText(const QString &text) override;
    void SetMessageText(const QString &text) override;

    // Shows the changes on these controls (any may be null); the label's
    // hint follows its text.
    void Bind(QProgressBar *bar, QLabel *status, QLabel *percent, QLabel *message);

signals:
    void BarMaximumChanged(int maximum);
    void BarPositionChanged(int position);
    void StatusTextChanged(const QString &text);
    void PercentTextChanged(const QString &text);
    void MessageTextChanged(const QString &text);

private:
    mutable std::mutex FLock;
    int FBarMaximum = 100;
    QString FStatusText;
};

// The run's output lines, passed on as signals like the display above.
class TQueuedOutputLines : public QObject, public TOutputLineList
{
    Q_OBJECT
public:
    using QObject::QObject;

    void Clear() override { emit Cleared(); }
    void Add(const QString &line) override { emit LineAdded(line); }

    void Bind(QPlainTextEdit *memo);

signals:
    void Cleared();
    void LineAdded(const QString &line);
};
