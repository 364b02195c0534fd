#pragma once

#include <QString>

// The help pages: HTML files under the "help" folder of the documentation,
// opened with the system's browser.

// The folder holding index.html; empty when no help is installed.
QString HelpFolder();
// Opens a topic ("logon/mongo_logon.html"); an empty topic opens the index.
// Without installed help it says where the pages would be.
void OpenHelpTopic(const QString &topic);
