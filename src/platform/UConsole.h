#pragma once

#include <QString>
#include <cstdio>

// Standard error as the command line writes to it: whole lines and, on a
// terminal, one progress line that is redrawn in place and that later lines
// push down. Not a terminal (a file, a pipe, a scheduler): no progress line.
class TConsole
{
public:
    // terminal: whether the stream shows a progress line; by default
    // whether it is a terminal.
    explicit TConsole(FILE *stream = stderr);
    TConsole(FILE *stream, bool terminal);
    // Leaves the terminal on a fresh line.
    ~TConsole();
    TConsole(const TConsole &) = delete;
    TConsole &operator=(const TConsole &) = delete;

    bool IsTerminal() const { return FTerminal; }
    // One line (CR LF inside the text become line ends); a progress line on
    // show is cleared first and drawn again below it.
    void WriteLine(const QString &text);
    // Replaces the progress line, cut to the terminal's width so that it
    // never wraps. Does nothing when not a terminal.
    void ShowProgress(const QString &text);
    void ClearProgress();

    static bool IsTerminalStream(FILE *stream);

private:
    void DrawProgress();
    int Width() const;

    FILE *FStream;
    bool FTerminal;
    QString FProgress;
};
