/*
 * Keeps a logger's borrowed appenders in insertion order and passes each message to those whose
 * minimum level it reaches.
 */
#include "platform/ULogger.h"

#include <algorithm>

void TLogger::AddAppender(TLogAppender *appender)
{
    // Null and already listed appenders are ignored, so each appender gets a line only once.
    if (appender && !HasAppender(appender))
        FAppenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender *appender)
{
    FAppenders.erase(std::remove(FAppenders.begin(), FAppenders.end(), appender), FAppenders.end());
}

bool TLogger::HasAppender(const TLogAppender *appender) const
{
    return std::find(FAppenders.begin(), FAppenders.end(), appender) != FAppenders.end();
}

void TLogger::Log(LogLevel level, const QString &text)
{
    if (FAppenders.empty())
        return;
    const QString line = LogLevelText(level) + u'\t' + text;
    // A copy: an appender may detach itself while we iterate.
    const auto appenders = FAppenders;
    for (TLogAppender *appender : appenders)
        if (static_cast<unsigned>(level) >= static_cast<unsigned>(appender->MinLevel()))
            appender->Append(line);
}

bool TLogger::IsDebugEnabled() const
{
    return std::any_of(FAppenders.begin(), FAppenders.end(),
                       [](const TLogAppender *a) { return a->MinLevel() == LogLevel::Debug; });
}
