/*
 * Checks what TConsole writes to its stream by reading it back from a temporary file. On a
 * terminal, a progress line is drawn after a carriage return and an erase-line escape. A written
 * line erases it, prints with a newline and redraws it, and the destructor erases it. A
 * non-terminal gets only the lines.
 */
#include "platform/UConsole.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// What a console wrote into its stream.
std::string Written(FILE *file)
{
    // Flushing first puts buffered console output into the file before rewinding to read it.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(Console, LinesPushTheProgressLineDownOnATerminal)
{
    FILE *file = std::tmpfile();
    {
        TConsole console(file, true);
        console.ShowProgress("10 read");
        // The \r\n inside the text comes out as a bare \n.
        console.WriteLine("first\r\nsecond");
        console.ShowProgress("20 read");
        console.ClearProgress();
        // After ClearProgress, no progress line is redrawn below this one.
        console.WriteLine("end");
        console.ShowProgress("30 read");
    }  // the destructor takes the last progress line away
    EXPECT_EQ(Written(file), "\r\x1b[K10 read"
                             "\r\x1b[Kfirst\nsecond\n\r\x1b[K10 read"
                             "\r\x1b[K20 read"
                             "\r\x1b[K"
                             "end\n"
                             "\r\x1b[K30 read"
                             "\r\x1b[K");
    std::fclose(file);
}

TEST(Console, NotATerminalGetsLinesOnly)
{
    FILE *file = std::tmpfile();
    {
        TConsole console(file);  // a file is no terminal
        EXPECT_FALSE(console.IsTerminal());
        console.ShowProgress("10 read");
        console.WriteLine("line");
        console.ClearProgress();
    }
    EXPECT_EQ(Written(file), "line\n");
    std::fclose(file);
}

TEST(Console, AProgressLineNeverWrapsTheTerminal)
{
    FILE *file = std::tmpfile();
    {
        TConsole console(file, true);  // no window size to ask: 80 columns
        console.ShowProgress(QString(200, u'x'));
    }
    // With 80 columns the text is cut to 79 characters, keeping the line short of the terminal
    // width.
    EXPECT_EQ(Written(file), "\r\x1b[K" + std::string(79, 'x') + "\r\x1b[K");
    std::fclose(file);
}
