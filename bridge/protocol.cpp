// protocol.cpp - frames to bytes and back, every field checked on the way in.
#include "bridge/protocol.h"

#include "bridge/kit_wire.h"

#include <cstring>

namespace bridge {

namespace {

void Put(uint8_t *out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
    out[at + 2] = static_cast<uint8_t>(value >> 16);
    out[at + 3] = static_cast<uint8_t>(value >> 24);
}

uint32_t Get(const uint8_t *in, size_t at)
{
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

size_t PutHeader(uint8_t *out, FrameKind kind, size_t length)
{
    Put(out, 0, kind);
    Put(out, 4, static_cast<uint32_t>(length));
    return kFrameHeaderBytes + length;
}

// Presence bits name arguments that exist.
uint32_t ArgumentBits(uint32_t argumentCount) { return argumentCount >= 32 ? ~0u : (1u << argumentCount) - 1; }

}  // namespace

size_t EncodeHello(const Hello &hello, uint8_t *out)
{
    Put(out, kFrameHeaderBytes, hello.version);
    Put(out, kFrameHeaderBytes + 4, hello.status);
    return PutHeader(out, FRAME_HELLO, HelloBytes());
}

size_t EncodeRequest(const Request &request, uint8_t *out)
{
    const uint32_t count = request.argumentCount <= kMaxArguments ? request.argumentCount : kMaxArguments;
    uint8_t *payload = out + kFrameHeaderBytes;
    Put(payload, 0, request.call);
    Put(payload, 4, count);
    Put(payload, 8, request.present);
    Put(payload, 12, request.callerThread);
    for (uint32_t i = 0; i < count; ++i) Put(payload, 16 + 4 * size_t{i}, request.arguments[i]);
    return PutHeader(out, FRAME_REQUEST, RequestBytes(count));
}

size_t EncodeAnswer(const Answer &answer, uint8_t *out)
{
    const uint32_t count = answer.argumentCount <= kMaxArguments ? answer.argumentCount : kMaxArguments;
    uint8_t *payload = out + kFrameHeaderBytes;
    Put(payload, 0, answer.call);
    Put(payload, 4, answer.result);
    Put(payload, 8, count);
    Put(payload, 12, answer.present);
    for (uint32_t i = 0; i < count; ++i) Put(payload, 16 + 4 * size_t{i}, answer.values[i]);
    return PutHeader(out, FRAME_ANSWER, AnswerBytes(count));
}

size_t EncodeEcho(const uint8_t *payload, size_t length, uint8_t *out)
{
    if (length > RequestBytes(kMaxArguments)) length = RequestBytes(kMaxArguments);
    if (length) std::memcpy(out + kFrameHeaderBytes, payload, length);
    return PutHeader(out, FRAME_ECHO, length);
}

size_t EncodeTrace(const char *piece, size_t length, uint8_t *out)
{
    if (!piece || length == 0) return 0;
    if (length > kMaxTracePiece) length = kMaxTracePiece;
    std::memcpy(out + kFrameHeaderBytes, piece, length);
    return PutHeader(out, FRAME_TRACE, length);
}

bool DecodeHeader(const uint8_t *bytes, uint32_t expectedKinds, FrameHeader *header)
{
    const uint32_t kind = Get(bytes, 0);
    const uint32_t length = Get(bytes, 4);
    if (kind >= 32 || !(expectedKinds & (1u << kind))) return false;
    bool fits = false;
    switch (kind) {
    case FRAME_HELLO:
        fits = length == HelloBytes();
        break;
    case FRAME_REQUEST:
        fits = length >= RequestBytes(0) && length <= RequestBytes(kMaxArguments) && length % 4 == 0;
        break;
    case FRAME_TRACE:
        fits = length >= 1 && length <= kMaxTracePiece;
        break;
    case FRAME_ANSWER:
        fits = length >= AnswerBytes(0) && length <= AnswerBytes(kMaxArguments) && length % 4 == 0;
        break;
    case FRAME_ECHO:
        fits = length <= RequestBytes(kMaxArguments);
        break;
    case FRAME_KIT_REQUEST:
        fits = length >= 8 && length <= kKitMaxRequestBytes;
        break;
    case FRAME_KIT_ANSWER:
        fits = length >= kKitAnswerHeadBytes && length <= kKitMaxAnswerBytes;
        break;
    default:
        break;
    }
    if (!fits) return false;
    header->kind = kind;
    header->length = length;
    return true;
}

bool DecodeHello(const uint8_t *payload, size_t length, Hello *hello)
{
    if (length != HelloBytes()) return false;
    hello->version = Get(payload, 0);
    hello->status = Get(payload, 4);
    return hello->version == kProtocolVersion && hello->status <= HELLO_NO_EXPORT;
}

bool DecodeRequest(const uint8_t *payload, size_t length, const CallShape *shapes, uint32_t callCount, Request *request)
{
    if (length < RequestBytes(0)) return false;
    const uint32_t call = Get(payload, 0);
    const uint32_t count = Get(payload, 4);
    const uint32_t present = Get(payload, 8);
    if (call >= callCount) return false;
    const CallShape &shape = shapes[call];
    if (count != shape.argumentCount || count > kMaxArguments || length != RequestBytes(count)) return false;
    if (present & ~(shape.outMask & ArgumentBits(count))) return false;
    request->call = call;
    request->argumentCount = count;
    request->present = present;
    request->callerThread = Get(payload, 12);
    for (uint32_t i = 0; i < kMaxArguments; ++i)
        request->arguments[i] = i < count ? Get(payload, 16 + 4 * size_t{i}) : 0;
    return true;
}

bool DecodeAnswer(const uint8_t *payload, size_t length, const Request &sent, Answer *answer)
{
    if (length < AnswerBytes(0)) return false;
    const uint32_t count = Get(payload, 8);
    if (Get(payload, 0) != sent.call || count != sent.argumentCount || count > kMaxArguments ||
        length != AnswerBytes(count) || Get(payload, 12) != sent.present)
        return false;
    answer->call = sent.call;
    answer->result = Get(payload, 4);
    answer->argumentCount = count;
    answer->present = sent.present;
    for (uint32_t i = 0; i < kMaxArguments; ++i) {
        // Only a present out argument carries a value back.
        const bool carried = i < count && (sent.present >> i & 1u);
        answer->values[i] = carried ? Get(payload, 16 + 4 * size_t{i}) : 0;
    }
    return true;
}

bool CheckTrace(const uint8_t *payload, size_t length)
{
    return length >= 1 && length <= kMaxTracePiece && std::memchr(payload, 0, length) == nullptr;
}

}  // namespace bridge
