// debuggee_trace.cpp - "trace -- PROGRAM ARGS..." and "trace --attach PID":
// a host program under the Win32 debugging API, every line it writes to the
// debugger output printed as it comes (joined from its pieces), with the
// time since start and the thread id.  A 64-bit program, which a 32-bit
// debugger cannot debug on 64-bit Windows, is read from the system's debug
// output buffer instead (buffer_trace.h).
#include "tools/rivudazu-ctl/debuggee_trace.h"

#include "tools/rivudazu-ctl/buffer_trace.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/program_bitness.h"

#include <cstdio>

namespace {

// The longest piece read from the debuggee; longer ones are cut.
const DWORD kMaxPiece = 64 * 1024;
// How often the loop looks up from the debuggee for a Ctrl-C.
const DWORD kPollMs = 100;
// The breakpoint a 32-bit program's loader raises under 64-bit Windows.
const DWORD kWow64Breakpoint = 0x4000001F;

volatile LONG g_interrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The debuggee shares the console and gets its own Ctrl-C; the tool
    // stays to see it end (or, attached, detaches).
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

// One argument quoted the way the C runtime's command-line splitter undoes.
std::string QuoteArgument(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string ReadPiece(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info)
{
    const DWORD length = info.nDebugStringLength;  // characters, with the terminator
    if (length == 0 || !process) return "";
    const DWORD characterSize = info.fUnicode ? 2 : 1;
    const DWORD bytes = (length > kMaxPiece ? kMaxPiece : length) * characterSize;
    std::vector<char> buffer(bytes);
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, buffer.data(), bytes, &got)) return "";
    std::string text;
    for (SIZE_T i = 0; i + characterSize <= got; i += characterSize) {
        const char c = buffer[i];
        if (c == '\0' && (characterSize == 1 || buffer[i + 1] == '\0')) break;
        text += characterSize == 1 || buffer[i + 1] == '\0' ? c : '?';
    }
    return text;
}

bool TimedOut(DWORD error) { return error == ERROR_SEM_TIMEOUT || error == WAIT_TIMEOUT; }

// The debug events until the process exits, or until Ctrl-C detaches from it.
DebuggeeEnd RunLoop(DWORD processId, bool attached, TracePrinter &printer, DebuggeeHooks *hooks)
{
    DebuggeeEnd end;
    HANDLE process = nullptr;
    for (;;) {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, kPollMs)) {
            const DWORD error = GetLastError();
            if (!TimedOut(error)) {
                std::fprintf(stderr, "rivudazu-ctl trace: lost the debuggee (error %lu)\n",
                             static_cast<unsigned long>(error));
                break;
            }
            if (attached && Interrupted()) {
                printer.FlushAll();
                if (DebugActiveProcessStop(processId))
                    std::printf("detached from process %lu; it goes on\n", static_cast<unsigned long>(processId));
                else
                    std::fprintf(stderr, "rivudazu-ctl trace: could not detach (error %lu)\n",
                                 static_cast<unsigned long>(GetLastError()));
                break;
            }
            continue;
        }
        DWORD continueStatus = DBG_CONTINUE;
        std::string mustEnd;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            const std::string piece = ReadPiece(process, event.u.DebugString);
            if (!hooks || !hooks->Message(event.dwThreadId, piece, printer)) printer.Piece(event.dwThreadId, piece);
            break;
        }
        case CREATE_PROCESS_DEBUG_EVENT:
            process = event.u.CreateProcessInfo.hProcess;
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            if (hooks) mustEnd = hooks->Created(process, event.u.CreateProcessInfo.lpBaseOfImage);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            if (hooks) hooks->DllLoaded(event.u.LoadDll.lpBaseOfDll);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
            if (code == EXCEPTION_BREAKPOINT || code == kWow64Breakpoint) {
                // A hook's own, or the loader's (or the attach's) breakpoint: ours to pass.
                if (hooks) hooks->Breakpoint(event, &mustEnd);
            } else {
                // The program's own exception, for its handlers; unhandled the second time.
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
                if (!event.u.Exception.dwFirstChance) end.unhandledException = code;
            }
            break;
        }
        case EXIT_THREAD_DEBUG_EVENT:
            printer.Flush(event.dwThreadId);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            end.exitCode = event.u.ExitProcess.dwExitCode;
            end.exited = true;
            break;
        default:
            break;
        }
        if (!mustEnd.empty() && process) {
            std::fflush(stdout);
            std::fprintf(stderr, "rivudazu-ctl: %s; the program is ended\n", mustEnd.c_str());
            end.endedByTool = true;
            TerminateProcess(process, EXIT_FAILED);
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        if (end.exited) break;
    }
    printer.FlushAll();
    return end;
}

}  // namespace

bool TraceFilter::Shows(const std::string &line) const
{
    if (texts.empty()) return true;
    for (const std::string &text : texts)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void CatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool Interrupted() { return g_interrupted != 0; }

void PrintTraceHeader(const std::string &what)
{
    std::printf("%9s  %5s  debugger output of %s\n", "seconds", "tid", what.c_str());
    std::fflush(stdout);
}

TracePrinter::TracePrinter(const TraceFilter &filter, bool threadIds) : filter_(filter), threadIds_(threadIds)
{
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
}

double TracePrinter::Seconds() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
}

void TracePrinter::Print(double seconds, DWORD thread, const std::string &text) const
{
    const std::string column = threadIds_ ? std::to_string(thread) : "-";
    std::printf("%9.3f  %5s  %s\n", seconds, column.c_str(), text.c_str());
    std::fflush(stdout);
}

void TracePrinter::PrintLines(const std::vector<LiveTraceLines::Line> &lines) const
{
    for (const LiveTraceLines::Line &line : lines)
        if (filter_.Shows(line.text)) Print(line.seconds, static_cast<DWORD>(line.thread), line.text);
}

void TracePrinter::Piece(DWORD thread, const std::string &text) { PrintLines(lines_.Add(thread, Seconds(), text)); }

void TracePrinter::Flush(DWORD thread) { PrintLines(lines_.Flush(thread)); }

void TracePrinter::FlushAll() { PrintLines(lines_.FlushAll()); }

void TracePrinter::Note(DWORD thread, const std::string &text) { Print(Seconds(), thread, text); }

std::string CommandLineOf(const std::vector<std::string> &program)
{
    std::string commandLine;
    for (const std::string &argument : program)
        commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(argument);
    return commandLine;
}

PROCESS_INFORMATION StartProgram(const std::string &command, const std::vector<std::string> &program, DWORD flags)
{
    const std::string commandLine = CommandLineOf(program);
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD error = GetLastError();
        throw UsageError(command + ": cannot start '" + program[0] + "' (error " + std::to_string(error) + ")");
    }
    return process;
}

DebuggeeEnd TraceStartedProgram(const std::string &command, const std::vector<std::string> &program,
                                const TraceFilter &filter, DebuggeeHooks *hooks)
{
    TracePrinter printer(filter);
    CatchInterrupt();
    const PROCESS_INFORMATION process = StartProgram(command, program, DEBUG_ONLY_THIS_PROCESS);
    PrintTraceHeader(program[0] + " (pid " + std::to_string(process.dwProcessId) + ")");
    const DebuggeeEnd end = RunLoop(process.dwProcessId, false, printer, hooks);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return end;
}

DebuggeeEnd TraceAttachedProcess(DWORD processId, const TraceFilter &filter)
{
    TracePrinter printer(filter);
    CatchInterrupt();
    if (!DebugActiveProcess(processId))
        throw UsageError("trace: cannot attach to process " + std::to_string(processId) + " (error " +
                         std::to_string(GetLastError()) + ")");
    // The process outlives the tool if the tool is ended.
    DebugSetProcessKillOnExit(FALSE);
    PrintTraceHeader("process " + std::to_string(processId) + " (attached; Ctrl-C detaches)");
    return RunLoop(processId, true, printer, nullptr);
}

void PrintEnd(const std::string &program, const DebuggeeEnd &end)
{
    if (!end.exited) return;
    if (end.unhandledException)
        std::printf("%s ended by an unhandled exception 0x%08lX\n", program.c_str(),
                    static_cast<unsigned long>(end.unhandledException));
    std::printf("%s exited with code %lu\n", program.c_str(), static_cast<unsigned long>(end.exitCode));
    std::fflush(stdout);
}

int RunTraceDebuggee(Arguments &arguments)
{
    TraceFilter filter;
    std::string attach;
    while (!arguments.Empty() && arguments.Peek() != "--") {
        const std::string option = arguments.Take("option");
        if (option == "--filter")
            filter.texts.push_back(arguments.Take("the text after --filter"));
        else if (option == "--attach")
            attach = arguments.Take("the process id after --attach");
        else
            throw UsageError("trace: unknown option '" + option + "'");
    }
    if (!attach.empty()) {
        if (!arguments.Empty()) throw UsageError("trace: --attach takes no program (-- PROGRAM starts one)");
        const long processId = ParseNumber(attach, "the process id");
        if (processId <= 0) throw UsageError("trace: the process id must be above 0, not " + attach);
        const DWORD id = static_cast<DWORD>(processId);
        const DebuggeeEnd end =
            Is64BitProcess(id) ? TraceProcessFromBuffer(id, filter) : TraceAttachedProcess(id, filter);
        PrintEnd("process " + attach, end);
        return end.exited ? static_cast<int>(end.exitCode) : EXIT_OK;
    }
    if (arguments.Empty()) throw UsageError("trace: missing -- PROGRAM or --attach PID");
    arguments.Take("--");
    const std::vector<std::string> program = arguments.Rest();
    if (program.empty()) throw UsageError("trace: missing the program after --");
    const DebuggeeEnd end = Is64BitProgram(program[0]) ? TraceStartedProgramFromBuffer(program, filter)
                                                       : TraceStartedProgram("trace", program, filter, nullptr);
    PrintEnd(program[0], end);
    return static_cast<int>(end.exitCode);
}
