#pragma once

#include "platform/ULogAppender.h"

#include <QString>
#include <vector>

// A named logger: formats the level into the line and hands it to each of its
// appenders whose minimum level the message reaches. Appenders are borrowed.
class TLogger
{
public:
    explicit TLogger(QString name) : FName(std::move(name)) {}

    const QString &Name() const { return FName; }

    void AddAppender(TLogAppender *appender);
    void RemoveAppender(TLogAppender *appender);
    bool HasAppender(const TLogAppender *appender) const;

    void Log(LogLevel level, const QString &text);
    void Debug(const QString &text) { Log(LogLevel::Debug, text); }
    void Info(const QString &text) { Log(LogLevel::Info, text); }
    void Error(const QString &text) { Log(LogLevel::Error, text); }

    // True when some appender would take a debug line; lets hot paths skip
    // building debug texts nobody reads.
    bool IsDebugEnabled() const;

private:
    QString FName;
    std::vector<TLogAppender *> FAppenders;
};
