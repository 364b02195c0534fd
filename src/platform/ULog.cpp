/*
 * Keeps one registry, built lazily, that maps lower-cased names to shared loggers and owns the
 * appenders those loggers borrow. The diagnostic memory log is attached to Global when the
 * registry is first built. StartLogging adds the error-level file and memory appenders to Global,
 * and StopLogging detaches them before freeing them, so no logger keeps a pointer to a freed
 * appender. ReportLoggedErrors checks the error memory log, passes the context to the installed
 * handler and then empties the log. AppendLogLine writes separate log files and is serialised by
 * its own lock.
 */
#include "platform/ULog.h"

#include "platform/UFileLogAppender.h"
#include "platform/UMemoryLogAppender.h"
#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <memory>
#include <mutex>

namespace {

constexpr int kDiagnosticCapacity = 524288;
constexpr int kErrorMemoryCapacity = 1024;

// Loggers are held by shared pointer, so the reference that Get returns keeps pointing at the same
// object when the hash grows.
struct LogRegistry
{
    std::mutex lock;
    QHash<QString, std::shared_ptr<TLogger>> loggers;  // keyed by lower-cased name
    TMemoryLogAppender diagnostic{kDiagnosticCapacity};
    std::unique_ptr<TFileLogAppender> errorFile;
    std::unique_ptr<TMemoryLogAppender> errorMemory;
    TErrorReportHandler reportHandler;

    LogRegistry() { Get(QStringLiteral("Global")).AddAppender(&diagnostic); }

    TLogger &Get(const QString &name)
    {
        std::lock_guard guard(lock);
        // The first spelling wins: after Get("CmdLine"), Get("cmdline") returns that same logger,
        // which is still named "CmdLine".
        const QString key = name.toLower();
        auto it = loggers.find(key);
        if (it == loggers.end())
            it = loggers.insert(key, std::make_shared<TLogger>(name));
        return *it.value();
    }
};

LogRegistry &Registry()
{
    static LogRegistry registry;
    return registry;
}

std::mutex &LogFileLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

QString LogLevelText(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return QStringLiteral("[info]");
    case LogLevel::Warn: return QStringLiteral("[warn]");
    case LogLevel::Error: return QStringLiteral("[error]");
    case LogLevel::Fatal: return QStringLiteral("[fatal]");
    default: return QStringLiteral("[debug]");
    }
}

// An empty name also means Global.
TLogger &GetLogger(const QString &name) { return Registry().Get(name.isEmpty() ? QStringLiteral("Global") : name); }

void LogRunWarning(const QString &text)
{
    GetLogger(QStringLiteral("cmdline")).Log(LogLevel::Warn, text);
    GetLogger().Log(LogLevel::Warn, text);
}

TMemoryLogAppender &DiagnosticMemoryLog() { return Registry().diagnostic; }

QString LogTimestamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")); }

void AppendLogLine(const QString &fileName, const QString &text)
{
    if (fileName.isEmpty())
        return;
    // One lock covers every file name, so two callers in this process never write to log files at
    // the same time.
    std::lock_guard guard(LogFileLock());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("I/O error: cannot open log file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray line = (u'[' + LogTimestamp() + QStringLiteral("] ") + text + QStringLiteral("\r\n")).toUtf8();
    if (file.write(line) != line.size() || !file.flush())
        throw EInOutError(QStringLiteral("I/O error: cannot write log file \"%1\": %2").arg(fileName, file.errorString()));
}

void StartLogging(const QString &appName)
{
    LogRegistry &r = Registry();
    // Stopping first makes a second call replace the appenders rather than attach a second pair.
    StopLogging();
    QString folder;
    try {
        folder = AppPaths::AppDataFolder(appName);
    } catch (const Exception &) {
        folder.clear();  // no error log file; the memory log still works
    }
    if (!folder.isEmpty()) {
        r.errorFile = std::make_unique<TFileLogAppender>(folder + QStringLiteral("exception.log"));
        r.errorFile->SetErrorLevel();
        GetLogger().AddAppender(r.errorFile.get());
    }
    r.errorMemory = std::make_unique<TMemoryLogAppender>(kErrorMemoryCapacity);
    r.errorMemory->SetErrorLevel();
    GetLogger().AddAppender(r.errorMemory.get());
}

void StopLogging()
{
    LogRegistry &r = Registry();
    // Detach before reset: loggers hold raw pointers, and the next Log would call a freed appender
    // that was still listed.
    if (r.errorFile) {
        GetLogger().RemoveAppender(r.errorFile.get());
        r.errorFile.reset();
    }
    if (r.errorMemory) {
        GetLogger().RemoveAppender(r.errorMemory.get());
        r.errorMemory.reset();
    }
}

TMemoryLogAppender *ErrorMemoryLog() { return Registry().errorMemory.get(); }

void ReportLoggedErrors(const QString &context)
{
    TMemoryLogAppender *errors = ErrorMemoryLog();
    if (!errors || errors->GetText().isEmpty())
        return;
    ShowErrorReport(context);
    // The log is cleared after showing, so the same errors are not reported again on the next
    // call.
    errors->Clear();
}

void SetErrorReportHandler(TErrorReportHandler handler) { Registry().reportHandler = std::move(handler); }

void ShowErrorReport(const QString &message)
{
    // Without a handler, the message is dropped.
    if (Registry().reportHandler)
        Registry().reportHandler(message);
}
