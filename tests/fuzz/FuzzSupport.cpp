#include "FuzzSupport.h"

#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace Fuzz {

void InitProcess(int *argc, char ***argv)
{
    // Settings (recent sessions) and the application folder go to a folder
    // of this run, never to the user's own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit());
    QDir().mkpath(home.path() + "/Documents");
    static QCoreApplication app(*argc, *argv);
    // The diagnostic log keeps the latest lines in memory (trimmed every
    // thousand lines). Lines kept from one input to the next look like a
    // leak to the fuzzer, which then checks every input for leaks, ten
    // times slower.
    GetLogger().RemoveAppender(&DiagnosticMemoryLog());
}

} // namespace Fuzz
