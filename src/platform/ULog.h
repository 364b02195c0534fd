#pragma once

#include "platform/ULogger.h"

#include <QString>
#include <functional>

class TMemoryLogAppender;

// The process-wide registry of named loggers. Names are compared without
// regard to case; GetLogger() without a name is "Global". The registry and
// the diagnostic memory log (attached to Global at debug level) exist from
// first use to process end.
TLogger &GetLogger(const QString &name = QStringLiteral("Global"));

// A warning about the data of a run (something not copied, say): on the
// "cmdline" logger, which writes the run's log file on the command line,
// and on Global, the application's log.
void LogRunWarning(const QString &text);

// The diagnostic memory log of the Global logger (524,288 characters).
TMemoryLogAppender &DiagnosticMemoryLog();

// Current local time as "yyyy-MM-dd hh:mm:ss:zzz" (milliseconds after a colon).
QString LogTimestamp();

// Appends "[" + timestamp + "] " + text + CR LF to the file, under one
// process-wide lock. Does nothing for an empty file name; raises EInOutError
// when the file cannot be opened or written.
void AppendLogLine(const QString &fileName, const QString &text);

// Window-mode error logs: "exception.log" in the application data folder and
// a 1,024-character error memory log, both at error level on Global.
void StartLogging(const QString &appName);
void StopLogging();
TMemoryLogAppender *ErrorMemoryLog();  // null outside a window run

// Shows the error-report dialog (through the installed handler) with the
// context text when the error memory log holds any text, then clears it.
void ReportLoggedErrors(const QString &context);

// The window application installs the error-report dialog here.
using TErrorReportHandler = std::function<void(const QString &message)>;
void SetErrorReportHandler(TErrorReportHandler handler);
void ShowErrorReport(const QString &message);
