// run_agent.cpp - RivudazuRunAgent.dll, the agent "rivudazu-ctl run" puts
// into an unmodified host: the test devices installed in front of each
// Rivudazu.dll the host loads, before the host can call it, with the
// requests of --script and --fault carried out; the kit's dump handed back
// when that Rivudazu.dll is freed or the host exits.  Every message goes to
// the tool through the debugger output (run_agent_protocol.h).
#include <windows.h>

#include <rivudazu_testdevices.h>

#include "testdevices/windows/load_notification.h"
#include "tools/rivudazu-ctl/kit_requests.h"
#include "tools/rivudazu-ctl/run_agent_protocol.h"

#include <string>
#include <vector>

namespace {

const char kLibraryFile[] = "Rivudazu.dll";

std::vector<KitRequest> g_requests;
// The load the devices are installed in front of, until its dump is handed back.
HMODULE g_installed = nullptr;

void Tell(const std::string &message) { OutputDebugStringA((RUN_AGENT_PREFIX + message + "\n").c_str()); }

std::string ResultText(RTD_RESULT result) { return RtdResultName(result); }

RTD_RESULT ApplyRequest(const KitRequest &request)
{
    switch (request.kind) {
    case KitRequest::Kind::BoardKnob: {
        RTD_BOARD_SCRIPT script;
        RTD_RESULT result = RtdGetBoardScript(&script);
        if (result != RTD_OK) return result;
        ApplyKnob(request, script);
        return RtdSetBoardScript(&script);
    }
    case KitRequest::Kind::SlotKnob: {
        RTD_CAPTURE_SLOT slot;
        RTD_RESULT result = RtdGetCaptureSlot(request.target, &slot);
        if (result != RTD_OK) return result;
        ApplyKnob(request, slot);
        return RtdSetCaptureSlot(request.target, &slot);
    }
    case KitRequest::Kind::CommandFails:
        return RtdBoardCommandFails(request.target, 1);
    case KitRequest::Kind::CommandFailsNext:
        return RtdBoardCommandFailsNext(request.target, static_cast<int>(request.value));
    case KitRequest::Kind::CommandStatus:
        return RtdBoardCommandStatus(request.target, static_cast<DWORD>(request.value));
    case KitRequest::Kind::CommandReply:
        return RtdBoardCommandReply(request.target, 1, static_cast<DWORD>(request.value));
    case KitRequest::Kind::Fault:
        return RtdFailNext(request.target, static_cast<int>(request.value));
    case KitRequest::Kind::PluginAnswer:
        RtdPluginAnswer(request.target, static_cast<LONG>(request.value));
        return RTD_OK;
    }
    return RTD_ERR_OUT_OF_RANGE;
}

void Install(HMODULE library)
{
    const RTD_RESULT installed = RtdInstall();
    if (installed != RTD_OK) {
        Tell(RUN_AGENT_ERROR "RtdInstall answered " + ResultText(installed));
        return;
    }
    g_installed = library;
    for (const KitRequest &request : g_requests) {
        const RTD_RESULT result = ApplyRequest(request);
        if (result != RTD_OK) Tell(RUN_AGENT_ERROR "the kit refused '" + request.line + "': " + ResultText(result));
    }
    Tell(RUN_AGENT_INSTALLED);
}

void HandBackDump(const char *when)
{
    if (!g_installed) return;
    g_installed = nullptr;
    int needed = 0;
    RTD_RESULT result = RtdDumpRecords(nullptr, 0, &needed);
    std::vector<char> text(needed > 0 ? static_cast<size_t>(needed) : 1, '\0');
    if (result == RTD_OK) result = RtdDumpRecords(text.data(), static_cast<int>(text.size()), &needed);
    if (result != RTD_OK) {
        Tell(RUN_AGENT_ERROR "RtdDumpRecords answered " + ResultText(result));
        return;
    }
    Tell(std::string(RUN_AGENT_DUMP_BEGIN) + when);
    const std::string dump = text.data();
    size_t start = 0;
    while (start < dump.size()) {
        size_t end = dump.find('\n', start);
        if (end == std::string::npos) end = dump.size();
        Tell(RUN_AGENT_DUMP_LINE + dump.substr(start, end - start));
        start = end + 1;
    }
}

void OnModuleLoaded(HMODULE module, const char *baseName)
{
    if (lstrcmpiA(baseName, kLibraryFile) == 0) Install(module);
}

// Told once the library's entry point has run for the detach and before it
// is unmapped: the kit still answers for it.
void OnModuleUnloaded(HMODULE module, const char *baseName)
{
    if (module == g_installed && lstrcmpiA(baseName, kLibraryFile) == 0) HandBackDump("at the unload of Rivudazu.dll");
}

}  // namespace

// Called by the tool on the host's main thread before the host's entry point
// (RivudazuTestDevices.dll is loaded already, so its import is that one).
extern "C" __declspec(dllexport) int __cdecl RunAgentStart(const char *requests)
{
    try {
        g_requests = ParseKitRequests(requests ? requests : "", "the requests");
    } catch (const KitRequestError &error) {
        Tell(RUN_AGENT_ERROR + std::string(error.what()));
        return RUN_AGENT_FAILED;
    }
    if (!NotifyModuleLoads(OnModuleLoaded, OnModuleUnloaded)) {
        Tell(RUN_AGENT_ERROR "the loader offers no load notification: the devices cannot be installed in time");
        return RUN_AGENT_FAILED;
    }
    // A host linked with the import library has it loaded before its entry point.
    if (HMODULE library = GetModuleHandleA(kLibraryFile)) Install(library);
    return RUN_AGENT_STARTED;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // The host exits: the kit, which this DLL imports, is told after it.
    if (reason == DLL_PROCESS_DETACH && reserved) HandBackDump("at the host's exit");
    return TRUE;
}
