// buffer_trace.cpp - the system's debug output buffer, read as its one
// reader: a shared 4096-byte mapping (the writer's process id, then its
// NUL-terminated text) and two events, one the reader sets when the buffer
// is free for the next string, one the writer sets when a string is in it.
#include "tools/rivudazu-ctl/buffer_trace.h"

#include "tools/rivudazu-ctl/command_line.h"

#include <cstdio>

namespace {

const DWORD kBufferSize = 4096;
const char kBufferName[] = "DBWIN_BUFFER";
const char kBufferReadyName[] = "DBWIN_BUFFER_READY";
const char kDataReadyName[] = "DBWIN_DATA_READY";
// How often the loop looks up from the buffer for a Ctrl-C.
const DWORD kPollMs = 100;
// The buffer names no thread: every piece is the process's.
const DWORD kNoThread = 0;

// The buffer and its events, made by this reader for as long as it lives.
class DebugOutputBuffer {
public:
    DebugOutputBuffer()
    {
        SetLastError(ERROR_SUCCESS);
        mapping_ = Make(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, kBufferName),
                        kBufferName);
        SetLastError(ERROR_SUCCESS);
        bufferReady_ = Make(CreateEventA(nullptr, FALSE, FALSE, kBufferReadyName), kBufferReadyName);
        SetLastError(ERROR_SUCCESS);
        dataReady_ = Make(CreateEventA(nullptr, FALSE, FALSE, kDataReadyName), kDataReadyName);
        view_ = static_cast<const char *>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBufferSize));
        if (!view_) {
            const DWORD error = GetLastError();
            Close();
            throw RunError("trace: cannot map the system's debug output buffer (error " + std::to_string(error) + ")");
        }
        SetEvent(bufferReady_);
    }
    ~DebugOutputBuffer() { Close(); }
    DebugOutputBuffer(const DebugOutputBuffer &) = delete;
    DebugOutputBuffer &operator=(const DebugOutputBuffer &) = delete;

    // Set while a string waits in the buffer.
    HANDLE DataReady() const { return dataReady_; }

    // The string in the buffer and its writer; the buffer is free again.
    std::string Take(DWORD *writer)
    {
        CopyMemory(writer, view_, sizeof *writer);
        const char *text = view_ + sizeof *writer;
        const size_t room = kBufferSize - sizeof *writer;
        size_t length = 0;
        while (length < room && text[length] != '\0') ++length;
        std::string piece(text, length);
        SetEvent(bufferReady_);
        return piece;
    }

private:
    // An object of the buffer's, refused when it was there before: then
    // another reader has it, and a string goes to one reader only.
    HANDLE Make(HANDLE made, const char *name)
    {
        const DWORD error = GetLastError();
        if (made && error != ERROR_ALREADY_EXISTS) return made;
        if (made) CloseHandle(made);
        Close();
        if (made)
            throw RunError(std::string("trace: another debug output reader has the system's debug output buffer (") +
                           name +
                           " exists), the only place a 64-bit program's output can be read: close that reader "
                           "and try again");
        throw RunError(std::string("trace: cannot make the debug output buffer's ") + name + " (error " +
                       std::to_string(error) + ")");
    }

    void Close()
    {
        if (view_) UnmapViewOfFile(view_);
        for (HANDLE *handle : {&dataReady_, &bufferReady_, &mapping_}) {
            if (*handle) CloseHandle(*handle);
            *handle = nullptr;
        }
        view_ = nullptr;
    }

    HANDLE mapping_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    const char *view_ = nullptr;
};

// The process's strings until it exits, or, attached, until Ctrl-C.
DebuggeeEnd ReadUntilEnd(DebugOutputBuffer &buffer, HANDLE process, DWORD processId, bool attached,
                         TracePrinter &printer)
{
    DebuggeeEnd end;
    // A string is taken before the exit is seen (the lower index wins), so
    // that the last one written before the exit is printed.
    const HANDLE waits[] = {buffer.DataReady(), process};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kPollMs);
        if (woke == WAIT_OBJECT_0) {
            DWORD writer = 0;
            const std::string piece = buffer.Take(&writer);
            if (writer == processId) printer.Piece(kNoThread, piece);
        } else if (woke == WAIT_OBJECT_0 + 1) {
            end.exited = GetExitCodeProcess(process, &end.exitCode) != 0;
            if (!end.exited)
                std::fprintf(stderr, "rivudazu-ctl trace: process %lu ended; its exit code is unknown (error %lu)\n",
                             static_cast<unsigned long>(processId), static_cast<unsigned long>(GetLastError()));
            break;
        } else if (woke == WAIT_TIMEOUT) {
            if (!attached || !Interrupted()) continue;
            printer.FlushAll();
            std::printf("stopped reading process %lu; it goes on\n", static_cast<unsigned long>(processId));
            break;
        } else {
            std::fprintf(stderr, "rivudazu-ctl trace: lost the debug output buffer (error %lu)\n",
                         static_cast<unsigned long>(GetLastError()));
            break;
        }
    }
    printer.FlushAll();
    std::fflush(stdout);
    return end;
}

}  // namespace

const char kBufferTraceNote[] =
    "[64-bit program] its debugger output is read from the system's debug output buffer (a 32-bit debugger "
    "cannot debug it), which names no thread";

DebuggeeEnd TraceStartedProgramFromBuffer(const std::vector<std::string> &program, const TraceFilter &filter)
{
    TracePrinter printer(filter, false);
    CatchInterrupt();
    // Taken before the program starts, so that its first lines are kept.
    DebugOutputBuffer buffer;
    const PROCESS_INFORMATION process = StartProgram("trace", program, 0);
    CloseHandle(process.hThread);
    PrintTraceHeader(program[0] + " (pid " + std::to_string(process.dwProcessId) + ")");
    printer.Note(kNoThread, kBufferTraceNote);
    const DebuggeeEnd end = ReadUntilEnd(buffer, process.hProcess, process.dwProcessId, false, printer);
    CloseHandle(process.hProcess);
    return end;
}

DebuggeeEnd TraceProcessFromBuffer(DWORD processId, const TraceFilter &filter)
{
    TracePrinter printer(filter, false);
    CatchInterrupt();
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        throw UsageError("trace: cannot attach to process " + std::to_string(processId) + " (error " +
                         std::to_string(GetLastError()) + ")");
    DebuggeeEnd end;
    try {
        DebugOutputBuffer buffer;
        PrintTraceHeader("process " + std::to_string(processId) + " (attached; Ctrl-C stops reading)");
        printer.Note(kNoThread, kBufferTraceNote);
        end = ReadUntilEnd(buffer, process, processId, true, printer);
    } catch (...) {
        CloseHandle(process);
        throw;
    }
    CloseHandle(process);
    return end;
}
