/*
 * Each line goes to the file named by FFileName through AppendLogLine.
 */
#include "UFileLogAppender.h"

#include "ULog.h"

void TFileLogAppender::Append(const QString &line) { AppendLogLine(FFileName, line); }
