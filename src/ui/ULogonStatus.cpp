/*
 * Shows a logon state on a label. Each state sets its text and either a green or red colour, or
 * clears the style sheet for the neutral states. The repaint draws the label at once instead of
 * waiting for the event loop's next paint.
 */
#include "ui/ULogonStatus.h"

#include <QLabel>

void ShowLogonStatus(QLabel *label, TLogonStatus status)
{
    switch (status) {
    case TLogonStatus::Connecting:
        label->setText(QStringLiteral("Connecting ..."));
        label->setStyleSheet(QString());
        break;
    case TLogonStatus::Connected:
        label->setText(QStringLiteral("Connected."));
        label->setStyleSheet(QStringLiteral("color: green"));
        break;
    case TLogonStatus::CannotConnect:
        label->setText(QStringLiteral("Cannot Connect."));
        label->setStyleSheet(QStringLiteral("color: red"));
        break;
    case TLogonStatus::NotConnected:
        label->setText(QStringLiteral("Not Connected."));
        label->setStyleSheet(QString());
        break;
    }
    label->repaint();
}
