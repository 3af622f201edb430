// commands.h - the sub-commands.  Each takes the words after its name and
// returns the exit code; bad input throws UsageError before anything is
// written.
#ifndef RIVUDAZU_CTL_COMMANDS_H
#define RIVUDAZU_CTL_COMMANDS_H

#include "tools/rivudazu-ctl/command_line.h"

int RunDrivers(Arguments &arguments);
int RunConfig(Arguments &arguments);
int RunSet(Arguments &arguments);
int RunUnset(Arguments &arguments);
int RunUseDriver(Arguments &arguments);
int RunCheck(Arguments &arguments);
int RunTune(Arguments &arguments);
int RunControls(Arguments &arguments);
int RunResult(Arguments &arguments);
// "trace on|off" writes the switch; "trace -- PROGRAM ARGS..." runs a debuggee.
int RunTrace(Arguments &arguments);
int RunDebuggee(const std::vector<std::string> &program);

#endif  // RIVUDAZU_CTL_COMMANDS_H
