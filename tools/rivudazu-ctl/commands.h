// commands.h - the sub-commands.  Each takes the words after its name and
// returns the exit code; bad input throws UsageError before anything is
// written.
#ifndef RIVUDAZU_CTL_COMMANDS_H
#define RIVUDAZU_CTL_COMMANDS_H

#include "tools/rivudazu-ctl/command_line.h"

int RunDrivers(Arguments &arguments);
int RunConfig(Arguments &arguments);
// config --restore-backup: the kit's configuration backup put back.
int RunRestoreBackup();
int RunSet(Arguments &arguments);
int RunUnset(Arguments &arguments);
int RunUseDriver(Arguments &arguments);
int RunCheck(Arguments &arguments);
int RunTune(Arguments &arguments);
int RunControls(Arguments &arguments);
int RunResult(Arguments &arguments);
// "trace on|off" writes the switch; "trace [--filter TEXT] -- PROGRAM ARGS..."
// runs a debuggee and "trace --attach PID" attaches to one (RunTraceDebuggee,
// from the first of those words on).
int RunTrace(Arguments &arguments);
int RunTraceDebuggee(Arguments &arguments);
// "run --test-devices ... -- HOST ARGS...": a host with the test devices in it.
int RunHost(Arguments &arguments);

#endif  // RIVUDAZU_CTL_COMMANDS_H
