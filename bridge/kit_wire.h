// kit_wire.h - the test kit's calls over the bridge's channel: a kit request
// names one function of rivudazu_testdevices.h with its scalar arguments,
// which of its pointers the caller passed, and the struct it passes in; the
// kit answer carries the result and what the function wrote.  Structs travel
// as the 32-bit kit lays them out (the x64 kit converts the two that hold
// handles and message parameters).  Each function's shape below fixes the
// sizes; the receiver checks every one of them.  Plain code over bytes.
#ifndef RIVUDAZU_BRIDGE_KIT_WIRE_H
#define RIVUDAZU_BRIDGE_KIT_WIRE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bridge {

// X(function, scalar words, pointers passed, bytes passed in, what comes out, out unit)
//   Fixed: one struct of unit bytes, when the first pointer was passed and
//          the call succeeded
//   Records: a count (in and out, as *count) and count records of unit
//            bytes; capacity is the first word
//   Name: a returned name (or null), at most unit bytes
//   Text: a name written into the caller's buffer (size: the second word)
//   Pixels: width x height pixels of 4 bytes (the first two words)
#define RIVUDAZU_KIT_CALLS(X)                                    \
    X(RtdInstall, 0, 0, 0, None, 0)                              \
    X(RtdConfigure, 1, 0, 0, None, 0)                            \
    X(RtdRestoreConfiguration, 0, 0, 0, None, 0)                 \
    X(RtdPluginName, 2, 1, 0, Text, kKitMaxName)                 \
    X(RtdPluginSetTVParam, 2, 0, 0, None, 0)                     \
    X(RtdPluginOtherCall, 0, 0, 0, None, 0)                      \
    X(RtdReset, 0, 0, 0, None, 0)                                \
    X(RtdClearRecords, 0, 0, 0, None, 0)                         \
    X(RtdGetBoardScript, 0, 1, 0, Fixed, kWireBoardScript)       \
    X(RtdSetBoardScript, 0, 1, kWireBoardScript, None, 0)        \
    X(RtdBoardCommandFails, 2, 0, 0, None, 0)                    \
    X(RtdBoardCommandFailsNext, 2, 0, 0, None, 0)                \
    X(RtdBoardCommandStatus, 2, 0, 0, None, 0)                   \
    X(RtdBoardCommandKeepsStatus, 2, 0, 0, None, 0)              \
    X(RtdBoardCommandReply, 3, 0, 0, None, 0)                    \
    X(RtdGetCaptureSlot, 1, 1, 0, Fixed, kWireCaptureSlot)       \
    X(RtdSetCaptureSlot, 1, 1, kWireCaptureSlot, None, 0)        \
    X(RtdCaptureFailCreateWindow, 1, 0, 0, None, 0)              \
    X(RtdCaptureNoParentNotify, 1, 0, 0, None, 0)                \
    X(RtdCaptureMessageFails, 2, 0, 0, None, 0)                  \
    X(RtdPluginAnswer, 2, 0, 0, None, 0)                         \
    X(RtdPluginAnswerDelay, 1, 0, 0, None, 0)                    \
    X(RtdInputSignal, 2, 0, 0, None, 0)                          \
    X(RtdChannelLock, 2, 0, 0, None, 0)                          \
    X(RtdFailNext, 2, 0, 0, None, 0)                             \
    X(RtdFaultsPending, 1, 0, 0, None, 0)                        \
    X(RtdBoardOpens, 2, 2, 0, Records, kWireBoardOpen)           \
    X(RtdBoardRequests, 2, 2, 0, Records, kWireBoardRequest)     \
    X(RtdBoardCommands, 2, 2, 0, Records, kWireBoardCommand)     \
    X(RtdCaptureMessages, 2, 2, 0, Records, kWireCaptureMessage) \
    X(RtdPluginCalls, 2, 2, 0, Records, kWirePluginCall)         \
    X(RtdBoardCommandAt, 1, 1, 0, Fixed, kWireBoardCommand)      \
    X(RtdCaptureMessageAt, 1, 1, 0, Fixed, kWireCaptureMessage)  \
    X(RtdCaptureMessageName, 1, 0, 0, Name, kKitMaxName)         \
    X(RtdPluginCallAt, 1, 1, 0, Fixed, kWirePluginCall)          \
    X(RtdGetDeviceState, 0, 1, 0, Fixed, kWireDeviceState)       \
    X(RtdDumpRecords, 2, 2, 0, Records, 1)                       \
    X(RtdGetPictureState, 0, 1, 0, Fixed, kWirePictureState)     \
    X(RtdRenderPicture, 2, 1, 0, Pixels, 4)                      \
    X(RtdTraceLines, 2, 2, 0, Records, kWireTraceLine)           \
    X(RtdTraceLineAt, 1, 1, 0, Fixed, kWireTraceLine)

// The 32-bit kit's struct sizes (each side asserts its own against them).
constexpr uint32_t kWireBoardScript = 56;
constexpr uint32_t kWireCaptureSlot = 228;
constexpr uint32_t kWireBoardOpen = 20;
constexpr uint32_t kWireBoardRequest = 28;
constexpr uint32_t kWireBoardCommand = 16;
constexpr uint32_t kWireCaptureMessage = 16;  // window, message, wParam, lParam: 32-bit each
constexpr uint32_t kWirePluginCall = 12;
constexpr uint32_t kWireDeviceState = 36;  // the window handle a 32-bit word
constexpr uint32_t kWirePictureState = 36;
constexpr uint32_t kWireTraceLine = 520;
constexpr uint32_t kKitMaxName = 256;
constexpr uint32_t kKitMaxPicture = 4096;  // RtdRenderPicture's largest side
constexpr uint32_t kKitMaxWords = 3;
// The largest answer: a whole picture, or records and dumps up to that size.
constexpr size_t kKitMaxOutBytes = size_t{kKitMaxPicture} * kKitMaxPicture * 4;
constexpr size_t kKitAnswerHeadBytes = 16;  // call, result, word, byte count
constexpr size_t kKitMaxAnswerBytes = kKitAnswerHeadBytes + kKitMaxOutBytes;
constexpr size_t kKitMaxRequestBytes = 8 + 4 * kKitMaxWords + 4 + kWireCaptureSlot;

enum KitCall : uint32_t {
#define RIVUDAZU_KIT_CALL_ID(name, words, pointers, in, out, unit) KIT_##name,
    RIVUDAZU_KIT_CALLS(RIVUDAZU_KIT_CALL_ID)
#undef RIVUDAZU_KIT_CALL_ID
        KIT_CALL_COUNT
};

enum class KitOut : uint32_t { None, Fixed, Records, Name, Text, Pixels };

struct KitShape {
    uint32_t words;     // scalar arguments (for Records: capacity and *count)
    uint32_t pointers;  // pointer arguments, each with a presence bit
    uint32_t inBytes;   // the struct passed in (zeros when its pointer is null)
    KitOut out;
    uint32_t unit;
};

extern const KitShape kKitShapes[KIT_CALL_COUNT];
extern const char *const kKitNames[KIT_CALL_COUNT];

// One kit call: words[] are the scalar arguments, for Records the capacity
// and the value *count held; present bit i: pointer i was passed.
struct KitRequest {
    uint32_t call = 0;
    uint32_t present = 0;
    uint32_t words[kKitMaxWords] = {};
    std::vector<uint8_t> in;
};

// word: *count or *needed for Records, 1 for a Name that is not null.
struct KitAnswer {
    uint32_t call = 0;
    uint32_t result = 0;
    uint32_t word = 0;
    std::vector<uint8_t> out;
};

// Whole frames (header and payload).
std::vector<uint8_t> EncodeKitRequest(const KitRequest &request);
std::vector<uint8_t> EncodeKitAnswer(const KitAnswer &answer);

// A request for a call of the list with exactly its words and bytes and
// presence bits only on its pointers.
bool DecodeKitRequest(const uint8_t *payload, size_t length, KitRequest *request);
// The answer to sent: the same call, and out bytes the call can have written
// for what it was given (a struct it was passed the address of, no more
// records than its capacity, a name without zero bytes, a whole picture).
bool DecodeKitAnswer(const uint8_t *payload, size_t length, const KitRequest &sent, KitAnswer *answer);

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_KIT_WIRE_H
