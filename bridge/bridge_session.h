// bridge_session.h - the host's one surrogate: started at the first call that
// needs it, given up when it ends or stops answering, started anew by the
// next InitKeloVideo.
#ifndef RIVUDAZU_BRIDGE_BRIDGE_SESSION_H
#define RIVUDAZU_BRIDGE_BRIDGE_SESSION_H

#include "bridge/kit_wire.h"
#include "bridge/protocol.h"

namespace bridge {

enum class Need {
    Starts,    // starts a surrogate when none has run yet; after a loss, the loss answer
    Restarts,  // InitKeloVideo: starts a new surrogate after a loss as well
    Running,   // only asks a surrogate that runs (with none there is nothing to ask)
};

// Carries one call to the surrogate and its answer back.  false when the
// call gets its loss answer: no surrogate could take it (none runs, it could
// not be started, it ended or did not answer in time, which ends it), or
// the call came from inside a message this thread handled while it waited
// for the surrogate (which goes on running).
bool Carry(Need need, const Request &request, Answer *answer);

// A test kit call, the same way (Need::Starts: the kit is often set up
// before InitKeloVideo).
bool CarryKit(const KitRequest &request, KitAnswer *answer);

// For the benchmark, which links these sources: one bare round trip of
// payloadBytes over the running surrogate's channel (false when none runs or
// it did not answer, which ends it), and the end of the session as the
// host's FreeLibrary ends it.
bool EchoOverSession(size_t payloadBytes);
void EndSession();

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_BRIDGE_SESSION_H
