#pragma once

#include <QString>
#include <cstdint>

enum class LogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// "[info]" and friends; any value outside 1..4 is "[debug]".
QString LogLevelText(LogLevel level);

// Receives formatted lines (level text, tab, message) from loggers whose
// messages reach its minimum level. Loggers do not own their appenders:
// whoever creates one detaches it from every logger before freeing it.
class TLogAppender
{
public:
    virtual ~TLogAppender() = default;

    virtual void Append(const QString &line) = 0;

    LogLevel MinLevel() const { return FMinLevel; }
    void SetMinLevel(LogLevel level) { FMinLevel = level; }
    void SetDebugLevel() { FMinLevel = LogLevel::Debug; }
    void SetInfoLevel() { FMinLevel = LogLevel::Info; }
    void SetErrorLevel() { FMinLevel = LogLevel::Error; }

private:
    LogLevel FMinLevel = LogLevel::Debug;
};
