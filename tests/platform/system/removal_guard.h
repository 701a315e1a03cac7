// Runs a piece of code in a child process in which every attempt to remove or rename a file or a
// folder kills the process at once (a seccomp filter), so that a faulty deletion routine pointed at
// a precious path can be tried without risk.
#pragma once

#include <functional>

namespace vantor::testing {

struct GuardedOutcome {
    // The guard could not be installed on this system; nothing was run.
    bool unavailable = false;
    // The code tried to remove or rename something and was stopped.
    bool killedForRemoving = false;
    // The code's own answer when it ran to its end.
    int result = -1;
};

// code answers 0 to 119.
GuardedOutcome runWithoutRemovals(const std::function<int()>& code);

}  // namespace vantor::testing
