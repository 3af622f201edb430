// trace_lines.h - trace pieces joined into lines, and the questions the
// doctor asks of them in the library's own trace texts; and the same joining
// done live, thread by thread, for a program under the debugger.
#ifndef RIVUDAZU_CTL_TRACE_LINES_H
#define RIVUDAZU_CTL_TRACE_LINES_H

#include <string>
#include <vector>

class TraceLines {
public:
    // The pieces from index `from` on, joined and cut at each line feed (a
    // message is often written as several pieces).
    TraceLines(const std::vector<std::string> &pieces, size_t from);

    const std::vector<std::string> &Lines() const { return lines_; }

    // Whether a line holds the trace text: a piece of the library's (whose
    // final line feed ends the line), or a format of it, whose conversions
    // (%s, %d, %ld, %lx...) stand for any text.
    bool Has(const char *traceText) const;
    // On the first line that holds it: what the format's first conversion
    // stands for, or, for a text without one, what follows it on the line
    // (a message written after it, piece by piece).  "" when no line holds it.
    std::string Value(const char *traceText) const;

private:
    std::vector<std::string> lines_;
};

// Debugger output as it arrives, joined into whole lines for each thread: a
// line written in several pieces comes out once, with the time of its first
// piece.  Pieces of other threads may come in between.
class LiveTraceLines {
public:
    struct Line {
        double seconds;
        unsigned long thread;
        std::string text;  // without its line feed
    };

    // The lines this piece ends (none while the thread's line is still open).
    std::vector<Line> Add(unsigned long thread, double seconds, const std::string &piece);
    // The thread's open line, if any (its thread ended, or the program).
    std::vector<Line> Flush(unsigned long thread);
    // Every open line, in the order they were begun.
    std::vector<Line> FlushAll();

private:
    std::vector<Line> open_;  // at most one per thread
};

#endif  // RIVUDAZU_CTL_TRACE_LINES_H
