// kit_wire.cpp - kit frames to bytes and back, every size checked against
// the call's shape on the way in.
#include "bridge/kit_wire.h"

#include "bridge/protocol.h"

#include <cstring>

namespace bridge {

// Turns kit calls and their answers into frames and back, with one shape per call, built from the
// call list, fixing the sizes. An answer is decoded against the request that was sent, because
// what may come back depends on the pointers, capacity and sizes given there. Both decoders finish
// their checks before they write, so a false leaves the caller's object as it was.
#define RIVUDAZU_KIT_SHAPE(name, words, pointers, in, out, unit) {words, pointers, in, KitOut::out, unit},
const KitShape kKitShapes[KIT_CALL_COUNT] = {RIVUDAZU_KIT_CALLS(RIVUDAZU_KIT_SHAPE)};
#undef RIVUDAZU_KIT_SHAPE

#define RIVUDAZU_KIT_NAME(name, words, pointers, in, out, unit) #name,
const char *const kKitNames[KIT_CALL_COUNT] = {RIVUDAZU_KIT_CALLS(RIVUDAZU_KIT_NAME)};
#undef RIVUDAZU_KIT_NAME

namespace {

// Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void Append(std::vector<uint8_t> &out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Does no bounds check: the caller must have made sure that at + 4 bytes are there. Reading by
// bytes also lets the payload lie at any alignment.
uint32_t Get(const uint8_t *in, size_t at)
{
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

std::vector<uint8_t> Frame(FrameKind kind, size_t payloadBytes)
{
    std::vector<uint8_t> frame;
    frame.reserve(kFrameHeaderBytes + payloadBytes);
    Append(frame, kind);
    Append(frame, static_cast<uint32_t>(payloadBytes));
    return frame;
}

// The 8 bytes are the call and the presence bits; RtdSetCaptureSlot takes 8 + 4 * 1 + 228 = 240.
size_t RequestBytes(const KitShape &shape) { return 8 + 4 * size_t{shape.words} + shape.inBytes; }

// The bytes the call can have written for what it was given.
bool OutFits(const KitShape &shape, const KitRequest &sent, uint32_t word, size_t bytes)
{
    const bool first = sent.present & 1u;
    switch (shape.out) {
    case KitOut::None:
        return bytes == 0 && word == 0;
    case KitOut::Fixed:
        return word == 0 && (bytes == 0 || (first && bytes == shape.unit));
    case KitOut::Records: {
        // count records, no more than the capacity, into records that were passed
        const int32_t capacity = static_cast<int32_t>(sent.words[0]);
        // With no records the count is not held to the capacity, so a count of 10 for a capacity
        // of 0 passes.
        if (bytes == 0) return true;
        // The sign is tested before the cast, since a capacity of -1 would turn into 4294967295
        // and let any count through.
        return first && (sent.present & 2u) && capacity >= 0 && word <= static_cast<uint32_t>(capacity) &&
               bytes == size_t{word} * shape.unit;
    }
    case KitOut::Name:
        // Word 1 with no bytes is an empty name, word 0 a null one, which may carry no bytes.
        return word <= 1 && (word == 1 || bytes == 0) && bytes < shape.unit;
    case KitOut::Text: {
        const int32_t size = static_cast<int32_t>(sent.words[1]);
        return word == 0 &&
               (bytes == 0 || (first && size > 0 && bytes <= static_cast<uint32_t>(size) && bytes <= shape.unit));
    }
    case KitOut::Pixels: {
        const uint32_t width = sent.words[0];
        const uint32_t height = sent.words[1];
        // The sides are unsigned here, so a negative one fails the upper limit.
        return word == 0 && (bytes == 0 || (first && width >= 1 && width <= kKitMaxPicture && height >= 1 &&
                                            height <= kKitMaxPicture && bytes == size_t{width} * height * 4));
    }
    }
    return false;
}

}  // namespace

std::vector<uint8_t> EncodeKitRequest(const KitRequest &request)
{
    // An unknown call borrows shape 0 only to stay inside the table; its number is sent unchanged,
    // and DecodeKitRequest refuses it.
    const KitShape &shape = kKitShapes[request.call < KIT_CALL_COUNT ? request.call : 0];
    std::vector<uint8_t> frame = Frame(FRAME_KIT_REQUEST, RequestBytes(shape));
    Append(frame, request.call);
    Append(frame, request.present);
    for (uint32_t i = 0; i < shape.words; ++i) Append(frame, request.words[i]);
    // A missing or short struct is filled up with zeros, because the decoder accepts only the
    // shape's exact length.
    for (uint32_t i = 0; i < shape.inBytes; ++i) frame.push_back(i < request.in.size() ? request.in[i] : 0);
    return frame;
}

std::vector<uint8_t> EncodeKitAnswer(const KitAnswer &answer)
{
    std::vector<uint8_t> frame = Frame(FRAME_KIT_ANSWER, kKitAnswerHeadBytes + answer.out.size());
    Append(frame, answer.call);
    Append(frame, answer.result);
    Append(frame, answer.word);
    Append(frame, static_cast<uint32_t>(answer.out.size()));
    frame.insert(frame.end(), answer.out.begin(), answer.out.end());
    return frame;
}

bool DecodeKitRequest(const uint8_t *payload, size_t length, KitRequest *request)
{
    if (length < 8) return false;
    const uint32_t call = Get(payload, 0);
    const uint32_t present = Get(payload, 4);
    if (call >= KIT_CALL_COUNT) return false;
    const KitShape &shape = kKitShapes[call];
    // No bit may remain above the call's pointers: with one pointer, present 2 shifts to 1 and is
    // refused.
    if (length != RequestBytes(shape) || (present >> shape.pointers) != 0) return false;
    request->call = call;
    request->present = present;
    for (uint32_t i = 0; i < kKitMaxWords; ++i) request->words[i] = i < shape.words ? Get(payload, 8 + 4 * i) : 0;
    const uint8_t *in = payload + 8 + 4 * size_t{shape.words};
    request->in.assign(in, in + shape.inBytes);
    return true;
}

bool DecodeKitAnswer(const uint8_t *payload, size_t length, const KitRequest &sent, KitAnswer *answer)
{
    if (length < kKitAnswerHeadBytes || sent.call >= KIT_CALL_COUNT) return false;
    const uint32_t word = Get(payload, 8);
    const uint32_t bytes = Get(payload, 12);
    if (Get(payload, 0) != sent.call || length != kKitAnswerHeadBytes + size_t{bytes}) return false;
    const KitShape &shape = kKitShapes[sent.call];
    if (!OutFits(shape, sent, word, bytes)) return false;
    const uint8_t *out = payload + kKitAnswerHeadBytes;
    if (shape.out == KitOut::Name && std::memchr(out, 0, bytes)) return false;
    // Unlike a Name, a Text travels with its terminator, which must be the last byte and the only
    // zero: "abc" is 4 bytes.
    if (shape.out == KitOut::Text && (bytes == 0 ? false : out[bytes - 1] != 0 || std::memchr(out, 0, bytes - 1)))
        return false;
    answer->call = sent.call;
    answer->result = Get(payload, 4);
    answer->word = word;
    answer->out.assign(out, out + bytes);
    return true;
}

}  // namespace bridge
