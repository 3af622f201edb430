// protocol.h - what the 64-bit bridge DLL and the 32-bit surrogate say to each
// other over their pipe.  Every frame is a header (kind, payload length)
// and its payload, little-endian 32-bit words on both ends.  The surrogate
// says hello once it has loaded the library; then each call is one request,
// the trace pieces the call wrote, and one answer.  Each receiver checks every
// frame's kind, size and content before it acts on it: a frame that fails is
// the end of the session, never a guess.
//
// Plain code over bytes (no platform calls), so that the fuzz build can feed
// it whatever it likes.
#ifndef RIVUDAZU_BRIDGE_PROTOCOL_H
#define RIVUDAZU_BRIDGE_PROTOCOL_H

#include <cstddef>
#include <cstdint>

namespace bridge {

constexpr uint32_t kProtocolVersion = 2;
constexpr uint32_t kMaxArguments = 9;      // InitKeloVideo's nine
constexpr uint32_t kMaxTracePiece = 4096;  // a longer piece is cut to this
constexpr size_t kFrameHeaderBytes = 8;

enum FrameKind : uint32_t {
    FRAME_HELLO = 1,        // surrogate -> bridge, once: Hello
    FRAME_REQUEST = 2,      // bridge -> surrogate: Request
    FRAME_TRACE = 3,        // surrogate -> bridge: one trace piece, 1 to kMaxTracePiece bytes, no NUL
    FRAME_ANSWER = 4,       // surrogate -> bridge: Answer
    FRAME_ECHO = 5,         // either way: up to RequestBytes(kMaxArguments) bytes, sent back unchanged (the
                            // channel's bare round trip, which the benchmark sets beside a call)
    FRAME_KIT_REQUEST = 6,  // bridge -> surrogate: a test kit call (kit_wire.h)
    FRAME_KIT_ANSWER = 7,   // surrogate -> bridge: its answer, after its trace pieces
};

// What the surrogate found at its start.
enum HelloStatus : uint32_t {
    HELLO_READY = 0,       // the library is loaded
    HELLO_NO_LIBRARY = 1,  // Rivudazu.dll beside the surrogate did not load
    HELLO_NO_EXPORT = 2,   // it lacks one of the exports
};

struct Hello {
    uint32_t version;
    uint32_t status;
};

// The shape of a call, taken from its prototype: how many arguments, and
// which of them are addresses of a 32-bit out value (bit i: argument i).
struct CallShape {
    uint32_t argumentCount;
    uint32_t outMask;
};

// A call.  arguments[i] is the argument itself, or for an out argument the
// value its address holds before the call; bit i of present says the host's
// address is not null (only out arguments may have it).  callerThread is the
// host's thread that made the call: the library's thread rule is about it.
struct Request {
    uint32_t call;
    uint32_t argumentCount;
    uint32_t present;
    uint32_t callerThread;
    uint32_t arguments[kMaxArguments];
};

// Its outcome: the export's return value and, for each present out
// argument, the value the library left there.
struct Answer {
    uint32_t call;
    uint32_t result;
    uint32_t argumentCount;
    uint32_t present;
    uint32_t values[kMaxArguments];
};

struct FrameHeader {
    uint32_t kind;
    uint32_t length;
};

// The payload sizes of the fixed frames.
constexpr size_t HelloBytes() { return 8; }
constexpr size_t RequestBytes(uint32_t argumentCount) { return 16 + 4 * size_t{argumentCount}; }
constexpr size_t AnswerBytes(uint32_t argumentCount) { return 16 + 4 * size_t{argumentCount}; }
constexpr size_t kMaxFrameBytes = kFrameHeaderBytes + kMaxTracePiece;

// Writes a header and its payload into out (room for kMaxFrameBytes); the
// frame's size in bytes.
size_t EncodeHello(const Hello &hello, uint8_t *out);
size_t EncodeRequest(const Request &request, uint8_t *out);
size_t EncodeAnswer(const Answer &answer, uint8_t *out);
size_t EncodeEcho(const uint8_t *payload, size_t length, uint8_t *out);
// piece is cut to kMaxTracePiece bytes; an empty piece makes no frame (0).
size_t EncodeTrace(const char *piece, size_t length, uint8_t *out);

// Reads a header; false when the kind is not one the receiver (expected: a
// bit per FrameKind) takes or the length cannot be that kind's.
bool DecodeHeader(const uint8_t *bytes, uint32_t expectedKinds, FrameHeader *header);
constexpr uint32_t KindBit(FrameKind kind) { return 1u << kind; }

bool DecodeHello(const uint8_t *payload, size_t length, Hello *hello);
// A request for one of the callCount calls of shapes, with exactly that call's
// arguments and presence bits only on its out arguments.
bool DecodeRequest(const uint8_t *payload, size_t length, const CallShape *shapes, uint32_t callCount,
                   Request *request);
// The answer to sent: the same call, argument count and presence bits.
bool DecodeAnswer(const uint8_t *payload, size_t length, const Request &sent, Answer *answer);
// A trace piece: 1 to kMaxTracePiece bytes with no NUL among them.
bool CheckTrace(const uint8_t *payload, size_t length);

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_PROTOCOL_H
