// one_shot_faults.h - requests of a kind (or of one id: a board command, a
// capture message) that fail for a while: the next `count` requests fail as
// the matching scripted knob makes them fail, then the device works again as
// scripted.  Each model takes a fault where it handles such a request;
// ResetTestDevices clears them.
#ifndef TESTDEVICES_ONE_SHOT_FAULTS_H
#define TESTDEVICES_ONE_SHOT_FAULTS_H

#include "core/platform.h"
#include "rivudazu_testdevices.h"

#include <cstddef>
#include <map>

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

// The failures scripted per id of a request: the next `count` requests of
// that id fail; below 0 every one, until a count of 0 cancels.
template <typename Id>
class FailuresById {
public:
    void Set(Id id, int count)
    {
        if (count == 0)
            pending_.erase(id);
        else
            pending_[id] = count;
    }
    // Called by a model for each request of that id: true when this one
    // must fail (and, for a count, one failure fewer is left).
    bool Take(Id id)
    {
        auto failing = pending_.find(id);
        if (failing == pending_.end()) return false;
        if (failing->second > 0 && --failing->second == 0) pending_.erase(failing);
        return true;
    }
    // The ids with failures to come, in order, and their counts (below 0: every one).
    typename std::map<Id, int>::const_iterator begin() const { return pending_.begin(); }
    typename std::map<Id, int>::const_iterator end() const { return pending_.end(); }
    bool empty() const { return pending_.empty(); }
    std::size_t size() const { return pending_.size(); }

private:
    std::map<Id, int> pending_;
};

#endif  // TESTDEVICES_ONE_SHOT_FAULTS_H
