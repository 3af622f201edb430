// kit_abi.cpp - what rivudazu_testdevices.h promises, checked where it is
// built: the layout of every struct a test program shares with the DLL (the
// 32-bit ABI, which must never change), and every public value equal to the
// value the library or the models use for the same thing.
#include "rivudazu_testdevices.h"
#include "testdevices/board_model.h"
#include "tuner/board_protocol.h"

#include <cstddef>

#if defined(_WIN32)
// The layouts as the 32-bit DLL has always had them.
// answerDelay made it 56 (was 52), RTD_CAPTURE_SLOT 228 (224) and RTD_PICTURE_STATE
// 36 (32, frame): programs built against the older header pass smaller structs.
static_assert(sizeof(RTD_BOARD_SCRIPT) == 56, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, refuseOpen) == 0, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, failGetBlock) == 4, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, nullBlock) == 8, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, badHeadMagic) == 12, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, badTailMagic) == 16, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, lastStatusMode) == 20, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, lastStatusAnswer) == 24, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, failVideoSizes) == 28, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, videoSizesNoWrite) == 32, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, videoSizes) == 36, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, inSync) == 40, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, writeStatusOnCaptureConnect) == 44, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, statusOnCaptureConnect) == 48, "RTD_BOARD_SCRIPT");
static_assert(offsetof(RTD_BOARD_SCRIPT, answerDelay) == 52, "RTD_BOARD_SCRIPT");
static_assert(sizeof(RTD_CAPTURE_SLOT) == 228, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, present) == 0, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, name) == 4, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, version) == 84, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, connects) == 164, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, getCapsFails) == 168, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, hasOverlay) == 172, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, formatSizeZero) == 176, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, formatSizeOverride) == 180, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, getFormatFails) == 184, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, setFormatRefused) == 188, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, overlayRefused) == 192, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, previewRefused) == 196, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, previewRateRefused) == 200, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, grabFails) == 204, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, copyFails) == 208, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, width) == 212, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, height) == 216, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, bitCount) == 220, "RTD_CAPTURE_SLOT");
static_assert(offsetof(RTD_CAPTURE_SLOT, answerDelay) == 224, "RTD_CAPTURE_SLOT");
static_assert(sizeof(RTD_BOARD_OPEN) == 20, "RTD_BOARD_OPEN");
static_assert(offsetof(RTD_BOARD_OPEN, access) == 0, "RTD_BOARD_OPEN");
static_assert(offsetof(RTD_BOARD_OPEN, share) == 4, "RTD_BOARD_OPEN");
static_assert(offsetof(RTD_BOARD_OPEN, disposition) == 8, "RTD_BOARD_OPEN");
static_assert(offsetof(RTD_BOARD_OPEN, flags) == 12, "RTD_BOARD_OPEN");
static_assert(offsetof(RTD_BOARD_OPEN, refused) == 16, "RTD_BOARD_OPEN");
static_assert(sizeof(RTD_BOARD_REQUEST) == 28, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, code) == 0, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, hasInput) == 4, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, inSize) == 8, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, hasOutput) == 12, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, outSize) == 16, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, hasReturned) == 20, "RTD_BOARD_REQUEST");
static_assert(offsetof(RTD_BOARD_REQUEST, failed) == 24, "RTD_BOARD_REQUEST");
static_assert(sizeof(RTD_BOARD_COMMAND) == 16, "RTD_BOARD_COMMAND");
static_assert(offsetof(RTD_BOARD_COMMAND, commandId) == 0, "RTD_BOARD_COMMAND");
static_assert(offsetof(RTD_BOARD_COMMAND, parameter) == 4, "RTD_BOARD_COMMAND");
static_assert(offsetof(RTD_BOARD_COMMAND, commandWord) == 8, "RTD_BOARD_COMMAND");
static_assert(offsetof(RTD_BOARD_COMMAND, statusBefore) == 12, "RTD_BOARD_COMMAND");
static_assert(sizeof(RTD_CAPTURE_MESSAGE) == 16, "RTD_CAPTURE_MESSAGE");
static_assert(offsetof(RTD_CAPTURE_MESSAGE, window) == 0, "RTD_CAPTURE_MESSAGE");
static_assert(offsetof(RTD_CAPTURE_MESSAGE, message) == 4, "RTD_CAPTURE_MESSAGE");
static_assert(offsetof(RTD_CAPTURE_MESSAGE, wParam) == 8, "RTD_CAPTURE_MESSAGE");
static_assert(offsetof(RTD_CAPTURE_MESSAGE, lParam) == 12, "RTD_CAPTURE_MESSAGE");
static_assert(sizeof(RTD_PLUGIN_CALL) == 12, "RTD_PLUGIN_CALL");
static_assert(offsetof(RTD_PLUGIN_CALL, id) == 0, "RTD_PLUGIN_CALL");
static_assert(offsetof(RTD_PLUGIN_CALL, value) == 4, "RTD_PLUGIN_CALL");
static_assert(offsetof(RTD_PLUGIN_CALL, answer) == 8, "RTD_PLUGIN_CALL");
static_assert(sizeof(RTD_DEVICE_STATE) == 36, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, boardHandlesOpen) == 0, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, captureWindows) == 4, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, captureWindow) == 8, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, connectedSlot) == 12, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, overlayOn) == 16, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, previewOn) == 20, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, previewInterval) == 24, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, framesCopied) == 28, "RTD_DEVICE_STATE");
static_assert(offsetof(RTD_DEVICE_STATE, pluginLoaded) == 32, "RTD_DEVICE_STATE");
static_assert(sizeof(RTD_PICTURE_STATE) == 36, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, input) == 0, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, channel) == 4, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, brightness) == 8, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, contrast) == 12, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, hue) == 16, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, saturation) == 20, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, inSync) == 24, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, muted) == 28, "RTD_PICTURE_STATE");
static_assert(offsetof(RTD_PICTURE_STATE, frame) == 32, "RTD_PICTURE_STATE");
static_assert(sizeof(RTD_TRACE_LINE) == 520, "RTD_TRACE_LINE");
static_assert(offsetof(RTD_TRACE_LINE, text) == 0, "RTD_TRACE_LINE");
static_assert(offsetof(RTD_TRACE_LINE, pieces) == 512, "RTD_TRACE_LINE");
static_assert(offsetof(RTD_TRACE_LINE, complete) == 516, "RTD_TRACE_LINE");
#endif

// The fault kinds are numbers a test program passes: a new kind goes last.
static_assert(RTD_FAULT_BOARD_OPEN == 0 && RTD_FAULT_BOARD_GET_BLOCK == 1 && RTD_FAULT_BOARD_COMMAND == 2 &&
                  RTD_FAULT_BOARD_LAST_STATUS == 3 && RTD_FAULT_BOARD_VIDEO_SIZES == 4 &&
                  RTD_FAULT_CAPTURE_WINDOW == 5 && RTD_FAULT_CAPTURE_CONNECT == 6 && RTD_FAULT_CAPTURE_GET_CAPS == 7 &&
                  RTD_FAULT_CAPTURE_FORMAT == 8 && RTD_FAULT_CAPTURE_OVERLAY == 9 && RTD_FAULT_CAPTURE_PREVIEW == 10 &&
                  RTD_FAULT_CAPTURE_GRAB == 11 && RTD_FAULT_PLUGIN_SET == 12,
              "fault kinds");

// The board's command ids and request codes are the library's.
static_assert(RTD_BOARD_CMD_CHANNEL == BOARD_CMD_CHANNEL && RTD_BOARD_CMD_SOURCE == BOARD_CMD_SOURCE &&
                  RTD_BOARD_CMD_MUTE == BOARD_CMD_MUTE && RTD_BOARD_CMD_PICTURE == BOARD_CMD_PICTURE &&
                  RTD_BOARD_CMD_SIGNAL_LOCK == BOARD_CMD_SIGNAL_LOCK,
              "board command ids");
static_assert(RTD_BOARD_REQ_LAST_STATUS == IOCTL_BOARD_LAST_STATUS &&
                  RTD_BOARD_REQ_VIDEO_SIZES == IOCTL_BOARD_VIDEO_SIZES &&
                  RTD_BOARD_REQ_COMMAND == IOCTL_BOARD_COMMAND && RTD_BOARD_REQ_GET_BLOCK == IOCTL_BOARD_GET_BLOCK,
              "board request codes");

// The last-status modes are the board model's.
static_assert(RTD_LAST_STATUS_BLOCK == static_cast<int>(BoardModel::LastStatus::ReportBlockStatus) &&
                  RTD_LAST_STATUS_ANSWER == static_cast<int>(BoardModel::LastStatus::Answer) &&
                  RTD_LAST_STATUS_FAIL == static_cast<int>(BoardModel::LastStatus::Fail) &&
                  RTD_LAST_STATUS_NO_WRITE == static_cast<int>(BoardModel::LastStatus::NoWrite),
              "last-status modes");
