#pragma once

#include <string>

namespace FakeOci {

// Appends one line to the file named by FAKEOCI_LOG (nothing when unset).
void Log(const std::string &line);

} // namespace FakeOci
