// surrogate_main.cpp - RivudazuSurrogate.exe, the 32-bit process in which a
// 64-bit host's calls run: it loads the Rivudazu.dll beside it, then makes
// each call the bridge sends, on this one thread, and answers with the result,
// the out values and the trace pieces the call wrote.  A 64-bit host's test
// kit calls come the same way and are made on the kit DLL beside it.
//
// Started only by the bridge, with the inherited handles of its end of the
// channel and of the host process:
//   RivudazuSurrogate.exe --channel <handle> --host <handle>     (hexadecimal)
// It ends when the channel breaks (the host freed the bridge or ended) and,
// should a call never return, when the host process ends.
#include "bridge/pipe_transfer.h"
#include "bridge/protocol.h"
#include "bridge/surrogate_calls.h"
#include "bridge/surrogate_kit.h"
#include "bridge/surrogate_test_hooks.h"
#include "bridge/surrogate_trace.h"
#include "core/bridged_caller.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The host's thread of the call being made, read by the library's thread
// rule: found by name in this program's exports.
extern "C" __declspec(dllexport) volatile BridgedCaller RivudazuBridgedCaller;
volatile BridgedCaller RivudazuBridgedCaller;

namespace {

// Exit codes, for whoever looks at a surrogate that did not stay.
constexpr UINT EXIT_CHANNEL_CLOSED = 0;
constexpr UINT EXIT_BAD_COMMAND_LINE = 2;
constexpr UINT EXIT_BAD_FRAME = 3;
constexpr UINT EXIT_HOST_ENDED = 4;

struct Handles {
    HANDLE channel = nullptr;
    HANDLE host = nullptr;
};

// The two handles must be what the bridge gave: a pipe and a process.
bool ParseCommandLine(Handles *handles)
{
    int count = __argc;
    char **arguments = __argv;
    if (count != 5 || std::strcmp(arguments[1], "--channel") != 0 || std::strcmp(arguments[3], "--host") != 0)
        return false;
    char *end = nullptr;
    handles->channel = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoul(arguments[2], &end, 16)));
    if (*end) return false;
    handles->host = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoul(arguments[4], &end, 16)));
    if (*end) return false;
    return GetFileType(handles->channel) == FILE_TYPE_PIPE && GetProcessId(handles->host) != 0;
}

// The channel is overlapped: while it waits for a request, this thread
// handles its messages, for the library's windows live on it (the host
// destroying its window sends to them; they are painted and moved).
struct Channel {
    HANDLE pipe = nullptr;
    HANDLE event = nullptr;
};

bool Finish(const Channel &channel, OVERLAPPED &ov, DWORD *done, bool handleMessages)
{
    for (;;) {
        const DWORD woke =
            handleMessages ? MsgWaitForMultipleObjectsEx(1, &channel.event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
                           : WaitForSingleObject(channel.event, INFINITE);
        if (woke == WAIT_OBJECT_0) return GetOverlappedResult(channel.pipe, &ov, done, FALSE) != 0;
        if (woke != WAIT_OBJECT_0 + 1) {
            CancelIo(channel.pipe);
            return false;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

bool Transfer(const Channel &channel, bool write, uint8_t *bytes, size_t size)
{
    return bridge::TransferAll(channel.pipe, channel.event, write, bytes, size,
                               [&](OVERLAPPED &ov, DWORD *done) { return Finish(channel, ov, done, !write); });
}

bool WriteAll(const Channel &channel, uint8_t *bytes, size_t size) { return Transfer(channel, true, bytes, size); }
bool ReadAll(const Channel &channel, uint8_t *bytes, size_t size) { return Transfer(channel, false, bytes, size); }

// The folder of this program, with its separator: the library sits there.
std::string OwnDirectory()
{
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return std::string();
    std::string directory(path, length);
    const size_t slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
}

// Should a call never return, the host's end still ends this process.
DWORD WINAPI WatchHost(void *host)
{
    WaitForSingleObject(static_cast<HANDLE>(host), INFINITE);
    TerminateProcess(GetCurrentProcess(), EXIT_HOST_ENDED);
    return 0;
}

// Sends the pieces traced since the last answer, in order, and forgets them.
bool SendTrace(const Channel &channel)
{
    uint8_t frame[bridge::kMaxFrameBytes];
    for (const std::string &piece : surrogate::TakeTracePieces()) {
        const size_t size = bridge::EncodeTrace(piece.data(), piece.size(), frame);
        if (size && !WriteAll(channel, frame, size)) return false;
    }
    return true;
}

UINT Serve(const Channel &channel, const bridge::LibraryExports &exports)
{
    uint8_t header[bridge::kFrameHeaderBytes];
    uint8_t payload[bridge::kMaxFrameBytes];
    uint8_t frame[bridge::kMaxFrameBytes];
    for (;;) {
        if (!ReadAll(channel, header, sizeof(header))) return EXIT_CHANNEL_CLOSED;
        bridge::FrameHeader decoded;
        const uint32_t kinds = bridge::KindBit(bridge::FRAME_REQUEST) | bridge::KindBit(bridge::FRAME_ECHO) |
                               bridge::KindBit(bridge::FRAME_KIT_REQUEST);
        if (!bridge::DecodeHeader(header, kinds, &decoded)) return EXIT_BAD_FRAME;
        if (!ReadAll(channel, payload, decoded.length)) return EXIT_CHANNEL_CLOSED;
        if (decoded.kind == bridge::FRAME_ECHO) {
            if (!WriteAll(channel, frame, bridge::EncodeEcho(payload, decoded.length, frame)))
                return EXIT_CHANNEL_CLOSED;
            continue;
        }
        if (decoded.kind == bridge::FRAME_KIT_REQUEST) {
            bridge::KitRequest kitRequest;
            if (!bridge::DecodeKitRequest(payload, decoded.length, &kitRequest)) return EXIT_BAD_FRAME;
            std::vector<uint8_t> answer = bridge::EncodeKitAnswer(surrogate::MakeKitCall(kitRequest));
            if (!SendTrace(channel) || !WriteAll(channel, answer.data(), answer.size())) return EXIT_CHANNEL_CLOSED;
            continue;
        }
        bridge::Request request;
        if (!bridge::DecodeRequest(payload, decoded.length, bridge::kCallShapes, bridge::CALL_COUNT, &request))
            return EXIT_BAD_FRAME;
        RivudazuBridgedCaller.thread = request.callerThread;
        bridge::Answer answer;
        surrogate::BeforeCall(request.call);
        bridge::MakeCall(exports, request, &answer);
        surrogate::AfterCall(request.call);
        if (!SendTrace(channel)) return EXIT_CHANNEL_CLOSED;
        if (!WriteAll(channel, frame, bridge::EncodeAnswer(answer, frame))) return EXIT_CHANNEL_CLOSED;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // No error dialog of ours or the system's may wait for a user: the host
    // only sees a surrogate that ended.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    Handles handles;
    if (!ParseCommandLine(&handles)) return EXIT_BAD_COMMAND_LINE;
    RivudazuBridgedCaller.process = GetProcessId(handles.host);
    HANDLE watcher = CreateThread(nullptr, 0, WatchHost, handles.host, 0, nullptr);
    if (watcher) CloseHandle(watcher);

    // The load entry's own trace pieces go back with the first answer.
    surrogate::StartTraceCapture();
    bridge::Hello hello{bridge::kProtocolVersion, bridge::HELLO_READY};
    bridge::LibraryExports exports{};
    const std::string library = OwnDirectory() + "Rivudazu.dll";
    HMODULE module = LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        hello.status = bridge::HELLO_NO_LIBRARY;
    else if (!bridge::FindExports(module, &exports))
        hello.status = bridge::HELLO_NO_EXPORT;
    else
        surrogate::AfterLibraryLoad(module, RivudazuBridgedCaller.process);

    Channel channel;
    channel.pipe = handles.channel;
    channel.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    uint8_t frame[bridge::kMaxFrameBytes];
    if (!channel.event || !WriteAll(channel, frame, bridge::EncodeHello(hello, frame))) return EXIT_CHANNEL_CLOSED;
    if (hello.status != bridge::HELLO_READY) return EXIT_CHANNEL_CLOSED;
    return static_cast<int>(Serve(channel, exports));
}
