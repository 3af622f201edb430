// trace_lines.cpp - trace pieces as lines, searched for the library's texts,
// and joined live.
#include "tools/rivudazu-ctl/trace_lines.h"

#include <regex>

namespace {

// The trace text as a search pattern: literal text, each conversion a
// group, the final line feed the end of the line; a text without conversion
// catches the rest of the line.
std::regex PatternOf(const char *traceText)
{
    std::string pattern;
    bool conversions = false;
    bool endsLine = false;
    for (const char *p = traceText; *p != '\0'; ++p) {
        if (*p == '\n' && p[1] == '\0') {
            endsLine = true;
        } else if (*p == '%' && p[1] == '%') {
            pattern += '%';
            ++p;
        } else if (*p == '%') {
            // Flags, width, size, then the conversion letter.
            ++p;
            while (*p != '\0' && std::string("-#0123456789.lh").find(*p) != std::string::npos) ++p;
            if (*p == '\0') break;
            pattern += "(.*)";
            conversions = true;
        } else if (std::string("\\^$.|?*+()[]{}").find(*p) != std::string::npos) {
            pattern += '\\';
            pattern += *p;
        } else {
            pattern += *p;
        }
    }
    if (!conversions) pattern += "(.*)";
    if (endsLine) pattern += '$';
    return std::regex(pattern);
}

}  // namespace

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

bool TraceLines::Has(const char *traceText) const
{
    const std::regex pattern = PatternOf(traceText);
    for (const std::string &line : lines_)
        if (std::regex_search(line, pattern)) return true;
    return false;
}

std::string TraceLines::Value(const char *traceText) const
{
    const std::regex pattern = PatternOf(traceText);
    std::smatch match;
    for (const std::string &line : lines_)
        if (std::regex_search(line, match, pattern)) return match[1].str();
    return "";
}

std::vector<LiveTraceLines::Line> LiveTraceLines::Add(unsigned long thread, double seconds, const std::string &piece)
{
    std::vector<Line> ended;
    auto open = open_.begin();
    while (open != open_.end() && open->thread != thread) ++open;
    size_t start = 0;
    while (start < piece.size()) {
        if (open == open_.end()) open = open_.insert(open_.end(), Line{seconds, thread, ""});
        const size_t feed = piece.find('\n', start);
        if (feed == std::string::npos) {
            open->text.append(piece, start, std::string::npos);
            break;
        }
        open->text.append(piece, start, feed - start);
        ended.push_back(*open);
        open_.erase(open);
        open = open_.end();
        start = feed + 1;
    }
    return ended;
}

std::vector<LiveTraceLines::Line> LiveTraceLines::Flush(unsigned long thread)
{
    std::vector<Line> flushed;
    for (auto open = open_.begin(); open != open_.end(); ++open) {
        if (open->thread != thread) continue;
        flushed.push_back(*open);
        open_.erase(open);
        break;
    }
    return flushed;
}

std::vector<LiveTraceLines::Line> LiveTraceLines::FlushAll()
{
    std::vector<Line> flushed;
    flushed.swap(open_);
    return flushed;
}
