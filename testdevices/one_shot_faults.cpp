// one_shot_faults.cpp - the counters of the one-shot faults the models share.
#include "testdevices/one_shot_faults.h"

OneShotFaults &TheFaults()
{
    static OneShotFaults faults;
    return faults;
}

bool OneShotFaults::Take(FaultKind kind)
{
    int &pending = pending_[Index(kind)];
    if (pending <= 0) return false;
    --pending;
    return true;
}

void OneShotFaults::Reset()
{
    for (int &pending : pending_) pending = 0;
}
