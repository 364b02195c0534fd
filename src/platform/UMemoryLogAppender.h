#pragma once

#include "platform/ULogAppender.h"

#include <QStringList>
#include <mutex>

// Keeps time-stamped lines in memory. The size is bounded only coarsely: once
// every 1,001 appends the text is cut to "......" and its last Capacity - 6
// characters when it has grown past Capacity (0 means unlimited).
class TMemoryLogAppender : public TLogAppender
{
public:
    explicit TMemoryLogAppender(int capacity = 0) : FCapacity(capacity) {}

    void Append(const QString &line) override;
    QString GetText() const;  // every line followed by CR LF
    void Clear();

    int Capacity() const { return FCapacity; }
    void SetCapacity(int capacity) { FCapacity = capacity; }

private:
    QString JoinedText() const;

    mutable std::mutex FLock;
    QStringList FLines;
    int FCapacity;
    int FAppendsSinceCheck = 0;
};
