// command_line.h - the tool's command line: sub-command words, options and
// number arguments.  Bad input is a UsageError, which main turns into a
// message on standard error and exit code 2.
#ifndef RIVUDAZU_CTL_COMMAND_LINE_H
#define RIVUDAZU_CTL_COMMAND_LINE_H

#include <stdexcept>
#include <string>
#include <vector>

enum ExitCode {
    EXIT_OK = 0,
    EXIT_FAILED = 1,  // the bring-up (or a call) the user asked about failed
    EXIT_USAGE = 2,   // bad input to the tool itself; nothing was written
};

struct UsageError : std::runtime_error {
    explicit UsageError(const std::string &message) : std::runtime_error(message) {}
};

// A step the tool needs failed before the command could run (exit code 1).
struct RunError : std::runtime_error {
    explicit RunError(const std::string &message) : std::runtime_error(message) {}
};

// What every sub-command may be given besides its own words.
struct CommonOptions {
    bool help = false;
    bool json = false;
    bool testDevices = false;
    std::vector<std::string> faults;  // --fault NAME, only with --test-devices
};

// The words after the sub-command's name, taken from the front.
class Arguments {
public:
    Arguments(std::string command, std::vector<std::string> words);

    const std::string &Command() const { return command_; }
    bool Empty() const { return next_ >= words_.size(); }
    const std::string &Peek() const { return words_[next_]; }
    // The next word; a UsageError naming what was expected when there is none.
    std::string Take(const char *what);
    // The words not taken yet.
    std::vector<std::string> Rest();

    // Takes the common options wherever they stand (up to a "--"), leaving the
    // other words in order.  allowJson / allowDevices say which the
    // sub-command knows; --help is known everywhere.
    CommonOptions TakeCommonOptions(bool allowJson, bool allowDevices);
    // Removes a flag that stands anywhere before "--"; true when it was there.
    bool TakeFlag(const char *flag);
    // A UsageError when a word is left.
    void ExpectEnd();

private:
    std::string command_;
    std::vector<std::string> words_;
    size_t next_ = 0;
};

// A whole decimal number (or hexadecimal after 0x), optionally signed, that
// fits a 32-bit signed number; a UsageError naming `what` otherwise.
long ParseNumber(const std::string &text, const char *what);

// "on" / "off" (also 1 / 0); a UsageError otherwise.
bool ParseOnOff(const std::string &text, const char *what);

#endif  // RIVUDAZU_CTL_COMMAND_LINE_H
