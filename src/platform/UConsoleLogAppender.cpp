/*
 * Forwards each log line to the borrowed console's WriteLine.
 */
#include "platform/UConsoleLogAppender.h"

#include "platform/UConsole.h"

void TConsoleLogAppender::Append(const QString &line) { FConsole.WriteLine(line); }
