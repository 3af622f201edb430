// fault_host.cpp - the bridge's own faults, seen from a 64-bit host:
//   bridge_fault_host.exe killed       the surrogate killed in a session (the x64
//                                       test kit's calls too)
//   bridge_fault_host.exe hung         the surrogate stops answering (test surrogate)
//   bridge_fault_host.exe host-killed  a host killed: its surrogate does not outlive it
//   bridge_fault_host.exe two-hosts    two hosts at once, each with its own surrogate
//   bridge_fault_host.exe hold         (a host for the last two: brings video up,
//                                       prints its surrogate's id, waits for its input to end)
//   bridge_fault_host.exe no-surrogate  run where no surrogate lies beside the bridge,
//   bridge_fault_host.exe no-library    or one without the 32-bit library, and
//   bridge_fault_host.exe killed-said   the kill again: the trace says why calls fail
//   bridge_fault_host.exe kit-reload    the x64 kit loaded and freed over and over: nothing left
// Exit status 0 when every check held; each failed check is printed.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include "testdevices/windows/debug_output_catcher.h"

#include <rivudazu.h>
#include <rivudazu_testdevices.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The bridge's bounds (docs/64-bit-hosts.md): a call to a surrogate that no
// longer answers returns within the call limit; one to a surrogate that has
// ended at once.  The slack is for a loaded machine.
constexpr ULONGLONG kCallLimitMs = 10000;
constexpr ULONGLONG kPromptMs = 2000;
constexpr ULONGLONG kSlackMs = 3000;

int g_failures;

// The bridge, loaded as a host that frees it loads it.
HMODULE g_bridge;
#define BRIDGE_EXPORT(name) PFN_##name name
struct Bridge {
    BRIDGE_EXPORT(InitKeloVideo);
    BRIDGE_EXPORT(DeInitKeloVideo);
    BRIDGE_EXPORT(SetKeloVideoHue);
    BRIDGE_EXPORT(SetKeloVideoContrast);
    BRIDGE_EXPORT(SetKeloVideoSource);
    BRIDGE_EXPORT(GetKeloVideoParentWindow);
    BRIDGE_EXPORT(GetKeloMaxChannel);
} b;

template <class F>
void Find(F *function, const char *name, HMODULE module = g_bridge)
{
    *function = reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

bool LoadBridge()
{
    g_bridge = LoadLibraryA("Rivudazu.dll");
    if (!g_bridge) return false;
    Find(&b.InitKeloVideo, "InitKeloVideo");
    Find(&b.DeInitKeloVideo, "DeInitKeloVideo");
    Find(&b.SetKeloVideoHue, "SetKeloVideoHue");
    Find(&b.SetKeloVideoContrast, "SetKeloVideoContrast");
    Find(&b.SetKeloVideoSource, "SetKeloVideoSource");
    Find(&b.GetKeloVideoParentWindow, "GetKeloVideoParentWindow");
    Find(&b.GetKeloMaxChannel, "GetKeloMaxChannel");
    return b.InitKeloVideo && b.DeInitKeloVideo && b.SetKeloVideoHue && b.SetKeloVideoContrast &&
           b.SetKeloVideoSource && b.GetKeloVideoParentWindow && b.GetKeloMaxChannel;
}

void Check(bool holds, const char *what)
{
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    if (!holds) ++g_failures;
}

void CheckResult(DWORD got, DWORD expected, const char *what)
{
    const char *gotName = RivudazuResultName(got);
    const char *expectedName = RivudazuResultName(expected);
    std::printf("%s: %s: got 0x%08lX %s, expected %s\n", got == expected ? "ok" : "FAILED", what,
                static_cast<unsigned long>(got), gotName ? gotName : "", expectedName ? expectedName : "");
    if (got != expected) ++g_failures;
}

// The surrogates this process started, by process id; 0 when there is none.
DWORD OwnSurrogate()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            _stricmp(entry.szExeFile, "RivudazuSurrogate.exe") == 0) {
            // A surrogate that has ended can linger in the list for a moment.
            HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
            if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) found = entry.th32ProcessID;
            if (process) CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return found;
}

// Whether the process ends within limit milliseconds.
bool Ends(DWORD processId, ULONGLONG limit)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return true;  // already gone
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(limit)) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

HWND MakeHost()
{
    WNDCLASSA host{};
    host.lpfnWndProc = DefWindowProcA;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = "BridgeFaultHost";
    RegisterClassA(&host);
    return CreateWindowExA(0, "BridgeFaultHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                           host.hInstance, nullptr);
}

// The x64 test kit beside the host, loaded at run time (its calls reach the
// devices the test surrogate has put in front of the library).
struct Kit {
    RTD_RESULT(RTD_CALL *RtdInstall)(void);
    int(RTD_CALL *RtdFaultsPending)(int);
} k;

bool LoadKit()
{
    HMODULE kit = LoadLibraryA("RivudazuTestDevices.dll");
    if (!kit) return false;
    Find(&k.RtdInstall, "RtdInstall", kit);
    Find(&k.RtdFaultsPending, "RtdFaultsPending", kit);
    return k.RtdInstall && k.RtdFaultsPending;
}

DWORD BringUp(HWND host) { return b.InitKeloVideo(host, 0, 0, 320, 240, VS_TUNER_ANTENNA, 0, 0, 5); }

int Killed()
{
    HWND host = MakeHost();
    CheckResult(BringUp(host), RIVUDAZU_OK, "bring-up");
    const DWORD first = OwnSurrogate();
    Check(first != 0, "a surrogate runs");
    const bool kit = LoadKit();
    Check(kit, "the x64 test kit loaded");
    if (kit) Check(k.RtdInstall() == RTD_ERR_ALREADY_INSTALLED, "the kit reaches the surrogate's devices");
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first);
    Check(process && TerminateProcess(process, 9) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0,
          "surrogate killed");
    if (process) CloseHandle(process);

    const ULONGLONG start = GetTickCount64();
    CheckResult(b.SetKeloVideoHue(140), VERR_SURROGATE, "a call after the kill");
    Check(GetTickCount64() - start <= kPromptMs, "answered at once");
    CheckResult(b.SetKeloVideoSource(VS_TUNER_CABLE), VERR_SURROGATE, "the next call");
    if (kit) {
        const ULONGLONG kitStart = GetTickCount64();
        Check(k.RtdInstall() == RTD_ERR_NOT_LOADED && k.RtdFaultsPending(RTD_FAULT_BOARD_OPEN) == 0,
              "kit calls after the kill: RTD_ERR_NOT_LOADED, 0");
        Check(GetTickCount64() - kitStart <= kPromptMs, "kit calls answered at once");
    }
    Check(b.GetKeloVideoParentWindow() == nullptr && b.GetKeloMaxChannel() == 0, "getters answer NULL and 0");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown after the kill");
    Check(OwnSurrogate() == 0, "no surrogate started but by a bring-up");

    CheckResult(BringUp(host), RIVUDAZU_OK, "a new bring-up");
    const DWORD second = OwnSurrogate();
    Check(second != 0 && second != first, "a new surrogate");
    CheckResult(b.SetKeloVideoHue(140), RIVUDAZU_OK, "a call to the new surrogate");
    if (kit) Check(k.RtdInstall() == RTD_ERR_ALREADY_INSTALLED, "the kit reaches the new surrogate's devices");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown");
    return g_failures;
}

int Hung()
{
    SetEnvironmentVariableA("RIVUDAZU_TEST_SURROGATE_HANG", "SetKeloVideoHue");
    HWND host = MakeHost();
    CheckResult(BringUp(host), RIVUDAZU_OK, "bring-up");
    const DWORD first = OwnSurrogate();
    SetEnvironmentVariableA("RIVUDAZU_TEST_SURROGATE_HANG", nullptr);  // the next surrogate answers

    const ULONGLONG start = GetTickCount64();
    CheckResult(b.SetKeloVideoHue(140), VERR_SURROGATE, "a call the surrogate never answers");
    const ULONGLONG waited = GetTickCount64() - start;
    std::printf("waited %llu ms\n", waited);
    Check(waited <= kCallLimitMs + kSlackMs, "answered within the call limit");
    Check(Ends(first, kPromptMs), "the hung surrogate was ended");
    CheckResult(b.SetKeloVideoContrast(10), VERR_SURROGATE, "the next call");

    CheckResult(BringUp(host), RIVUDAZU_OK, "a new bring-up");
    CheckResult(b.SetKeloVideoHue(140), RIVUDAZU_OK, "a call to the new surrogate");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown");
    return g_failures;
}

// A host that brings video up and holds it until its input ends, then takes
// it down and frees the bridge, whose surrogate must end with it.
int Hold()
{
    HWND host = MakeHost();
    const DWORD result = BringUp(host);
    const DWORD surrogate = OwnSurrogate();
    std::printf("surrogate %lu result 0x%08lX\n", surrogate, result);
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof(line), stdin)) {
    }
    CheckResult(b.SetKeloVideoHue(140), RIVUDAZU_OK, "a call after the wait");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown");
    FreeLibrary(g_bridge);
    Check(Ends(surrogate, kPromptMs), "the surrogate ended with DeInitKeloVideo and FreeLibrary");
    return g_failures;
}

struct Child {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;   // its stdin, ours to close
    HANDLE output = nullptr;  // its stdout
    DWORD surrogate = 0;
    DWORD result = 0;
};

bool StartHold(Child *child)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &child->input, &inherit, 0) || !CreatePipe(&child->output, &childOutput, &inherit, 0))
        return false;
    SetHandleInformation(child->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(child->output, HANDLE_FLAG_INHERIT, 0);
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string commandLine = std::string("\"") + program + "\" hold";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL made = CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                     &child->process);
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!made) return false;
    // Its first line names its surrogate.
    std::string text;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(child->output, &c, 1, &got, nullptr) && got == 1 && c != '\n') text += c;
    unsigned long surrogate = 0, result = 0;
    if (std::sscanf(text.c_str(), "surrogate %lu result 0x%lx", &surrogate, &result) != 2) return false;
    child->surrogate = static_cast<DWORD>(surrogate);
    child->result = static_cast<DWORD>(result);
    return true;
}

// Lets a held child finish; its exit status.
DWORD Finish(Child &child)
{
    CloseHandle(child.input);
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(child.output, buffer, sizeof(buffer), &got, nullptr) && got) std::fwrite(buffer, 1, got, stdout);
    WaitForSingleObject(child.process.hProcess, 30000);
    DWORD status = 1;
    GetExitCodeProcess(child.process.hProcess, &status);
    CloseHandle(child.output);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
    return status;
}

int HostKilled()
{
    Child child;
    Check(StartHold(&child), "a host started and brought video up");
    CheckResult(child.result, RIVUDAZU_OK, "its bring-up");
    Check(child.surrogate != 0, "it has a surrogate");
    TerminateProcess(child.process.hProcess, 9);
    WaitForSingleObject(child.process.hProcess, 5000);
    Check(Ends(child.surrogate, kPromptMs + kSlackMs), "the surrogate ended with its host");
    CloseHandle(child.input);
    CloseHandle(child.output);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
    return g_failures;
}

int TwoHosts()
{
    Child first, second;
    Check(StartHold(&first) && StartHold(&second), "two hosts started, both holding video");
    CheckResult(first.result, RIVUDAZU_OK, "the first host's bring-up");
    CheckResult(second.result, RIVUDAZU_OK, "the second host's bring-up");
    Check(first.surrogate && second.surrogate && first.surrogate != second.surrogate, "each has its own surrogate");
    Check(Finish(first) == 0, "the first host's session and its surrogate's end");
    Check(!Ends(second.surrogate, 0), "the second surrogate still runs");
    Check(Finish(second) == 0, "the second host's session and its surrogate's end");
    return g_failures;
}

// Whether a piece of this process's debugger output holds the text.
bool Traced(const std::string &text)
{
    for (const std::string &piece : debug_output::CaughtPieces())
        if (piece.find(text) != std::string::npos) return true;
    return false;
}

void PrintTrace()
{
    for (const std::string &piece : debug_output::CaughtPieces()) std::printf("  | %s", piece.c_str());
}

const char kUntilInit[] = "; calls answer VERR_SURROGATE until the next InitKeloVideo\n";

// A bring-up whose surrogate cannot start: VERR_SURROGATE at once, and the
// trace names why.
int NotStarted(const std::string &why)
{
    HWND host = MakeHost();
    const ULONGLONG start = GetTickCount64();
    CheckResult(BringUp(host), VERR_SURROGATE, "a bring-up with no surrogate to start");
    Check(GetTickCount64() - start <= kPromptMs, "answered at once");
    Check(OwnSurrogate() == 0, "no surrogate runs");
    PrintTrace();
    Check(Traced("Rivudazu bridge: " + why), "the trace says why");
    Check(Traced(kUntilInit), "and what the calls answer");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown");
    return g_failures;
}

int KilledSaid()
{
    HWND host = MakeHost();
    CheckResult(BringUp(host), RIVUDAZU_OK, "bring-up");
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, OwnSurrogate());
    Check(process && TerminateProcess(process, 9) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0,
          "surrogate killed");
    if (process) CloseHandle(process);
    debug_output::CaughtPieces().clear();
    CheckResult(b.SetKeloVideoHue(140), VERR_SURROGATE, "a call after the kill");
    PrintTrace();
    Check(Traced(std::string("Rivudazu bridge: the surrogate ended (exit code 0x00000009)") + kUntilInit),
          "the trace says the surrogate ended, with its exit code");
    debug_output::CaughtPieces().clear();
    CheckResult(b.SetKeloVideoHue(140), VERR_SURROGATE, "the next call");
    Check(debug_output::CaughtPieces().empty(), "said once, not at every call");
    CheckResult(b.DeInitKeloVideo(), RIVUDAZU_OK, "teardown");
    return g_failures;
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&counters), sizeof(counters));
    // Wine leaves PrivateUsage 0 and reports the same bytes as PagefileUsage.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// A test program that loads the kit for a while and frees it, many times:
// after a warm-up its private bytes stay flat (a page a cycle would show).
int KitReload()
{
    const int warmUp = 50, cycles = 300;
    const SIZE_T slack = 64 * 1024;
    SIZE_T baseline = 0;
    for (int i = 0; i < warmUp + cycles; ++i) {
        if (i == warmUp) baseline = PrivateBytes();
        HMODULE kit = LoadLibraryA("RivudazuTestDevices.dll");
        if (!kit) {
            Check(false, "the x64 kit loaded");
            return g_failures;
        }
        FreeLibrary(kit);
    }
    const SIZE_T end = PrivateBytes();
    std::printf("private bytes %lu -> %lu over %d loads and frees of the x64 kit\n",
                static_cast<unsigned long>(baseline), static_cast<unsigned long>(end), cycles);
    Check(baseline > 0, "private bytes counted");
    Check(end <= baseline + slack, "the x64 kit leaves nothing behind when freed");
    return g_failures;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc == 2 ? argv[1] : "";
    int failures = 1;
    if (mode == "no-surrogate" || mode == "no-library" || mode == "killed-said") {
        // The bridge's own lines follow the library's trace switch.
        WritePrivateProfileStringA("ReruZuv", "dddebug", "1", "SYSTEM.INI");
        debug_output::StartCatching();
    }
    if (mode != "host-killed" && mode != "two-hosts" && !LoadBridge())
        std::fprintf(stderr, "bridge_fault_host: the 64-bit Rivudazu.dll or its exports not found\n");
    else if (mode == "killed")
        failures = Killed();
    else if (mode == "hung")
        failures = Hung();
    else if (mode == "host-killed")
        failures = HostKilled();
    else if (mode == "two-hosts")
        failures = TwoHosts();
    else if (mode == "hold")
        failures = Hold();
    else if (mode == "no-surrogate")
        failures = NotStarted("no RivudazuSurrogate.exe in ");
    else if (mode == "no-library")
        failures = NotStarted("the surrogate could not load the Rivudazu.dll beside it");
    else if (mode == "killed-said")
        failures = KilledSaid();
    else if (mode == "kit-reload")
        failures = KitReload();
    else
        std::fprintf(stderr,
                     "usage: bridge_fault_host killed|hung|host-killed|two-hosts|hold|no-surrogate|no-library|"
                     "killed-said|kit-reload\n");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
