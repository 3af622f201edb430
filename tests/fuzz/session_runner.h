// session_runner.h - plays one host session against the library (on the
// simulated platform, or the real DLL under Windows) and checks it after
// every step.
#ifndef TESTS_FUZZ_SESSION_RUNNER_H
#define TESTS_FUZZ_SESSION_RUNNER_H

#include "tests/fuzz/session_steps.h"

#include <map>
#include <string>

namespace fuzz {

struct Failure {
    bool failed = false;
    size_t step = 0;   // index of the step after which a check failed (the session's end: its size)
    std::string kind;  // which check, for telling one fault from another while shrinking
    std::string message;
    // Steps this platform could not take, by what they do; run without them.
    std::map<std::string, size_t> notTaken;
};

// Starts from a freshly reset machine, runs every step with its checks, then
// takes video down, unloads the library and checks that nothing is left.
// Stops at the first failed check.  With `narrate`, prints each step and result.
Failure RunSession(const Session &session, bool narrate);

}  // namespace fuzz

#endif  // TESTS_FUZZ_SESSION_RUNNER_H
