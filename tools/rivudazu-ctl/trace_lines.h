// trace_lines.h - trace pieces joined into lines, and the questions the
// doctor asks of them.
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
    bool Has(const std::string &text) const;
    // What follows `prefix` on the first line that holds it, or "".
    std::string After(const std::string &prefix) const;

private:
    std::vector<std::string> lines_;
};

#endif  // RIVUDAZU_CTL_TRACE_LINES_H
