// debuggee_trace.cpp - "trace -- PROGRAM ARGS...": runs a host program under
// the Win32 debugging API and prints every piece it writes to the debugger
// output as it comes, with the time since start and the thread id.
#include "tools/rivudazu-ctl/commands.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The longest piece read from the debuggee; longer ones are cut.
const DWORD kMaxPiece = 64 * 1024;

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
    if (length == 0) return "";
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

void PrintPiece(double seconds, DWORD thread, std::string text)
{
    // Many messages come as several pieces; only the last ends the line.
    const bool endsLine = !text.empty() && text.back() == '\n';
    if (endsLine) text.pop_back();
    std::printf("%9.3f  %5lu  %s%s\n", seconds, static_cast<unsigned long>(thread), text.c_str(), endsLine ? "" : "\\");
    std::fflush(stdout);
}

}  // namespace

int RunDebuggee(const std::vector<std::string> &program)
{
    std::string commandLine;
    for (const std::string &argument : program)
        commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(argument);
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        throw UsageError("trace: cannot start '" + program[0] + "' (error " + std::to_string(error) + ")");
    }
    std::printf("%9s  %5s  debugger output of %s (pid %lu)\n", "seconds", "tid", program[0].c_str(),
                static_cast<unsigned long>(process.dwProcessId));
    std::fflush(stdout);

    DWORD exitCode = EXIT_FAILED;
    bool running = true;
    while (running) {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, INFINITE)) {
            std::fprintf(stderr, "rivudazu-ctl trace: lost the debuggee (error %lu)\n",
                         static_cast<unsigned long>(GetLastError()));
            break;
        }
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            const double seconds =
                static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
            PrintPiece(seconds, event.dwThreadId, ReadPiece(process.hProcess, event.u.DebugString));
            break;
        }
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is ours to pass; every other exception is the program's own.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            running = false;
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("%s exited with code %lu\n", program[0].c_str(), static_cast<unsigned long>(exitCode));
    return static_cast<int>(exitCode);
}
