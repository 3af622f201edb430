// bridge_channel.cpp - one surrogate process and its pipe.
//
// The channel is a pipe of one instance under a name with 128 random bits,
// open to this user alone, whose one client end the bridge opens itself at
// once and hands to the surrogate by inheritance (with the host's own process
// handle, and nothing else inherited): no other process can connect to it.
// While a call waits, the thread handles the messages sent to its windows
// (the surrogate's windows are children of the host's and send to it
// synchronously: WM_PARENTNOTIFY), as a single-threaded COM apartment does
// while it waits for an out-of-process call.
#include "bridge/bridge_channel.h"

#include "bridge/pipe_transfer.h"

#include <bcrypt.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace bridge {

namespace {

DWORD Remaining(ULONGLONG deadline)
{
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

void CloseIfOpen(HANDLE *handle)
{
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
}

void Release(Surrogate *surrogate)
{
    CloseIfOpen(&surrogate->channel);
    CloseIfOpen(&surrogate->ioEvent);
    CloseIfOpen(&surrogate->job);  // kills a surrogate that is still there
    CloseIfOpen(&surrogate->process);
    surrogate->processId = 0;
}

// Waits for the I/O started on ov while handling sent messages; true with
// the bytes moved once it completed, false when it failed, the surrogate
// ended first or the deadline passed (the surrogate is then ended).
bool FinishIo(Surrogate &surrogate, OVERLAPPED &ov, DWORD *done, ULONGLONG deadline)
{
    HANDLE handles[2] = {ov.hEvent, surrogate.process};
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, Remaining(deadline), QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0) return GetOverlappedResult(surrogate.channel, &ov, done, FALSE) != 0;
        if (woke == WAIT_OBJECT_0 + 2) {
            // Dispatches the sent messages only; posted ones wait for the host's own loop.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        // The surrogate is given up: ended, its end of the pipe closes and
        // the I/O completes, so that nothing writes to ov once we return.
        TerminateProcess(surrogate.process, 1);
        CancelIoEx(surrogate.channel, &ov);
        DWORD ignored = 0;
        GetOverlappedResult(surrogate.channel, &ov, &ignored, TRUE);
        return false;
    }
}

bool Transfer(Surrogate &surrogate, bool write, uint8_t *bytes, size_t size, ULONGLONG deadline)
{
    return TransferAll(surrogate.channel, surrogate.ioEvent, write, bytes, size,
                       [&](OVERLAPPED &ov, DWORD *done) { return FinishIo(surrogate, ov, done, deadline); });
}

// Reads one frame of an expected kind; its payload goes to payload.
bool ReadFrame(Surrogate &surrogate, uint32_t expectedKinds, FrameHeader *header, uint8_t *payload, ULONGLONG deadline)
{
    uint8_t bytes[kFrameHeaderBytes];
    return Transfer(surrogate, false, bytes, sizeof(bytes), deadline) && DecodeHeader(bytes, expectedKinds, header) &&
           Transfer(surrogate, false, payload, header->length, deadline);
}

// The folder of module, with its separator.
std::wstring ModuleFolder(HMODULE module)
{
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

// The surrogate of an SDK's x64 folder is in the x86 folder beside it; an
// installation may keep it in an x86 folder below the bridge instead.
std::wstring FindSurrogate(HMODULE bridgeModule)
{
    const std::wstring folder = ModuleFolder(bridgeModule);
    if (folder.empty()) return std::wstring();
    for (const wchar_t *place : {L"x86\\RivudazuSurrogate.exe", L"..\\x86\\RivudazuSurrogate.exe"}) {
        const std::wstring path = folder + place;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    }
    return std::wstring();
}

// A security descriptor that lets the current user alone open the pipe.
PSECURITY_DESCRIPTOR UserOnlyDescriptor()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    uint8_t buffer[256];
    DWORD size = 0;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    wchar_t *sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &sid)) {
        const std::wstring text = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            descriptor = nullptr;
        LocalFree(sid);
    }
    CloseHandle(token);
    return descriptor;
}

// Makes the pipe and connects its one client end, inheritable, to it.
bool MakeChannel(Surrogate *surrogate, HANDLE *clientEnd)
{
    uint8_t random[16];
    if (BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    wchar_t name[96];
    int at = std::swprintf(name, 96, L"\\\\.\\pipe\\Rivudazu.bridge.%lu.", GetCurrentProcessId());
    for (uint8_t byte : random) at += std::swprintf(name + at, 96 - static_cast<size_t>(at), L"%02x", byte);

    PSECURITY_DESCRIPTOR descriptor = UserOnlyDescriptor();
    if (!descriptor) return false;
    SECURITY_ATTRIBUTES own{sizeof(own), descriptor, FALSE};
    surrogate->channel = CreateNamedPipeW(
        name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536, 65536, 0, &own);
    LocalFree(descriptor);
    if (surrogate->channel == INVALID_HANDLE_VALUE) {
        surrogate->channel = nullptr;
        return false;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    *clientEnd = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (*clientEnd == INVALID_HANDLE_VALUE) {
        *clientEnd = nullptr;
        return false;
    }
    // The one instance is ours now; make sure the client that took it is this process.
    OVERLAPPED ov{};
    ov.hEvent = surrogate->ioEvent;
    if (!ConnectNamedPipe(surrogate->channel, &ov) && GetLastError() != ERROR_PIPE_CONNECTED) return false;
    ULONG client = 0;
    return !GetNamedPipeClientProcessId(surrogate->channel, &client) || client == GetCurrentProcessId();
}

HANDLE MakeJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// Starts the program suspended with exactly the two handles inherited, puts
// it in the job, and lets it run.
bool Launch(Surrogate *surrogate, const std::wstring &program, HANDLE clientEnd, HANDLE hostProcess)
{
    wchar_t arguments[64];
    std::swprintf(arguments, 64, L" --channel %lx --host %lx", HandleToULong(clientEnd), HandleToULong(hostProcess));
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;

    HANDLE inherit[2] = {clientEnd, hostProcess};
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::string listBytes(listSize, '\0');
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&listBytes[0]);
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) return false;
    const bool listed = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit, sizeof(inherit),
                                                  nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.lpAttributeList = list;
    PROCESS_INFORMATION started{};
    const BOOL made = listed && CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                               CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                               &startup.StartupInfo, &started);
    DeleteProcThreadAttributeList(list);
    if (!made) return false;
    surrogate->process = started.hProcess;
    surrogate->processId = started.dwProcessId;
    // Without the job (a host in a job that forbids nesting) the surrogate
    // still ends with the host: its channel breaks and it watches the host.
    if (surrogate->job && !AssignProcessToJobObject(surrogate->job, started.hProcess)) CloseIfOpen(&surrogate->job);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return true;
}

}  // namespace

namespace {

std::string Narrow(const std::wstring &text)
{
    char bytes[2 * MAX_PATH];
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes,
                                           static_cast<int>(sizeof(bytes)), nullptr, nullptr);
    return std::string(bytes, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string Numbered(const char *format, unsigned long number)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

// Why a surrogate that started did not say it was ready.
std::string WhyNotReady(const Surrogate &surrogate, bool helloRead, const Hello &hello)
{
    if (helloRead && hello.status == HELLO_NO_LIBRARY)
        return "the surrogate could not load the Rivudazu.dll beside it (the 32-bit library, in its x86 folder)";
    if (helloRead && hello.status == HELLO_NO_EXPORT)
        return "the Rivudazu.dll beside the surrogate lacks one of the 25 exports (not the 32-bit library?)";
    DWORD code = 0;
    if (WaitForSingleObject(surrogate.process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(surrogate.process, &code))
        return Numbered("the surrogate ended before it was ready (exit code 0x%08lX)", code);
    return Numbered("the surrogate did not say it was ready within %lu seconds; it is ended", kStartLimitMs / 1000);
}

}  // namespace

bool StartSurrogate(HMODULE bridgeModule, Surrogate *surrogate, std::string *why)
{
    *surrogate = Surrogate{};
    const std::wstring program = FindSurrogate(bridgeModule);
    if (program.empty()) {
        const std::string folder = Narrow(ModuleFolder(bridgeModule));
        *why = "no RivudazuSurrogate.exe in " + folder + "x86\\ or " + folder + "..\\x86\\";
        return false;
    }
    surrogate->ioEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    surrogate->job = MakeJob();
    HANDLE clientEnd = nullptr;
    HANDLE hostProcess = nullptr;
    bool ok = surrogate->ioEvent && MakeChannel(surrogate, &clientEnd) &&
              DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &hostProcess,
                              SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0);
    if (!ok) *why = Numbered("the channel to the surrogate could not be made (error %lu)", GetLastError());
    if (ok && !Launch(surrogate, program, clientEnd, hostProcess)) {
        *why = Numbered("RivudazuSurrogate.exe did not start (error %lu): ", GetLastError()) + Narrow(program);
        ok = false;
    }
    // The surrogate has its own copies now.
    CloseIfOpen(&clientEnd);
    CloseIfOpen(&hostProcess);

    FrameHeader header;
    uint8_t payload[kMaxFrameBytes];
    Hello hello{};
    bool helloRead = false;
    if (ok) {
        helloRead = ReadFrame(*surrogate, KindBit(FRAME_HELLO), &header, payload, GetTickCount64() + kStartLimitMs) &&
                    DecodeHello(payload, header.length, &hello);
        ok = helloRead && hello.status == HELLO_READY;
        if (!ok) *why = WhyNotReady(*surrogate, helloRead, hello);
    }
    if (!ok) KillSurrogate(surrogate);
    return ok;
}

std::string WhyLost(const Surrogate &surrogate)
{
    DWORD code = 0;
    if (surrogate.process && WaitForSingleObject(surrogate.process, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(surrogate.process, &code))
        return Numbered("the surrogate ended (exit code 0x%08lX)", code);
    return Numbered(
        "the surrogate did not answer within %lu seconds, or sent what the protocol does not allow; "
        "it is ended",
        kCallLimitMs / 1000);
}

namespace {

bool WriteTrace(const uint8_t *payload, size_t length)
{
    if (!CheckTrace(payload, length)) return false;
    char piece[kMaxTracePiece + 1];
    std::memcpy(piece, payload, length);
    piece[length] = '\0';
    OutputDebugStringA(piece);
    return true;
}

}  // namespace

bool ExchangeKit(Surrogate &surrogate, const KitRequest &request, KitAnswer *answer)
{
    const ULONGLONG deadline = GetTickCount64() + kCallLimitMs;
    std::vector<uint8_t> sent = EncodeKitRequest(request);
    if (!Transfer(surrogate, true, sent.data(), sent.size(), deadline)) return false;
    for (;;) {
        uint8_t bytes[kFrameHeaderBytes];
        FrameHeader header;
        if (!Transfer(surrogate, false, bytes, sizeof(bytes), deadline) ||
            !DecodeHeader(bytes, KindBit(FRAME_TRACE) | KindBit(FRAME_KIT_ANSWER), &header))
            return false;
        // The header's length is checked against the kind's largest first.
        std::vector<uint8_t> payload(header.length);
        if (!Transfer(surrogate, false, payload.data(), payload.size(), deadline)) return false;
        if (header.kind == FRAME_KIT_ANSWER) return DecodeKitAnswer(payload.data(), payload.size(), request, answer);
        if (!WriteTrace(payload.data(), payload.size())) return false;
    }
}

bool Exchange(Surrogate &surrogate, const Request &request, Answer *answer)
{
    const ULONGLONG deadline = GetTickCount64() + kCallLimitMs;
    uint8_t frame[kMaxFrameBytes];
    if (!Transfer(surrogate, true, frame, EncodeRequest(request, frame), deadline)) return false;
    for (;;) {
        FrameHeader header;
        if (!ReadFrame(surrogate, KindBit(FRAME_TRACE) | KindBit(FRAME_ANSWER), &header, frame, deadline)) return false;
        if (header.kind == FRAME_ANSWER) return DecodeAnswer(frame, header.length, request, answer);
        if (!WriteTrace(frame, header.length)) return false;
    }
}

bool Echo(Surrogate &surrogate, size_t payloadBytes)
{
    const ULONGLONG deadline = GetTickCount64() + kCallLimitMs;
    uint8_t payload[kMaxFrameBytes] = {};
    uint8_t frame[kMaxFrameBytes];
    const size_t sent = EncodeEcho(payload, payloadBytes, frame);
    if (!Transfer(surrogate, true, frame, sent, deadline)) return false;
    FrameHeader header;
    return ReadFrame(surrogate, KindBit(FRAME_ECHO), &header, frame, deadline) &&
           kFrameHeaderBytes + header.length == sent;
}

void KillSurrogate(Surrogate *surrogate)
{
    if (surrogate->process) {
        TerminateProcess(surrogate->process, 1);
        WaitForSingleObject(surrogate->process, kStartLimitMs);
    }
    Release(surrogate);
}

void CloseSurrogate(Surrogate *surrogate, DWORD graceMs)
{
    CloseIfOpen(&surrogate->channel);
    if (surrogate->process) WaitForSingleObject(surrogate->process, graceMs);
    Release(surrogate);
}

}  // namespace bridge
