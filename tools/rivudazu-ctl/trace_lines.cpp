// trace_lines.cpp - trace pieces as lines.
#include "tools/rivudazu-ctl/trace_lines.h"

TraceLines::TraceLines(const std::vector<std::string> &pieces, size_t from)
{
    std::string line;
    for (size_t i = from; i < pieces.size(); ++i) {
        for (char c : pieces[i]) {
            if (c == '\n') {
                lines_.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
    }
    if (!line.empty()) lines_.push_back(line);
}

bool TraceLines::Has(const std::string &text) const
{
    for (const std::string &line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string TraceLines::After(const std::string &prefix) const
{
    for (const std::string &line : lines_) {
        const size_t at = line.find(prefix);
        if (at != std::string::npos) return line.substr(at + prefix.size());
    }
    return "";
}
