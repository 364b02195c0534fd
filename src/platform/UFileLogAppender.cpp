/*
 * Each line goes to AppendLogLine under the file name held at that moment.
 */
#include "platform/UFileLogAppender.h"

#include "platform/ULog.h"

void TFileLogAppender::Append(const QString &line) { AppendLogLine(FFileName, line); }
