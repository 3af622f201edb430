// session_script.h - the demo host's viewing session as a list of steps: the
// built-in one, or one read from a script file (one export call per line).
#ifndef DEMO_HOST_SESSION_SCRIPT_H
#define DEMO_HOST_SESSION_SCRIPT_H

#include <string>
#include <vector>

struct SessionStep {
    std::string command;        // "init", "channel", "png", ...
    std::vector<long> numbers;  // its arguments
    std::string text;           // for "png" and "say"
    int line = 0;               // in the script file; 0 for the built-in session
};

// The built-in session: bring-up, tuner, channels, picture, colour key, grab,
// picture of the window, teardown.
std::vector<SessionStep> BuiltInSession();

// Reads a script: "#" starts a comment; each other line is a command and
// its arguments (decimal or 0x hexadecimal).  On a bad line returns false
// with a message in error.
bool ReadSessionScript(const std::string &path, std::vector<SessionStep> &steps, std::string &error);

// One line per command, for --help.
const char *SessionCommandHelp();

#endif  // DEMO_HOST_SESSION_SCRIPT_H
