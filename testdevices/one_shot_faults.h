// one_shot_faults.h - requests of a kind that fail for a while: the next
// `count` requests of that kind fail as the matching scripted knob makes them
// fail, then the device works again as scripted.  Each model takes a fault
// where it handles a request of that kind; ResetTestDevices clears them.
#ifndef TESTDEVICES_ONE_SHOT_FAULTS_H
#define TESTDEVICES_ONE_SHOT_FAULTS_H

#include "core/platform.h"
#include "rivudazu_testdevices.h"

// The kinds are the kit's table of them (RTD_FAULT_KIND_LIST): FaultKind::X
// is RTD_FAULT_X.
#define ONE_SHOT_FAULT_KIND(name, what) name = RTD_FAULT_##name,
enum class FaultKind { RTD_FAULT_KIND_LIST(ONE_SHOT_FAULT_KIND) };
#undef ONE_SHOT_FAULT_KIND

class OneShotFaults {
public:
    enum { KINDS = RTD_FAULT_KINDS };

    // The next `count` requests of that kind fail (0 cancels).
    void FailNext(FaultKind kind, int count) { pending_[Index(kind)] = count > 0 ? count : 0; }
    int Pending(FaultKind kind) const { return pending_[Index(kind)]; }
    // Called by a model for each request of that kind it handles: true when
    // this one must fail (and one failure fewer is left).
    bool Take(FaultKind kind);
    void Reset();

private:
    static int Index(FaultKind kind) { return static_cast<int>(kind); }
    int pending_[KINDS] = {};
};

OneShotFaults &TheFaults();

#endif  // TESTDEVICES_ONE_SHOT_FAULTS_H
