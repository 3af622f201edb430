// run_agent_protocol.h - what "rivudazu-ctl run" and its agent inside the
// host (RivudazuRunAgent.dll) agree on.  The tool loads the kit and then the
// agent into the host before the host's entry point, and calls
// RUN_AGENT_START with the requests (lines of kit_requests.h).  The agent
// answers through the debugger output, which the tool reads anyway: each
// message is one piece that starts with RUN_AGENT_PREFIX.
#ifndef RIVUDAZU_CTL_RUN_AGENT_PROTOCOL_H
#define RIVUDAZU_CTL_RUN_AGENT_PROTOCOL_H

#define RUN_AGENT_FILE  "RivudazuRunAgent.dll"
#define RUN_AGENT_START "RunAgentStart"

// int __cdecl RunAgentStart(const char *requests): RUN_AGENT_STARTED, or
// RUN_AGENT_FAILED once it has said why (an "error" message).
enum { RUN_AGENT_STARTED = 1, RUN_AGENT_FAILED = 2 };

#define RUN_AGENT_PREFIX "rivudazu-ctl run agent| "
// The messages after the prefix, each ended by a line feed:
#define RUN_AGENT_INSTALLED  "installed"    // RtdInstall succeeded and the requests were carried out
#define RUN_AGENT_ERROR      "error "       // + what went wrong
#define RUN_AGENT_DUMP_BEGIN "dump-begin "  // + when: the dump's lines follow
#define RUN_AGENT_DUMP_LINE  "dump "        // + one line of RtdDumpRecords

#endif  // RIVUDAZU_CTL_RUN_AGENT_PROTOCOL_H
