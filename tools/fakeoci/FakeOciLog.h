#pragma once

#include <string>

namespace FakeOci {

// Appends one line to the file named by FAKEOCI_LOG (nothing when unset).
void Log(const std::string &line);
// Whether lines are kept: long lines need not be built otherwise.
bool LogEnabled();

} // namespace FakeOci
