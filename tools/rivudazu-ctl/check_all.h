// check_all.h - "check --all": every export of the library in one session,
// one pass/fail line per step and the totals, in the manner of a
// compliance test.
#ifndef RIVUDAZU_CTL_CHECK_ALL_H
#define RIVUDAZU_CTL_CHECK_ALL_H

#include "tools/rivudazu-ctl/command_line.h"

// The session could not start (no library, no host window, no bring-up).
const int EXIT_NOT_STARTED = 3;

// Call with the test devices prepared when they were asked for.
int RunCheckAll(const CommonOptions &options);

#endif  // RIVUDAZU_CTL_CHECK_ALL_H
