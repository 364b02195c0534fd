#pragma once

#include <QString>

// Settings of the SSH tunnel a target connection may go through. The
// password is plain in memory and enciphered wherever it is stored.
struct TSSHConnectionOption
{
    QString SSHHost;
    int SSHPort = 22;
    QString SSHUserName;
    bool SSHSavePassword = false;
    bool SSHPasswordEncrypted = false;
    QString SSHPassword;
};
