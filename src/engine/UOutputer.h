#pragma once

#include <QString>

class TConsole;

// Where a run reports its lines. The base appends each line, time-stamped,
// to the output file when one is set; without one, a command-line run hands
// its outputer the console and the lines go to standard error instead.
class TOutputer
{
public:
    virtual ~TOutputer() = default;

    virtual void Attach() = 0;
    virtual void Start() {}
    virtual void WriteLine(const QString &text);

    void SetOutputFile(const QString &path) { FOutputFile = path; }
    const QString &OutputFile() const { return FOutputFile; }
    // The command line's standard error (borrowed; may be null).
    virtual void SetConsole(TConsole *console) { FConsole = console; }
    TConsole *Console() const { return FConsole; }

private:
    QString FOutputFile;
    TConsole *FConsole = nullptr;
};
