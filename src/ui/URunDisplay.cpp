/*
 * Lets a run on another thread report progress and output lines to the page's widgets. Each setter
 * emits a signal. Bind connects those signals with queued connections, so the widgets are updated
 * on the thread of the bound widgets. The bar maximum and status text are also stored under a
 * mutex so they can be read back at any time. The position, percent and message text are only
 * signalled, never stored.
 */
#include "ui/URunDisplay.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

int TQueuedProgressDisplay::BarMaximum() const
{
    // The lock keeps the read consistent with a setter running on another thread.
    std::lock_guard guard(FLock);
    return FBarMaximum;
}

void TQueuedProgressDisplay::SetBarMaximum(int maximum)
{
    {
        std::lock_guard guard(FLock);
        FBarMaximum = maximum;
    }
    emit BarMaximumChanged(maximum);
}

// The position is not stored, so nothing can read it back.
void TQueuedProgressDisplay::SetBarPosition(int position) { emit BarPositionChanged(position); }

QString TQueuedProgressDisplay::StatusText() const
{
    std::lock_guard guard(FLock);
    return FStatusText;
}

void TQueuedProgressDisplay::SetStatusText(const QString &text)
{
    {
        std::lock_guard guard(FLock);
        FStatusText = text;
    }
    emit StatusTextChanged(text);
}

void TQueuedProgressDisplay::SetPercentText(const QString &text) { emit PercentTextChanged(text); }

void TQueuedProgressDisplay::SetMessageText(const QString &text) { emit MessageTextChanged(text); }

namespace {
void ShowText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
}
} // namespace

void TQueuedProgressDisplay::Bind(QProgressBar *bar, QLabel *status, QLabel *percent, QLabel *message)
{
    if (bar) {
        // The stored maximum is applied now, so a maximum set before binding is not lost.
        bar->setMaximum(BarMaximum());
        // Using the bar as the context object removes the connection when the bar is destroyed.
        // Queued delivery lets the lambda run on the bar's thread.
        connect(this, &TQueuedProgressDisplay::BarMaximumChanged, bar, [bar](int maximum) {
            // 0 makes the bar a busy indicator, which is what an unknown total is.
            bar->setMaximum(maximum);
        }, Qt::QueuedConnection);
        connect(this, &TQueuedProgressDisplay::BarPositionChanged, bar, &QProgressBar::setValue, Qt::QueuedConnection);
    }
    if (status)
        connect(this, &TQueuedProgressDisplay::StatusTextChanged, status, [status](const QString &t) { ShowText(status, t); }, Qt::QueuedConnection);
    if (percent)
        connect(this, &TQueuedProgressDisplay::PercentTextChanged, percent, [percent](const QString &t) { ShowText(percent, t); }, Qt::QueuedConnection);
    if (message)
        connect(this, &TQueuedProgressDisplay::MessageTextChanged, message, [message](const QString &t) { ShowText(message, t); }, Qt::QueuedConnection);
}

void TQueuedOutputLines::Bind(QPlainTextEdit *memo)
{
    // There is no null check here, so memo must be a valid widget. Queued delivery keeps Clear and
    // Add in the order they were called.
    connect(this, &TQueuedOutputLines::Cleared, memo, &QPlainTextEdit::clear, Qt::QueuedConnection);
    connect(this, &TQueuedOutputLines::LineAdded, memo, &QPlainTextEdit::appendPlainText, Qt::QueuedConnection);
}
