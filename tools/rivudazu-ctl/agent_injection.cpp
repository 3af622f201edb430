// agent_injection.cpp - the instructions that load the kit and the agent
// into a host at its entry point (32-bit x86, like the tool and the host).
#include "tools/rivudazu-ctl/agent_injection.h"

#include "common/proc_cast.h"
#include "tools/rivudazu-ctl/run_agent_protocol.h"

#include <vector>

namespace {

const BYTE kBreakpoint = 0xCC;

// x86 machine code, written byte by byte.
class Code {
public:
    Code &Bytes(std::initializer_list<BYTE> bytes)
    {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    void Push(DWORD value) { Bytes({0x68}).Dword(value); }       // push imm32
    void MoveToEax(DWORD value) { Bytes({0xB8}).Dword(value); }  // mov eax, imm32
    void AddToEax(DWORD value) { Bytes({0x05}).Dword(value); }   // add eax, imm32
    // A short forward jump-if-zero whose target is set later.
    size_t JumpIfZero()
    {
        Bytes({0x74, 0x00});
        return bytes_.size() - 1;
    }
    void Land(size_t jump) { bytes_[jump] = static_cast<BYTE>(bytes_.size() - jump - 1); }
    DWORD Size() const { return static_cast<DWORD>(bytes_.size()); }
    const std::vector<BYTE> &All() const { return bytes_; }

private:
    Code &Dword(DWORD value)
    {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<BYTE>(value >> shift));
        return *this;
    }

    std::vector<BYTE> bytes_;
};

DWORD Address(const void *pointer) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(pointer)); }

bool Read(HANDLE process, const void *at, void *out, SIZE_T size)
{
    SIZE_T got = 0;
    return ReadProcessMemory(process, at, out, size, &got) && got == size;
}

bool Write(HANDLE process, void *at, const void *data, SIZE_T size)
{
    DWORD oldProtection = 0;
    if (!VirtualProtectEx(process, at, size, PAGE_EXECUTE_READWRITE, &oldProtection)) return false;
    SIZE_T written = 0;
    const bool ok = WriteProcessMemory(process, at, data, size, &written) && written == size;
    VirtualProtectEx(process, at, size, oldProtection, &oldProtection);
    FlushInstructionCache(process, at, size);
    return ok;
}

// The entry point the image's header names; null when it names none.
BYTE *EntryPoint(HANDLE process, void *imageBase)
{
    BYTE *base = static_cast<BYTE *>(imageBase);
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    if (!Read(process, base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    if (!Read(process, base + dos.e_lfanew, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.FileHeader.Machine != IMAGE_FILE_MACHINE_I386 || nt.OptionalHeader.AddressOfEntryPoint == 0)
        return nullptr;
    return base + nt.OptionalHeader.AddressOfEntryPoint;
}

// Where RunAgentStart lies in the agent's image, from a copy mapped here
// without running any of it.
DWORD StartOffset(const std::string &agentPath)
{
    HMODULE agent = LoadLibraryExA(agentPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!agent) return 0;
    const FARPROC start = GetProcAddress(agent, RUN_AGENT_START);
    const DWORD offset = start ? Address(ProcCast<void *>(start)) - Address(agent) : 0;
    FreeLibrary(agent);
    return offset;
}

}  // namespace

AgentInjection::AgentInjection(std::string kitPath, std::string agentPath, std::string requests)
    : kitPath_(std::move(kitPath)), agentPath_(std::move(agentPath)), requests_(std::move(requests))
{
}

bool AgentInjection::Fail(const std::string &why)
{
    state_ = State::Failed;
    failure_ = why;
    return false;
}

std::string AgentInjection::Prepare(HANDLE process, void *imageBase)
{
    process_ = process;
    loaded_.insert(imageBase);
    const DWORD startOffset = StartOffset(agentPath_);
    if (startOffset == 0) {
        Fail("cannot read " RUN_AGENT_START " from " + agentPath_ + " (error " + std::to_string(GetLastError()) + ")");
        return failure_;
    }
    loadLibrary_ = ProcCast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
    entry_ = EntryPoint(process, imageBase);
    if (!entry_ || !Read(process, entry_, &entryByte_, 1)) {
        Fail("the program's image names no 32-bit x86 entry point");
        return failure_;
    }

    // The texts after the code; the code's size is known before their addresses.
    const DWORD kCodeRoom = 128;
    const DWORD textsSize = static_cast<DWORD>(kitPath_.size() + agentPath_.size() + requests_.size() + 3);
    code_ = static_cast<BYTE *>(
        VirtualAllocEx(process, nullptr, kCodeRoom + textsSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (!code_) {
        Fail("cannot allocate memory in the program (error " + std::to_string(GetLastError()) + ")");
        return failure_;
    }
    BYTE *const kitText = code_ + kCodeRoom;
    BYTE *const agentText = kitText + kitPath_.size() + 1;
    BYTE *const requestsText = agentText + agentPath_.size() + 1;

    // Every register and flag kept for the entry point; the stack aligned to
    // 16 bytes for the calls, as compiled code may expect.
    Code code;
    code.Bytes({0x9C, 0x60});        // pushfd; pushad
    code.Bytes({0x89, 0xE5});        // mov ebp, esp
    code.Bytes({0x83, 0xE4, 0xF0});  // and esp, -16
    code.Bytes({0x83, 0xEC, 0x0C});  // sub esp, 12
    code.Push(Address(kitText));
    code.MoveToEax(Address(loadLibrary_));
    code.Bytes({0xFF, 0xD0});        // call eax: LoadLibraryA(kit), which pops its argument
    code.Bytes({0x83, 0xC4, 0x0C});  // add esp, 12
    code.Bytes({0x85, 0xC0});        // test eax, eax
    const size_t noKit = code.JumpIfZero();
    code.Bytes({0x83, 0xEC, 0x0C});
    code.Push(Address(agentText));
    code.MoveToEax(Address(loadLibrary_));
    code.Bytes({0xFF, 0xD0});  // LoadLibraryA(agent)
    code.Bytes({0x83, 0xC4, 0x0C});
    code.Bytes({0x85, 0xC0});
    const size_t noAgent = code.JumpIfZero();
    code.AddToEax(startOffset);  // RunAgentStart in the agent's image
    code.Bytes({0x83, 0xEC, 0x0C});
    code.Push(Address(requestsText));
    code.Bytes({0xFF, 0xD0});        // call eax: RunAgentStart(requests), cdecl
    code.Bytes({0x83, 0xC4, 0x10});  // add esp, 16
    code.Land(noKit);
    code.Land(noAgent);
    stopOffset_ = code.Size();
    code.Bytes({kBreakpoint});  // the tool reads eax here: 0, a DLL did not load
    resumeOffset_ = code.Size();
    code.Bytes({0x89, 0xEC});  // mov esp, ebp
    code.Bytes({0x61, 0x9D});  // popad; popfd
    code.Push(Address(entry_));
    code.Bytes({0xC3});  // ret: into the entry point
    if (code.Size() > kCodeRoom) {
        Fail("the agent's loader does not fit its room");
        return failure_;
    }

    std::vector<BYTE> image(code.All());
    image.resize(kCodeRoom, kBreakpoint);
    for (const std::string *text : {&kitPath_, &agentPath_, &requests_}) {
        image.insert(image.end(), text->begin(), text->end());
        image.push_back('\0');
    }
    if (!Write(process, code_, image.data(), image.size()) || !Write(process, entry_, &kBreakpoint, 1)) {
        Fail("cannot write into the program (error " + std::to_string(GetLastError()) + ")");
        return failure_;
    }
    return "";
}

bool AgentInjection::Breakpoint(const DEBUG_EVENT &event)
{
    BYTE *const at = static_cast<BYTE *>(event.u.Exception.ExceptionRecord.ExceptionAddress);
    const bool atEntry = state_ == State::Waiting && at == entry_;
    const bool atStop = state_ == State::Running && at == code_ + stopOffset_;
    if (!atEntry && !atStop) return false;

    HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (!thread || !GetThreadContext(thread, &context)) {
        if (thread) CloseHandle(thread);
        Fail("cannot read the program's main thread (error " + std::to_string(GetLastError()) + ")");
        return true;
    }
    if (atEntry) {
        Write(process_, entry_, &entryByte_, 1);
        context.Eip = Address(entry_);
        HMODULE holder = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(loadLibrary_), &holder);
        if (!holder || !loaded_.count(holder)) {
            Fail("the program has the system's LoadLibraryA elsewhere than the tool: the agent cannot be loaded");
        } else {
            context.Eip = Address(code_);
            state_ = State::Running;
        }
    } else {
        const DWORD answer = context.Eax;
        context.Eip = Address(code_ + resumeOffset_);
        if (answer == RUN_AGENT_STARTED)
            state_ = State::Started;
        else if (answer == 0)
            Fail("the program could not load " + kitPath_ + " or " + agentPath_);
        else
            Fail("the agent did not start");
    }
    SetThreadContext(thread, &context);
    CloseHandle(thread);
    return true;
}
