// fuzz_bridge_messages.cpp - any bytes on the bridge's pipe, read as the
// surrogate reads them (frames of requests until one does not decode) and as
// the bridge reads answers and trace pieces to the last request decoded.  A
// frame that decodes must be one that the sender could have made: a call of
// the list with its own argument count, presence bits only on out arguments,
// and the very bytes again when encoded; a frame that does not must be
// refused, never read past its bytes.  The test kit's frames the same way:
// kit requests as the surrogate reads them, kit answers as the bridge reads
// them for the last kit request decoded.
#include "bridge/call_list.h"
#include "bridge/kit_wire.h"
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
    KitRequest lastKit;
    bool haveKitRequest = false;
    size_t at = 0;
    uint8_t encoded[kMaxFrameBytes];
    while (size - at >= kFrameHeaderBytes) {
        const uint8_t *frame = data + at;
        FrameHeader header;
        const uint32_t kinds = KindBit(FRAME_REQUEST) | KindBit(FRAME_ANSWER) | KindBit(FRAME_TRACE) |
                               KindBit(FRAME_ECHO) | KindBit(FRAME_KIT_REQUEST) | KindBit(FRAME_KIT_ANSWER);
        if (!DecodeHeader(frame, kinds, &header)) {
            Require(!DecodeHeader(frame, KindBit(FRAME_REQUEST), &header),
                    "a header refused for all kinds taken for one");
            break;
        }
        Require(header.length <= (header.kind == FRAME_KIT_ANSWER ? kKitMaxAnswerBytes : kMaxTracePiece),
                "a payload longer than any frame's");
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
        } else if (header.kind == FRAME_KIT_REQUEST) {
            KitRequest request;
            if (!DecodeKitRequest(payload, header.length, &request)) break;  // the surrogate ends
            Require(request.call < KIT_CALL_COUNT, "a kit call outside the list");
            const KitShape &shape = kKitShapes[request.call];
            Require((request.present >> shape.pointers) == 0, "a presence bit on a kit argument that is no pointer");
            Require(request.in.size() == shape.inBytes, "a struct passed in not of its size");
            const std::vector<uint8_t> again = EncodeKitRequest(request);
            Require(again.size() == frameBytes && std::memcmp(again.data(), frame, frameBytes) == 0,
                    "a decoded kit request that does not encode to its bytes");
            lastKit = request;
            haveKitRequest = true;
        } else if (header.kind == FRAME_KIT_ANSWER) {
            if (!haveKitRequest) continue;
            KitAnswer answer;
            if (!DecodeKitAnswer(payload, header.length, lastKit, &answer)) continue;
            const KitShape &shape = kKitShapes[lastKit.call];
            Require(answer.call == lastKit.call, "a kit answer to another call");
            const size_t out = answer.out.size();
            if (shape.out == KitOut::None) Require(out == 0, "bytes out of a call that writes none");
            if (shape.out == KitOut::Fixed) Require(out == 0 || out == shape.unit, "a struct out not of its size");
            if (shape.out == KitOut::Records && out) {
                Require(
                    lastKit.present == 3u && answer.word <= lastKit.words[0] && out == size_t{answer.word} * shape.unit,
                    "records beyond the capacity, or not whole");
            }
            if (shape.out == KitOut::Name)
                Require(out < shape.unit && !std::memchr(answer.out.data(), 0, out), "a name with a zero");
            if (out && shape.out != KitOut::Name) Require(lastKit.present & 1u, "bytes out for a null pointer");
            const std::vector<uint8_t> again = EncodeKitAnswer(answer);
            Require(again.size() == frameBytes && std::memcmp(again.data(), frame, frameBytes) == 0,
                    "a decoded kit answer that does not encode to its bytes");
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
