// command_line.cpp - taking the command line apart.
#include "tools/rivudazu-ctl/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

Arguments::Arguments(std::string command, std::vector<std::string> words)
    : command_(std::move(command)), words_(std::move(words))
{
}

std::string Arguments::Take(const char *what)
{
    if (Empty()) throw UsageError(command_ + ": missing " + what);
    return words_[next_++];
}

std::vector<std::string> Arguments::Rest()
{
    std::vector<std::string> rest(words_.begin() + static_cast<long>(next_), words_.end());
    next_ = words_.size();
    return rest;
}

bool Arguments::TakeFlag(const char *flag)
{
    for (size_t i = next_; i < words_.size() && words_[i] != "--"; ++i) {
        if (words_[i] == flag) {
            words_.erase(words_.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

CommonOptions Arguments::TakeCommonOptions(bool allowJson, bool allowDevices)
{
    CommonOptions options;
    std::vector<std::string> kept;
    size_t i = next_;
    for (; i < words_.size() && words_[i] != "--"; ++i) {
        const std::string &word = words_[i];
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--json" && allowJson) {
            options.json = true;
        } else if (word == "--test-devices" && allowDevices) {
            options.testDevices = true;
        } else if (word == "--fault" && allowDevices) {
            if (i + 1 >= words_.size()) throw UsageError(command_ + ": --fault needs a fault name");
            options.faults.push_back(words_[++i]);
        } else {
            kept.push_back(word);
        }
    }
    for (; i < words_.size(); ++i) kept.push_back(words_[i]);
    words_.erase(words_.begin() + static_cast<long>(next_), words_.end());
    words_.insert(words_.end(), kept.begin(), kept.end());
    if (!options.faults.empty() && !options.testDevices && !options.help)
        throw UsageError(command_ + ": --fault works only with --test-devices");
    return options;
}

void Arguments::ExpectEnd()
{
    if (Empty()) return;
    const std::string &word = Peek();
    if (word.size() > 1 && word[0] == '-') throw UsageError(command_ + ": unknown option '" + word + "'");
    throw UsageError(command_ + ": unexpected argument '" + word + "'");
}

long ParseNumber(const std::string &text, const char *what)
{
    const char *begin = text.c_str();
    bool negative = false;
    const char *digits = begin;
    if (*digits == '+' || *digits == '-') negative = *digits++ == '-';
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    bool ok = *digits != '\0';
    for (const char *p = digits; *p && ok; ++p) {
        const char c = *p;
        ok = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    }
    errno = 0;
    const long long magnitude = ok ? std::strtoll(digits, nullptr, base) : 0;
    const long long value = negative ? -magnitude : magnitude;
    if (!ok || errno == ERANGE || value < LONG_MIN || value > LONG_MAX)
        throw UsageError(std::string(what) + " must be a number, not '" + text + "'");
    return static_cast<long>(value);
}

bool ParseOnOff(const std::string &text, const char *what)
{
    if (text == "on" || text == "1") return true;
    if (text == "off" || text == "0") return false;
    throw UsageError(std::string(what) + " must be on or off, not '" + text + "'");
}
