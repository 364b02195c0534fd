#pragma once

#include <QString>

// Where a run reports its lines. The base appends each line, time-stamped,
// to the output file when one is set.
class TOutputer
{
public:
    virtual ~TOutputer() = default;

    virtual void Attach() = 0;
    virtual void Start() {}
    virtual void WriteLine(const QString &text);

    void SetOutputFile(const QString &path) { FOutputFile = path; }
    const QString &OutputFile() const { return FOutputFile; }

private:
    QString FOutputFile;
};
