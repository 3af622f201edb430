// bridge_session.cpp - the surrogate's lifetime on the host's side.
//
// Calls from several threads are carried one at a time (the channel carries
// one call at a time).  A call made on the thread that waits, from inside a
// message it handles, cannot be carried: the surrogate is busy in the call
// that sent the message.
#include "bridge/bridge_session.h"

#include "bridge/bridge_channel.h"
#include "core/config_rules.h"

#include <windows.h>

#include <string>

namespace bridge {

namespace {

enum class State { None, Running, Lost };

HMODULE g_module;
SRWLOCK g_lock = SRWLOCK_INIT;
State g_state = State::None;
Surrogate g_surrogate;
DWORD g_waitingThread;  // the thread inside Exchange, or 0

// Why calls fail, in the host's trace, under the same switch as the
// library's lines (read once per load, as the library reads it).
void Tell(const std::string &why)
{
    static const UINT traced = GetPrivateProfileIntA(CONFIG_TRACE_SECTION, CONFIG_TRACE_SWITCH,
                                                     CONFIG_TRACE_SWITCH_DEFAULT, CONFIG_PROFILE_FILE);
    if (traced) OutputDebugStringA(("Rivudazu bridge: " + why + "\n").c_str());
}

const char kUntilInit[] = "; calls answer VERR_SURROGATE until the next InitKeloVideo";

// Gives the surrogate up.
void Lose()
{
    Tell(WhyLost(g_surrogate) + kUntilInit);
    KillSurrogate(&g_surrogate);
    g_state = State::Lost;
}

}  // namespace

template <class Exchanging>
bool CarryWith(Need need, Exchanging exchange)
{
    const DWORD self = GetCurrentThreadId();
    if (g_waitingThread == self) {
        Tell(
            "a call made while this thread waits for the surrogate (from a message it handles meanwhile) cannot "
            "be carried: the surrogate is busy with the call that sent the message");
        return false;
    }
    AcquireSRWLockExclusive(&g_lock);
    if (g_state == State::Running && WaitForSingleObject(g_surrogate.process, 0) == WAIT_OBJECT_0) Lose();
    if (g_state != State::Running) {
        const bool start = need == Need::Restarts || (need == Need::Starts && g_state == State::None);
        if (start) {
            std::string why;
            g_state = StartSurrogate(g_module, &g_surrogate, &why) ? State::Running : State::Lost;
            if (g_state == State::Lost) Tell(why + kUntilInit);
        }
        if (g_state != State::Running) {
            ReleaseSRWLockExclusive(&g_lock);
            return false;
        }
    }
    g_waitingThread = self;
    const bool answered = exchange();
    g_waitingThread = 0;
    if (!answered) Lose();
    ReleaseSRWLockExclusive(&g_lock);
    return answered;
}

bool Carry(Need need, const Request &request, Answer *answer)
{
    return CarryWith(need, [&] { return Exchange(g_surrogate, request, answer); });
}

bool CarryKit(const KitRequest &request, KitAnswer *answer)
{
    return CarryWith(Need::Starts, [&] { return ExchangeKit(g_surrogate, request, answer); });
}

bool EchoOverSession(size_t payloadBytes)
{
    AcquireSRWLockExclusive(&g_lock);
    const bool answered = g_state == State::Running && Echo(g_surrogate, payloadBytes);
    if (g_state == State::Running && !answered) Lose();
    ReleaseSRWLockExclusive(&g_lock);
    return answered;
}

void EndSession()
{
    AcquireSRWLockExclusive(&g_lock);
    if (g_state == State::Running) CloseSurrogate(&g_surrogate, 2000);
    g_state = State::None;
    ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace bridge

// The static C++ runtime's pool for exceptions thrown when memory runs out,
// which its start-up allocates in each module that links it and never frees.
namespace __gnu_cxx {
void __freeres() noexcept;
}

// Freed by the host: the surrogate ends with its channel, and the runtime's
// pool goes with this copy of the runtime (else every load and free of the
// bridge leaks a page of the host's).  At the end of the process there is
// nothing to do: the system closes the channel and the job, which ends the
// surrogate.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        bridge::g_module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        bridge::EndSession();
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
