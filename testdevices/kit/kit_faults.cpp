// kit_faults.cpp - one-shot faults: the next requests of a kind fail.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/one_shot_faults.h"

namespace {

bool KnownKind(int kind) { return kind >= 0 && kind < RTD_FAULT_KINDS; }

}  // namespace

RTD_RESULT RTD_CALL RtdFailNext(int kind, int count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!KnownKind(kind) || count < 0) return RTD_ERR_OUT_OF_RANGE;
    TheFaults().FailNext(static_cast<FaultKind>(kind), count);
    return RTD_OK;
}

int RTD_CALL RtdFaultsPending(int kind)
{
    if (!KitInstalled()) return 0;
    if (!KnownKind(kind)) return 0;
    return TheFaults().Pending(static_cast<FaultKind>(kind));
}
