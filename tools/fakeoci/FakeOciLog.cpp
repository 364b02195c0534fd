#include "FakeOciLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace FakeOci {

void Log(const std::string &line)
{
    static std::mutex mutex;
    const char *fileName = std::getenv("FAKEOCI_LOG");
    if (!fileName || !*fileName)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::FILE *file = std::fopen(fileName, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

} // namespace FakeOci
