// fuzz_bridge_messages.cpp - any bytes on the bridge's pipe, read as the
// surrogate reads them (frames of requests until one does not decode) and as
// the bridge reads answers and trace pieces to the last request decoded.  A
// frame that decodes must be one that the sender could have made: a call of
// the list with its own argument count, presence bits only on out arguments,
// and the very bytes again when encoded; a frame that does not must be
// refused, never read past its bytes.
#include "bridge/call_list.h"
#include "bridge/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool holds, const char *what)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz_bridge_messages: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace bridge;
    Request last{};
    bool haveRequest = false;
    size_t at = 0;
    uint8_t encoded[kMaxFrameBytes];
    while (size - at >= kFrameHeaderBytes) {
        const uint8_t *frame = data + at;
        FrameHeader header;
        const uint32_t kinds =
            KindBit(FRAME_REQUEST) | KindBit(FRAME_ANSWER) | KindBit(FRAME_TRACE) | KindBit(FRAME_ECHO);
        if (!DecodeHeader(frame, kinds, &header)) {
            Require(!DecodeHeader(frame, KindBit(FRAME_REQUEST), &header),
                    "a header refused for all kinds taken for one");
            break;
        }
        Require(header.length <= kMaxTracePiece, "a payload longer than any frame's");
        if (size - at - kFrameHeaderBytes < header.length) break;  // the rest never arrives
        const uint8_t *payload = frame + kFrameHeaderBytes;
        const size_t frameBytes = kFrameHeaderBytes + header.length;
        at += frameBytes;

        if (header.kind == FRAME_REQUEST) {
            Request request;
            if (!DecodeRequest(payload, header.length, kCallShapes, CALL_COUNT, &request)) break;  // the surrogate ends
            Require(request.call < CALL_COUNT, "a call outside the list");
            const CallShape &shape = kCallShapes[request.call];
            Require(request.argumentCount == shape.argumentCount, "an argument count not the call's");
            Require((request.present & ~shape.outMask) == 0, "a presence bit on an argument that is no address");
            Require(EncodeRequest(request, encoded) == frameBytes && std::memcmp(encoded, frame, frameBytes) == 0,
                    "a decoded request that does not encode to its bytes");
            last = request;
            haveRequest = true;
        } else if (header.kind == FRAME_ECHO) {
            Require(header.length <= RequestBytes(kMaxArguments), "an echo longer than a request");
            Require(EncodeEcho(payload, header.length, encoded) == frameBytes &&
                        std::memcmp(encoded, frame, frameBytes) == 0,
                    "an echo that does not come back as it went");
        } else if (header.kind == FRAME_ANSWER) {
            if (!haveRequest) continue;
            Answer answer;
            if (!DecodeAnswer(payload, header.length, last, &answer)) continue;
            Require(answer.call == last.call && answer.argumentCount == last.argumentCount &&
                        answer.present == last.present,
                    "an answer to another request");
            for (uint32_t i = 0; i < kMaxArguments; ++i)
                Require((last.present >> i & 1u) || answer.values[i] == 0, "a value for an argument with no address");
        } else {
            const bool taken = CheckTrace(payload, header.length);
            Require(taken == (std::memchr(payload, 0, header.length) == nullptr), "a trace piece judged wrongly");
            if (taken) {
                Require(EncodeTrace(reinterpret_cast<const char *>(payload), header.length, encoded) == frameBytes &&
                            std::memcmp(encoded, frame, frameBytes) == 0,
                        "a trace piece that does not encode to its bytes");
            }
        }
    }
    return 0;
}
