// bridge_kit_entry.cpp - the private entry of the 64-bit test kit
// (kit_entry.h).  Exported by ordinal alone (bridge.def), in no header and
// no import library: only the x64 kit looks it up.
#include "bridge/bridge_session.h"
#include "bridge/kit_entry.h"

#include "bridge/protocol.h"

extern "C" int RivudazuBridgeKitCall(const uint8_t *payload, uint32_t length, KitAnswerReceiver receive, void *context)
{
    bridge::KitRequest request;
    if (!payload || !receive || !bridge::DecodeKitRequest(payload, length, &request)) return 0;
    bridge::KitAnswer answer;
    if (!bridge::CarryKit(request, &answer)) return 0;
    std::vector<uint8_t> frame = bridge::EncodeKitAnswer(answer);
    receive(context, frame.data() + bridge::kFrameHeaderBytes,
            static_cast<uint32_t>(frame.size() - bridge::kFrameHeaderBytes));
    return 1;
}
