#pragma once

#include <QString>

class QLabel;

// The status label of a logon page: "Connecting ...", "Connected." in green,
// "Cannot Connect." in red, "Not Connected.".
enum class TLogonStatus { Connecting, Connected, CannotConnect, NotConnected };

void ShowLogonStatus(QLabel *label, TLogonStatus status);
