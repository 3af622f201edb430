// kit_faults.cpp - one-shot faults: the next requests of a kind fail.
#include "rivudazu_testdevices.h"
#include "testdevices/one_shot_faults.h"

// The kit's numbers are the models' kinds.
static_assert(static_cast<int>(FaultKind::BoardOpen) == RTD_FAULT_BOARD_OPEN, "fault kinds");
static_assert(static_cast<int>(FaultKind::BoardCommand) == RTD_FAULT_BOARD_COMMAND, "fault kinds");
static_assert(static_cast<int>(FaultKind::CaptureWindow) == RTD_FAULT_CAPTURE_WINDOW, "fault kinds");
static_assert(static_cast<int>(FaultKind::CaptureGrab) == RTD_FAULT_CAPTURE_GRAB, "fault kinds");
static_assert(static_cast<int>(FaultKind::PluginSet) == RTD_FAULT_PLUGIN_SET, "fault kinds");
static_assert(OneShotFaults::KINDS == RTD_FAULT_KINDS, "fault kinds");

namespace {

bool KnownKind(int kind) { return kind >= 0 && kind < RTD_FAULT_KINDS; }

}  // namespace

RTD_RESULT RTD_CALL RtdFailNext(int kind, int count)
{
    if (!KnownKind(kind) || count < 0) return RTD_ERR_OUT_OF_RANGE;
    TheFaults().FailNext(static_cast<FaultKind>(kind), count);
    return RTD_OK;
}

int RTD_CALL RtdFaultsPending(int kind)
{
    if (!KnownKind(kind)) return 0;
    return TheFaults().Pending(static_cast<FaultKind>(kind));
}
