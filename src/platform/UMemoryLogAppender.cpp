/*
 * Stores each line with a time stamp under a lock and trims the joined text from time to time.
 */
#include "platform/UMemoryLogAppender.h"

#include "platform/ULog.h"

void TMemoryLogAppender::Append(const QString &line)
{
    std::lock_guard guard(FLock);
    FLines << LogTimestamp() + u'\t' + line;
    if (FCapacity <= 0)
        return;
    if (FAppendsSinceCheck < 1000) {
        ++FAppendsSinceCheck;
        return;
    }
    FAppendsSinceCheck = 0;
    const QString text = JoinedText();
    if (text.size() <= FCapacity)
        return;
    // With a capacity of 1,024, the kept text is six dots plus the last 1,018 characters, 1,024 in
    // all; the cut can fall mid-line, so the first kept line may be a fragment.
    const QString kept = QStringLiteral("......") + text.right(FCapacity - 6);
    FLines = kept.split(QStringLiteral("\r\n"));
    if (!FLines.isEmpty() && FLines.back().isEmpty())
        FLines.removeLast();  // the text ended with CR LF
}

QString TMemoryLogAppender::JoinedText() const
{
    QString text;
    for (const QString &line : FLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QString TMemoryLogAppender::GetText() const
{
    std::lock_guard guard(FLock);
    return JoinedText();
}

void TMemoryLogAppender::Clear()
{
    std::lock_guard guard(FLock);
    FLines.clear();
    FAppendsSinceCheck = 0;
}
