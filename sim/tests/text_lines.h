// text_lines.h - reading lists of text lines (debug pieces, misuse reports)
// in the sim's own tests.
#ifndef TESTS_SIM_TEXT_LINES_H
#define TESTS_SIM_TEXT_LINES_H

#include <string>
#include <vector>

// The lines as one text, each in brackets, for assertion messages.
inline std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) text += "[" + line + "]";
    return text;
}

inline bool AnyContains(const std::vector<std::string> &lines, const std::string &part)
{
    for (const std::string &line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

#endif  // TESTS_SIM_TEXT_LINES_H
