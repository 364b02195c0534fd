#pragma once

// Shared by the libFuzzer targets: each target feeds bytes from outside
// (a server's reply, a file someone sent, text a user typed) to one parser
// and lets it run as it would in the program. Errors the program reports
// (our Exception) are the expected outcome of bad input; anything else
// (a crash, undefined behaviour, a foreign exception, a hang, unbounded
// memory) is a finding.

#include "platform/UExceptions.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace Fuzz {

// Runs one parse; errors of the program are fine, other exceptions abort so
// that the fuzzer keeps the input.
template <class F>
void Expect(F &&parse)
{
    try {
        parse();
    } catch (const Exception &) {
    } catch (const std::exception &e) {
        std::fprintf(stderr, "foreign exception %s: %s\n", typeid(e).name(), e.what());
        std::abort();
    }
}

// The input as text, the way a file or a pasted query would be read.
inline QString Text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A private home folder and a core application object, as the program has;
// call from LLVMFuzzerInitialize.
void InitProcess(int *argc, char ***argv);

} // namespace Fuzz
