#pragma once

// The exit codes of a command-line run. What each means is told by the
// command line's help (UCmdLineHelp), its one description.
enum class TExitCode : int {
    Success = 0,
    RowsRefused = 1,
    RunFailed = 2,
    UsageError = 3,
};
