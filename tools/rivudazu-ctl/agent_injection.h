// agent_injection.h - the test kit and the run agent put into a host that
// the tool starts under its debugger, before a line of the host's own code
// runs: a breakpoint at the host's entry point, where its main thread is
// turned through a few instructions of ours that load RivudazuTestDevices.dll
// and RivudazuRunAgent.dll, start the agent with the requests and stop at a
// second breakpoint, from which the thread goes on into the entry point with
// every register as it was.  The DLLs the host links with are loaded and
// initialised by then, so loading more is safe, and nothing of the host ran.
#ifndef RIVUDAZU_CTL_AGENT_INJECTION_H
#define RIVUDAZU_CTL_AGENT_INJECTION_H

#include <windows.h>

#include <set>
#include <string>

class AgentInjection {
public:
    enum class State { Waiting, Running, Started, Failed };

    // The two DLLs by full path, and the request lines for the agent.
    AgentInjection(std::string kitPath, std::string agentPath, std::string requests);

    // At the process's creation: writes our instructions into it and sets
    // the breakpoint at its entry point.  "" when done, or why not.
    std::string Prepare(HANDLE process, void *imageBase);
    // Each DLL the process loads (LoadLibraryA must be where ours is).
    void DllLoaded(void *base) { loaded_.insert(base); }
    // A breakpoint: true when it is one of ours (handled; the thread goes on).
    bool Breakpoint(const DEBUG_EVENT &event);

    State Now() const { return state_; }
    // Why the agent was not started (State::Failed).
    const std::string &Failure() const { return failure_; }

private:
    bool Fail(const std::string &why);

    std::string kitPath_, agentPath_, requests_;
    HANDLE process_ = nullptr;
    BYTE *entry_ = nullptr;
    BYTE entryByte_ = 0;
    BYTE *code_ = nullptr;
    DWORD stopOffset_ = 0;    // our second breakpoint, within code_
    DWORD resumeOffset_ = 0;  // where the thread goes on from it
    void *loadLibrary_ = nullptr;
    std::set<void *> loaded_;
    State state_ = State::Waiting;
    std::string failure_;
};

#endif  // RIVUDAZU_CTL_AGENT_INJECTION_H
