/*
 * Appends diagnostic lines to the file named by FAKEOCI_LOG, which is read again on every call.
 */
#include "FakeOciLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace FakeOci {

bool LogEnabled()
{
    const char *fileName = std::getenv("FAKEOCI_LOG");
    return fileName && *fileName;
}

void Log(const std::string &line)
{
    static std::mutex mutex;
    const char *fileName = std::getenv("FAKEOCI_LOG");
    if (!fileName || !*fileName)
        return;
    // The static mutex serialises writers; the file is opened and closed for each line, so every
    // line is flushed before Log returns.
    std::lock_guard<std::mutex> lock(mutex);
    if (std::FILE *file = std::fopen(fileName, "a")) {
        // Whole, NUL characters of bound texts included.
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

} // namespace FakeOci
