// kit_records.cpp - what the devices received, as arrays of the kit's plain
// structs, and the state they hold now.
#include "rivudazu_testdevices.h"
#include "testdevices/kit/kit_install_state.h"
#include "testdevices/board_model.h"
#include "testdevices/capture_model.h"
#include "testdevices/plugin_model.h"
#include "testdevices/trace_record.h"

#include <vector>

namespace {

RTD_BOARD_OPEN ToKit(const BoardOpenRecord &from)
{
    return RTD_BOARD_OPEN{from.access, from.share, from.disposition, from.flags, from.refused ? 1 : 0};
}

RTD_BOARD_REQUEST ToKit(const BoardRequestRecord &from)
{
    return RTD_BOARD_REQUEST{from.code,    from.hasInput ? 1 : 0,    from.inSize,        from.hasOutput ? 1 : 0,
                             from.outSize, from.hasReturned ? 1 : 0, from.failed ? 1 : 0};
}

RTD_BOARD_COMMAND ToKit(const BoardCommandRecord &from)
{
    return RTD_BOARD_COMMAND{from.commandId, from.parameter, from.commandWord, from.statusBefore};
}

RTD_CAPTURE_MESSAGE ToKit(const CaptureMessageRecord &from)
{
    return RTD_CAPTURE_MESSAGE{from.window, from.message, from.wParam, from.lParam};
}

RTD_PLUGIN_CALL ToKit(const PluginCall &from) { return RTD_PLUGIN_CALL{from.id, from.value, from.answer}; }

// The rules every record array is read by (rivudazu_testdevices.h).
template <typename Kit, typename Model>
RTD_RESULT ReadAll(const std::vector<Model> &from, Kit *records, int capacity, int *count)
{
    if (!count) return RTD_ERR_NULL_POINTER;
    *count = static_cast<int>(from.size());
    if (!records && capacity != 0) return RTD_ERR_NULL_POINTER;
    if (!records) return RTD_OK;
    if (capacity < 0 || static_cast<size_t>(capacity) < from.size()) return RTD_ERR_BUFFER_TOO_SMALL;
    for (size_t i = 0; i < from.size(); ++i) records[i] = ToKit(from[i]);
    return RTD_OK;
}

template <typename Kit, typename Model>
RTD_RESULT ReadAt(const std::vector<Model> &from, int index, Kit *record)
{
    if (!record) return RTD_ERR_NULL_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= from.size()) return RTD_ERR_OUT_OF_RANGE;
    *record = ToKit(from[static_cast<size_t>(index)]);
    return RTD_OK;
}

}  // namespace

void RTD_CALL RtdClearRecords(void)
{
    if (!KitInstalled()) return;
    TheBoard().ClearRecords();
    TheCapture().ClearRecords();
    ThePlugin().ClearRecords();
    TheTrace().Reset();
}

RTD_RESULT RTD_CALL RtdBoardOpens(RTD_BOARD_OPEN *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAll(TheBoard().opens, records, capacity, count);
}

RTD_RESULT RTD_CALL RtdBoardRequests(RTD_BOARD_REQUEST *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAll(TheBoard().requests, records, capacity, count);
}

RTD_RESULT RTD_CALL RtdBoardCommands(RTD_BOARD_COMMAND *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAll(TheBoard().commands, records, capacity, count);
}

RTD_RESULT RTD_CALL RtdCaptureMessages(RTD_CAPTURE_MESSAGE *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAll(TheCapture().messages, records, capacity, count);
}

RTD_RESULT RTD_CALL RtdPluginCalls(RTD_PLUGIN_CALL *records, int capacity, int *count)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAll(ThePlugin().calls, records, capacity, count);
}

RTD_RESULT RTD_CALL RtdBoardCommandAt(int index, RTD_BOARD_COMMAND *record)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAt(TheBoard().commands, index, record);
}

RTD_RESULT RTD_CALL RtdCaptureMessageAt(int index, RTD_CAPTURE_MESSAGE *record)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAt(TheCapture().messages, index, record);
}

RTD_RESULT RTD_CALL RtdPluginCallAt(int index, RTD_PLUGIN_CALL *record)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    return ReadAt(ThePlugin().calls, index, record);
}

RTD_RESULT RTD_CALL RtdGetDeviceState(RTD_DEVICE_STATE *state)
{
    if (!KitInstalled()) return RTD_ERR_NOT_INSTALLED;
    if (!state) return RTD_ERR_NULL_POINTER;
    const CaptureModel &capture = TheCapture();
    const CaptureWindowState &current = capture.Current();
    RTD_DEVICE_STATE now;
    now.boardHandlesOpen = TheBoard().OpenHandles();
    now.captureWindows = static_cast<int>(capture.windows.size());
    now.captureWindow = current.window;
    now.connectedSlot = current.connectedIndex;
    now.overlayOn = current.overlayOn ? 1 : 0;
    now.previewOn = current.previewOn ? 1 : 0;
    now.previewInterval = current.previewInterval;
    now.framesCopied = capture.framesCopied;
    now.pluginLoaded = ThePlugin().AnyLoaded() ? 1 : 0;
    *state = now;
    return RTD_OK;
}
