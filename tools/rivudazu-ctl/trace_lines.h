// trace_lines.h - trace pieces joined into lines, and the questions the
// doctor asks of them in the library's own trace texts.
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

#endif  // RIVUDAZU_CTL_TRACE_LINES_H
