#pragma once

#include "platform/ULogAppender.h"

// Appends each line to a text file, opening and closing it every time.
class TFileLogAppender : public TLogAppender
{
public:
    explicit TFileLogAppender(QString fileName = QString()) : FFileName(std::move(fileName)) {}

    void Append(const QString &line) override;

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }

private:
    QString FFileName;
};
