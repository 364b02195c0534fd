#include "platform/UConsole.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Back to the line's start and erase it.
constexpr const char *kClearLine = "\r\033[K";
constexpr int kDefaultWidth = 80;

} // namespace

TConsole::TConsole(FILE *stream) : TConsole(stream, IsTerminalStream(stream)) {}

TConsole::TConsole(FILE *stream, bool terminal) : FStream(stream), FTerminal(terminal) {}

TConsole::~TConsole() { ClearProgress(); }

bool TConsole::IsTerminalStream(FILE *stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void TConsole::WriteLine(const QString &text)
{
    const bool hadProgress = FTerminal && !FProgress.isEmpty();
    if (hadProgress)
        std::fputs(kClearLine, FStream);
    QByteArray bytes = text.toLocal8Bit();
    bytes.replace("\r\n", "\n");
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), FStream);
    if (hadProgress)
        DrawProgress();
    std::fflush(FStream);
}

void TConsole::ShowProgress(const QString &text)
{
    if (!FTerminal)
        return;
    FProgress = text;
    DrawProgress();
    std::fflush(FStream);
}

void TConsole::ClearProgress()
{
    if (!FTerminal || FProgress.isEmpty())
        return;
    FProgress.clear();
    std::fputs(kClearLine, FStream);
    std::fflush(FStream);
}

void TConsole::DrawProgress()
{
    // One column short of the width: a line that fills the last column makes
    // some terminals move to the next line, and \r would no longer reach it.
    const QByteArray bytes = FProgress.left(std::max(Width() - 1, 1)).toLocal8Bit();
    std::fputs(kClearLine, FStream);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), FStream);
}

int TConsole::Width() const
{
#ifndef _WIN32
    winsize size{};
    if (ioctl(fileno(FStream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return kDefaultWidth;
}
