// bridge_channel.h - the 64-bit side's end of one surrogate: starting it,
// and sending and receiving frames while the calling thread keeps handling
// the messages sent to its windows.
#ifndef RIVUDAZU_BRIDGE_BRIDGE_CHANNEL_H
#define RIVUDAZU_BRIDGE_BRIDGE_CHANNEL_H

#include "bridge/kit_wire.h"
#include "bridge/protocol.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace bridge {

// How long the bridge waits for a surrogate to start and say hello, and for
// the answer to a call, before it gives the surrogate up.
constexpr DWORD kStartLimitMs = 10000;
constexpr DWORD kCallLimitMs = 10000;

struct Surrogate {
    HANDLE process = nullptr;
    HANDLE job = nullptr;      // kills the surrogate once the host's handle to it closes
    HANDLE channel = nullptr;  // the pipe's server end, overlapped
    HANDLE ioEvent = nullptr;
    DWORD processId = 0;
};

// Starts the surrogate found from the bridge module's folder and waits for
// its hello; false (everything released) when it cannot be found, started
// or does not say it is ready in time, with why in *why (for the host's trace).
bool StartSurrogate(HMODULE bridgeModule, Surrogate *surrogate, std::string *why);

// Why a surrogate that failed a call is being given up (before it is killed).
std::string WhyLost(const Surrogate &surrogate);

// Sends a request and waits for its answer, writing each trace piece that
// comes before it to this process's debugger output.  false when the
// surrogate ended, broke the protocol or did not answer in kCallLimitMs.
bool Exchange(Surrogate &surrogate, const Request &request, Answer *answer);

// A test kit call, with its trace pieces as for Exchange; false as for it.
bool ExchangeKit(Surrogate &surrogate, const KitRequest &request, KitAnswer *answer);

// One bare round trip of payloadBytes over the channel, the same way as a
// call's (the benchmark's floor); false as for Exchange.
bool Echo(Surrogate &surrogate, size_t payloadBytes);

// Ends it at once (a hung or misbehaving surrogate) and releases its handles.
void KillSurrogate(Surrogate *surrogate);

// Closes the channel, which ends a surrogate that is waiting for a request,
// gives it a moment to leave, then releases everything (the job ends it if
// it is still there).
void CloseSurrogate(Surrogate *surrogate, DWORD graceMs);

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_BRIDGE_CHANNEL_H
