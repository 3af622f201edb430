// debuggee_trace.h - a program under the tool's debugger, started by it or
// attached to, its debugger output printed live as whole lines with the
// seconds since start and the thread id.  "trace" uses it as it is, "run"
// with its own breakpoints and messages (DebuggeeHooks).
#ifndef RIVUDAZU_CTL_DEBUGGEE_TRACE_H
#define RIVUDAZU_CTL_DEBUGGEE_TRACE_H

#include <windows.h>

#include "tools/rivudazu-ctl/trace_lines.h"

#include <string>
#include <vector>

// The trace lines shown: with texts, only those that hold one of them.
struct TraceFilter {
    std::vector<std::string> texts;
    bool Shows(const std::string &line) const;
};

// Prints lines in the trace's columns.  Without thread ids (output that
// names no thread) the thread column reads "-" and every piece is of one
// writer.
class TracePrinter {
public:
    explicit TracePrinter(const TraceFilter &filter, bool threadIds = true);
    // A piece of the program's debugger output: the lines it ends.
    void Piece(DWORD thread, const std::string &text);
    // The thread's line left open (it ended), or every one (the program did).
    void Flush(DWORD thread);
    void FlushAll();
    // A line of the tool's own in the trace's columns, whatever the filter.
    void Note(DWORD thread, const std::string &text);

private:
    double Seconds() const;
    void Print(double seconds, DWORD thread, const std::string &text) const;
    void PrintLines(const std::vector<LiveTraceLines::Line> &lines) const;

    TraceFilter filter_;
    bool threadIds_;
    LARGE_INTEGER frequency_, start_;
    LiveTraceLines lines_;
};

// What a command adds to the plain trace.
class DebuggeeHooks {
public:
    virtual ~DebuggeeHooks() = default;
    // The process exists and has run nothing yet; "" or why it must end.
    virtual std::string Created(HANDLE process, void *imageBase) = 0;
    virtual void DllLoaded(void *base) = 0;
    // A breakpoint of the hook's own: handled, and the program goes on.
    // Afterwards "" or why the program must end.
    virtual bool Breakpoint(const DEBUG_EVENT &event, std::string *mustEnd) = 0;
    // A piece that is a message to the tool, not trace: taken.
    virtual bool Message(DWORD thread, const std::string &piece, TracePrinter &printer) = 0;
};

struct DebuggeeEnd {
    DWORD exitCode = 0;
    bool exited = false;           // false: detached, or the debugger lost it
    DWORD unhandledException = 0;  // the exception that ended it, if one did
    bool endedByTool = false;      // a hook said it must end
};

// From now on Ctrl-C (and Ctrl-Break) is noted for the tool, not its end:
// a started program gets its own and the tool sees it end; attached, the
// tool lets go.
void CatchInterrupt();
bool Interrupted();

// The trace's header line: the columns, and whose output it is.
void PrintTraceHeader(const std::string &what);

// The program's command line, each argument quoted the way the C runtime's
// splitter undoes.
std::string CommandLineOf(const std::vector<std::string> &program);

// Starts the program with that command line and the creation flags; a
// UsageError naming the command when it cannot be started.
PROCESS_INFORMATION StartProgram(const std::string &command, const std::vector<std::string> &program, DWORD flags);

// Starts the program as a debuggee (a UsageError naming the command when it
// cannot be started) and prints its trace until it exits.  hooks may be null.
DebuggeeEnd TraceStartedProgram(const std::string &command, const std::vector<std::string> &program,
                                const TraceFilter &filter, DebuggeeHooks *hooks);

// Attaches to a running process (a UsageError when that is refused) and
// prints its trace until it exits or Ctrl-C, which detaches and leaves it
// running.
DebuggeeEnd TraceAttachedProcess(DWORD processId, const TraceFilter &filter);

// "PROGRAM exited with code N", after what ended it if not its own exit.
void PrintEnd(const std::string &program, const DebuggeeEnd &end);

#endif  // RIVUDAZU_CTL_DEBUGGEE_TRACE_H
